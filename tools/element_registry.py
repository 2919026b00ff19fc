#!/usr/bin/env python3
"""The elements of the suite's messages as their TTCN-3 types declare them, read once for every
part of the suite that needs an element's identifier, form or place: the way a protocol
analyser registers each field once and its filters, trees and tests read that registry.

An element is declared in its interface's _Types module (for BSSMAP protocols/bssap/BSSAP_Types.ttcn):
its record (its identifier in its PRESENCE, its form in its fields: an identifier alone, a value
of fixed length, a one- or two-octet length and the value) and its field in each message's
record, in the message's order, optional or not.  From that declaration, and nothing else:

- the element walk's table of the BSSMAP messages the MSC sends (bssmap_defs() of
  emulation/inspection/Element_Coding_Walk.cc, which includes what --walk-table writes at
  configuration: every element of each message with its form, the mandatory ones with how often);
- the scripted MSC's forms of the BSSMAP elements (tests/msc/scripted_msc/bssmap.py's FIXED_VALUE
  and TL16, by which it reads and builds them) and each message's order of its elements (where
  ie_faults.py puts an element in);
- the identifiers that tshark must read in each BSSMAP frame of the codec's wire-form test
  (tests/protocols/bssap/bssap_tshark_check.py).

What the types do not say stands here: the standard's names of the elements (NAMES; an element
without one is named after its type), the elements of the standard that the codec does not know
and the walk reads all the same (EXTRA_ELEMENTS, EXTRA_IN), those a message's definition makes
mandatory where its record leaves them optional (MANDATORY_IN), and which messages the walk
judges (WALKED).  The CTest Element_Coding_layout compares the walk with the types element by element,
the hand-written walks of the other interfaces too.

    element_registry.py [--root DIR] --walk-table FILE    writes the walk's BSSMAP table (C++)
    element_registry.py [--root DIR] --list               prints the BSSMAP registry"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from suiterun import reader  # noqa: E402

ROOT = os.environ.get('DEZUD_SOURCE_ROOT') or os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
GENERAL = ['util/general/General_Types.ttcn']
BSSAP_TYPES = 'protocols/bssap/BSSAP_Types.ttcn'


# ---------------------------------------------------------------------------------------------
# The TTCN-3 types
# ---------------------------------------------------------------------------------------------

class Field:
    def __init__(self, name, type_name, optional, variants):
        self.name, self.type, self.optional, self.variants = name, type_name, optional, variants


class Type:
    """A type definition: kind 'record' or 'union' with its fields in order, or 'alias' (a
    subtype of base, of length elements); variants: (the field it names or '', its text)."""

    def __init__(self, kind, name, fields=(), variants=(), base=None, length=None):
        self.kind, self.name, self.fields, self.variants = kind, name, list(fields), list(variants)
        self.base, self.length = base, length

    def variant_text(self):
        return ' '.join(text for f, text in self.variants if f == '')


_TYPEDEF = re.compile(r'\btype\s+(record|union|set)\s+(\w+)\s*\{')
_ALIAS = re.compile(r'\btype\s+(\w+)\s+(\w+)\s*(?:length\s*\(\s*(\d+)\s*\))?[^;\n]*')
_VARIANT = re.compile(r'\bvariant\s*(?:\(\s*(\w+)\s*\))?\s*"([^"]*)"')
_FIELDLENGTH = re.compile(r'FIELDLENGTH\s*\(\s*(\d+)\s*\)')


def read_types(root, paths):
    """{name: Type} of the records, unions and subtypes of the sources."""
    types = {}
    for path in paths:
        with open(os.path.join(root, path), encoding='utf-8') as f:
            text = reader.strip_comments(f.read())
        for m in _TYPEDEF.finditer(text):
            close = reader.closing(text, m.end() - 1)
            variants = []
            w = re.match(r'\s*with\s*\{', text[close + 1:])
            if w:
                start = close + w.end()
                block = text[start:reader.closing(text, start)]
                variants = [(v.group(1) or '', v.group(2)) for v in _VARIANT.finditer(block)]
            fields = []
            for decl in text[m.end():close].split(','):
                words = decl.split()
                optional = bool(words) and words[-1] == 'optional'
                words = words[:-1] if optional else words
                if len(words) >= 2:
                    fields.append(Field(words[-1], ' '.join(words[:-1]), optional,
                                        [t for f, t in variants if f == words[-1]]))
            types[m.group(2)] = Type(m.group(1), m.group(2), fields, variants)
        for m in _ALIAS.finditer(text):
            if m.group(1) in ('record', 'union', 'set', 'component', 'port') or m.group(2) in types:
                continue
            fl = _FIELDLENGTH.search(m.group(0))
            types[m.group(2)] = Type('alias', m.group(2), base=m.group(1),
                                     length=int(m.group(3)) if m.group(3) else None,
                                     variants=[('', fl.group(0))] if fl else [])
    return types


def bits_of(types, name, field_variants=()):
    """The width in bits of every value of the type, or None where it varies; a FIELDLENGTH
    counts the units of its type's kind (octets, bits, hexadecimal digits, an integer's bits),
    the field's own (field_variants) before its type's."""
    t = types.get(name)
    if t is None:
        return None
    if t.kind == 'record':
        total = 0
        for f in t.fields:
            w = None if f.optional else bits_of(types, f.type, f.variants)
            if w is None:
                return None
            total += w
        return total
    if t.kind != 'alias':
        return None
    for text in list(field_variants) + [t.variant_text()]:
        fl = _FIELDLENGTH.search(text)
        if fl:
            return unit_of(types, name) * int(fl.group(1))
    if t.length is not None:
        return unit_of(types, name) * t.length
    return bits_of(types, t.base) if t.base in types else None


def unit_of(types, name):
    """The bits of one unit of a subtype's length: 8 for an octetstring, 4 for a hexstring, 1
    for a bitstring, an integer or an enumeration."""
    seen = set()
    while name in types and types[name].kind == 'alias' and name not in seen:
        seen.add(name)
        name = types[name].base
    return {'octetstring': 8, 'hexstring': 4}.get(name, 1)


def literal(text):
    """'53'O, '1101'B: (value, its bits)."""
    m = re.fullmatch(r"\s*'([0-9A-Fa-f]*)'O\s*", text)
    if m:
        return int(m.group(1), 16), 4 * len(m.group(1))
    m = re.fullmatch(r"\s*'([01]*)'B\s*", text)
    if m:
        return int(m.group(1), 2), len(m.group(1))
    return None


def tags(t):
    """{field: (value, bits)} of the type's TAG variant: "field, name = 'xx'O; ..."."""
    out = {}
    for f, text in t.variants:
        m = re.match(r'\s*TAG\s*\((.*)\)\s*$', text, re.S)
        if f == '' and m:
            for entry in m.group(1).split(';'):
                e = re.match(r"\s*(\w+)\s*,\s*\w+\s*=\s*('[^']*'[OB])\s*$", entry)
                if e:
                    out[e.group(1)] = literal(e.group(2))
    return out


def presence(t, field):
    """The values that the type's PRESENCE variant admits for its field: "PRESENCE (f = 'xx'O)"
    or "PRESENCE ({f = 'xx'O, f = 'yy'O})"."""
    return [literal(v)[0] for text in re.findall(r'PRESENCE\s*\((.*)\)', t.variant_text())
            for v in re.findall(r"\b%s\s*=\s*('[0-9A-Fa-f]+'O)" % field, text)]


# ---------------------------------------------------------------------------------------------
# A message's elements as its TTCN-3 type gives them
# ---------------------------------------------------------------------------------------------

class TypeIe:
    """One element of a message's TTCN-3 type: its field and the field's type, the identifiers
    it may have ([] for a DTAP V or LV; None where its type leaves the identifier open), its
    form and fixed value octets as the walk names them, whether it is mandatory, and whether it
    is one alternative of a choice (a union field)."""

    def __init__(self, field, type_name, ids, form, octets, mandatory, choice=False):
        self.field, self.type, self.ids, self.form, self.octets = field, type_name, ids, form, octets
        self.mandatory, self.choice = mandatory, choice

    def label(self):
        ids = '' if not self.ids else ', IEI ' + ' or '.join('0x%02X' % i for i in self.ids)
        return '%s (%s%s)' % (self.field, self.type, ids)


_IDENTIFIERS = ('elementIdentifier', 'iEI')


def _is_length(name):
    return name.lower().endswith('lengthindicator')


def element_form(types, type_name):
    """(form, value octets) of an element type that starts with its identifier: T, TV and its
    fixed octets, TLV or TL16; (None, None) where the type does not say."""
    t = types.get(type_name)
    if t is None or t.kind != 'record' or not t.fields:
        return None, None
    rest = t.fields[1:]
    if not rest:
        return 'T', None
    if _is_length(rest[0].name):
        return ('TL16' if bits_of(types, rest[0].type, rest[0].variants) == 16 else 'TLV'), None
    inner = types.get(rest[0].type)
    if len(rest) == 1 and inner is not None and inner.kind == 'record' and inner.fields \
            and _is_length(inner.fields[0].name):
        return 'TLV', None
    bits = sum(bits_of(types, f.type, f.variants) or 0 for f in rest)
    if any(f.optional or bits_of(types, f.type, f.variants) is None for f in rest):
        return None, None
    return 'TV', bits // 8


def bssmap_elements(types, record):
    """The elements of a BSSMAP message's record, after its message type."""
    out = []
    for f in record.fields[1:]:
        t = types.get(f.type)
        if t is not None and t.kind == 'union':
            for alt in t.fields:
                out.append(TypeIe('%s.%s' % (f.name, alt.name), alt.type,
                                  presence(types[alt.type], 'elementIdentifier') or None,
                                  *element_form(types, alt.type), False, True))
            continue
        out.append(TypeIe(f.name, f.type, presence(t, 'elementIdentifier') or None,
                          *element_form(types, f.type), not f.optional))
    return out


def dtap_elements(types, record, skip):
    """The elements of a DTAP message's record after its header fields skip: the mandatory
    part's fixed octets (one V element for each run of fixed fields), its LV and TLV elements,
    then the optional part's elements by their TAG."""
    tagged = tags(record)
    out, fixed_bits, fixed_fields = [], 0, []

    def flush():
        nonlocal fixed_bits, fixed_fields
        if fixed_fields:
            out.append(TypeIe(', '.join(fixed_fields), 'fixed octets', [], 'V',
                              fixed_bits / 8 if fixed_bits % 8 else fixed_bits // 8, True))
        fixed_bits, fixed_fields = 0, []

    for f in record.fields:
        if f.name in skip:
            continue
        t = types.get(f.type)
        if f.name in tagged:
            flush()
            iei, bits = tagged[f.name]
            form, octets = ('TV1', None) if bits == 4 else element_form(types, f.type)
            out.append(TypeIe(f.name, f.type, [iei], form, octets, not f.optional))
            continue
        first = t.fields[0].name if t is not None and t.kind == 'record' and t.fields else ''
        if _is_length(first):
            flush()
            out.append(TypeIe(f.name, f.type, [], 'LV', None, True))
        elif first in _IDENTIFIERS:
            # a mandatory element with its identifier (the type leaves the identifier open)
            flush()
            form, octets = element_form(types, f.type)
            out.append(TypeIe(f.name, f.type, None, {'TLV': 'MTLV', 'TV': 'MTV'}.get(form, form), octets, True))
        else:
            bits = bits_of(types, f.type, f.variants)
            if bits is None:
                flush()
                out.append(TypeIe(f.name, f.type, [], '?', None, True))
            else:
                fixed_bits += bits
                fixed_fields.append(f.name)
    flush()
    return out


def sgsap_elements(record):
    tagged = tags(record)
    return [TypeIe(f.name, f.type, [tagged[f.name][0]] if f.name in tagged else None, 'TLV', None,
                   not f.optional) for f in record.fields[1:]]


def enumerations(root, path):
    """{enumerated type: {name: number}} of the source."""
    with open(os.path.join(root, path), encoding='utf-8') as f:
        text = reader.strip_comments(f.read())
    out = {}
    for m in re.finditer(r'\btype\s+enumerated\s+(\w+)\s*\{', text):
        body = text[m.end():reader.closing(text, m.end() - 1)]
        out[m.group(1)] = {n: int(v) for n, v in re.findall(r'(\w+)\s*\(\s*(\d+)\s*\)', body)}
    return out


# ---------------------------------------------------------------------------------------------
# The BSSMAP registry
# ---------------------------------------------------------------------------------------------

# 48.008 3.2.2.1: the standard's names of the elements, by identifier, as the walk's reasons name
# them (an element without a name here is named after its type: BSSMAP_IE_CipherResponseMode,
# "Cipher Response Mode").  The MSC's own elements of RTP multiplexing (0xF0, 0xF1) are named as
# the codec's types name them.
NAMES = {
    0x01: 'Circuit Identity Code',
    0x18: 'DLCI',
    0x1F: 'Diagnostics',
    0x44: 'Location Type',
    0x04: 'Cause',
    0x05: 'Cell Identifier',
    0x06: 'Priority',
    0x07: 'Layer 3 Header Information',
    0x08: 'IMSI',
    0x09: 'TMSI',
    0x0A: 'Encryption Information',
    0x0B: 'Channel Type',
    0x12: 'Classmark Information Type 2',
    0x13: 'Classmark Information Type 3',
    0x14: 'Interference Band To Be Used',
    0x17: 'Layer 3 Information',
    0x19: 'Downlink DTX Flag',
    0x1A: 'Cell Identifier List',
    0x1D: 'Classmark Information Type 1',
    0x23: 'Cipher Response Mode',
    0x24: 'Channel Needed',
    0x2C: 'Chosen Encryption Algorithm',
    0x31: 'Current Channel Type 1',
    0x35: 'Talker Flag',
    0x37: 'Group Call Reference',
    0x38: 'eMLPP Priority',
    0x39: 'Configuration Evolution Indication',
    0x3A: 'Old BSS to New BSS Information',
    0x3D: 'LSA Information',
    0x3F: 'LSA Access Control Suppression',
    0x40: 'Speech Version',
    0x49: 'APDU',
    0x4F: 'Segmentation',
    0x50: 'Service Handover',
    0x51: 'Source RNC to target RNC transparent information (UMTS)',
    0x52: 'Source RNC to target RNC transparent information (cdma2000)',
    0x61: 'New BSS to Old BSS Information',
    0x64: 'SNA Access Information',
    0x67: 'Paging Information',
    0x6A: 'Talker Priority',
    0x7C: 'AoIP Transport Layer Address',
    0x7D: 'Speech Codec List',
    0x7E: 'Speech Codec',
    0x7F: 'Call Identifier',
    0x81: 'A-Interface Selector for RESET',
    0x83: 'Kc128',
    0x89: 'Global Call Reference',
    0x8A: 'LCLS-Configuration',
    0x8B: 'LCLS-Connection-Status-Control',
    0x8C: 'LCLS-Correlation-Not-Needed',
    0x8F: 'CSFB Indication',
    0x90: 'CS to PS SRVCC',
    0x91: 'Source eNB to target eNB transparent information',
    0x94: 'Selected PLMN ID',
    0x95: 'Last used E-UTRAN PLMN ID',
    0xF0: 'Kermux Support',
    0xF1: 'Kermux CID',
}

# Elements of the standard that no type of BSSAP_Types declares, which the walk reads all the
# same where EXTRA_IN puts them: (form, value octets of a TV).
EXTRA_ELEMENTS = {0x90: ('T', None), 0x91: ('TLV', None)}
# The elements of a message that its record lacks, by message type: (the element they follow,
# [their identifiers]); an element of the standard's message that the codec does not know is
# "not in type" to the walk otherwise.
EXTRA_IN = {
    0x10: [(0x8C, [0x90, 0x91, 0x8F, 0x94, 0x95]), (0x7E, [0xF1])],
}
# The elements that a message's definition makes mandatory and its record leaves optional (the
# codec reads leniently), by message type: the walk holds them mandatory all the same.
MANDATORY_IN = {0x10: [0x04]}
# The messages of the MSC that the walk judges (48.008 3.2.1), by message type, with the names
# its reasons give them.
WALKED = {
    0x01: 'ASSIGNMENT REQUEST', 0x04: 'VGCS/VBS SETUP', 0x10: 'HANDOVER REQUEST', 0x13: 'HANDOVER COMMAND', 0x15: 'HANDOVER SUCCEEDED',
    0x1A: 'HANDOVER REQUIRED REJECT', 0x20: 'CLEAR COMMAND', 0x2A: 'CONNECTION ORIENTED INFORMATION',
    0x2F: 'COMMON ID', 0x30: 'RESET', 0x31: 'RESET ACKNOWLEDGE', 0x52: 'PAGING', 0x53: 'CIPHER MODE COMMAND',
    0x58: 'CLASSMARK REQUEST',
}


class Element:
    """A BSSMAP element: its identifier, name, form (T, TV, TLV, TL16), value octets (TV) and the
    type that declares it (None for an extra)."""

    def __init__(self, iei, name, form, octets, type_name):
        self.iei, self.name, self.form, self.octets, self.type = iei, name, form, octets, type_name


class Message:
    """A BSSMAP message type: its code, the record that declares it, and its elements in order as
    (identifier, how often it must come: 0 for an optional one)."""

    def __init__(self, code, record, elements):
        self.code, self.record, self.elements = code, record, elements

    def order(self):
        return [iei for iei, _ in self.elements]


def _norm(name):
    return re.sub(r'[^a-z0-9]', '', name.lower())


def type_words(type_name):
    """BSSMAP_IE_CipherResponseMode: "Cipher Response Mode"."""
    base = re.sub(r'^BSSA?MAP_IE_', '', type_name)
    return ' '.join(w for w in re.sub(r'([a-z0-9])([A-Z])', r'\1 \2', base).replace('_', ' ').split())


class Registry:
    """The BSSMAP elements and messages of BSSAP_Types: elements {identifier: Element}, messages
    {message type: Message}."""

    def __init__(self, root=None):
        root = root or ROOT
        self.path = os.path.join(root, BSSAP_TYPES)
        types = read_types(root, GENERAL + [BSSAP_TYPES])
        by_name = {_norm(n): i for i, n in NAMES.items()}
        self.elements = {}
        self.problems = []
        for t in types.values():
            if t.kind != 'record' or not re.match(r'BSSA?MAP_IE_', t.name) or not t.fields \
                    or t.fields[0].name != 'elementIdentifier':
                continue
            ieis = presence(t, 'elementIdentifier') or self._named(t.name, by_name)
            form, octets = element_form(types, t.name)
            for iei in ieis:
                self._add(Element(iei, NAMES.get(iei) or type_words(t.name), form, octets, t.name))
        for iei, (form, octets) in EXTRA_ELEMENTS.items():
            if iei in self.elements:
                self.problems.append('EXTRA_ELEMENTS: 0x%02X is declared by %s' % (iei, self.elements[iei].type))
            self.elements[iei] = Element(iei, NAMES.get(iei, 'IEI 0x%02X' % iei), form, octets, None)
        self.messages = {}
        for t in types.values():
            if t.kind != 'record' or not t.name.startswith('PDU_BSSMAP_'):
                continue
            for code in presence(t, 'messageType'):
                self.messages[code] = Message(code, t.name, self._message_elements(types, t, by_name, code))

    @staticmethod
    def _named(type_name, by_name):
        iei = by_name.get(_norm(type_words(type_name)))
        return [iei] if iei is not None else []

    def _add(self, e):
        was = self.elements.get(e.iei)
        if was is not None and (was.form, was.octets) != (e.form, e.octets) and None not in (was.form, e.form):
            self.problems.append('0x%02X: %s is %s, %s is %s' % (e.iei, was.type, was.form, e.type, e.form))
        if was is None or was.form is None:
            self.elements[e.iei] = e

    def _message_elements(self, types, record, by_name, code):
        out = []
        for e in bssmap_elements(types, record):
            ieis = e.ids or self._named(e.type, by_name)
            if not ieis:
                if code in WALKED:
                    self.problems.append('%s.%s: its type %s names no identifier (a PRESENCE of its '
                                         'elementIdentifier, or its name in NAMES)' % (record.name, e.field, e.type))
                continue
            for iei in ieis:
                times = 1 if e.mandatory and not e.choice else 0
                k = next((k for k, (i, _) in enumerate(out) if i == iei), None)
                if k is None:
                    out.append((iei, times))
                else:
                    out[k] = (iei, out[k][1] + times)
        out = [(iei, max(times, 1) if iei in MANDATORY_IN.get(code, ()) else times) for iei, times in out]
        for after, extra in EXTRA_IN.get(code, []):
            k = next((k for k, (i, _) in enumerate(out) if i == after), len(out) - 1)
            out[k + 1:k + 1] = [(iei, 0) for iei in extra]
        return out

    def fixed_value(self):
        """{identifier: value octets} of the elements without a length (TV, T: 0)."""
        return {i: (e.octets or 0) for i, e in self.elements.items() if e.form in ('T', 'TV')}

    def tl16(self):
        return {i for i, e in self.elements.items() if e.form == 'TL16'}

    def split(self, body):
        """The identifiers of the elements of a BSSMAP message's octets after its message type,
        in order, read by their forms; None where the octets end inside an element."""
        out, i = [], 1
        while i < len(body):
            e = self.elements.get(body[i])
            form = e.form if e else 'TLV'
            if form == 'T':
                n = 1
            elif form == 'TV':
                n = 1 + e.octets
            elif form == 'TL16':
                n = 3 + ((body[i + 1] << 8 | body[i + 2]) if i + 2 < len(body) else 0)
            else:
                n = 2 + (body[i + 1] if i + 1 < len(body) else 0)
            if i + n > len(body):
                return None
            out.append(body[i])
            i += n
        return out


def registry(root=None):
    """The registry of the tree, kept while BSSAP_Types.ttcn and this file are unchanged."""
    root = root or ROOT
    paths = [os.path.join(root, BSSAP_TYPES), os.path.abspath(__file__)]
    return reader.kept('bssmap-registry-' + re.sub(r'\W', '_', os.path.abspath(root)), paths, lambda: Registry(root))


_FMT = {'T': 'T', 'TV': 'TV', 'TLV': 'TLV', 'TL16': 'TL16'}


def _c_string(text):
    return '"%s"' % text.replace('\\', '\\\\').replace('"', '\\"')


def walk_table(reg):
    """The C++ of bssmap_defs(): the messages of WALKED, each with its elements."""
    lines = ['/* Written at configuration by tools/element_registry.py --walk-table from',
             ' * protocols/bssap/BSSAP_Types.ttcn: every element of each message the walk judges, in the',
             ' * order of its record, with its form and, for a mandatory one, how often it must come. */',
             'const std::vector<BssMsg>& bssmap_defs() {',
             '  static const std::vector<BssMsg> defs = {']
    for code, name in sorted(WALKED.items()):
        m = reg.messages[code]
        ies = []
        for iei, times in m.elements:
            e = reg.elements[iei]
            ies.append('{0x%02X, %s, BFmt::%s, %d, %d}' % (iei, _c_string(e.name), _FMT[e.form], e.octets or 0, times))
        lines.append('    {0x%02X, %s, {' % (code, _c_string(name)))
        lines += ['      %s,' % ie for ie in ies]
        lines.append('    }},')
    lines += ['  };', '  return defs;', '}', '']
    return '\n'.join(lines)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--root', default=ROOT)
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument('--walk-table', metavar='FILE')
    mode.add_argument('--list', action='store_true')
    a = ap.parse_args(argv)
    reg = Registry(a.root)
    missing = [c for c in WALKED if c not in reg.messages]
    for p in reg.problems + ['WALKED: no PDU_BSSMAP_ record has the message type 0x%02X' % c for c in missing]:
        print('%s: %s' % (BSSAP_TYPES, p), file=sys.stderr)
    if reg.problems or missing:
        return 1
    if a.list:
        for i, e in sorted(reg.elements.items()):
            print('0x%02X %-4s %2s %-50s %s' % (i, e.form, e.octets or '', e.name, e.type or '(extra)'))
        for c, m in sorted(reg.messages.items()):
            print('0x%02X %s %s' % (c, m.record, ' '.join('%02X%s' % (i, '!' * t) for i, t in m.elements)))
        return 0
    text = walk_table(reg)
    try:
        with open(a.walk_table) as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(a.walk_table, 'w') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
