#!/usr/bin/env python3
"""The element walk's message tables (emulation/inspection/Element_Coding_Walk.cc; for BSSMAP the
table tools/element_registry.py writes for it from the types) against the TTCN-3 types of the
same messages, element by element.

A message's layout is written in its TTCN-3 type, which the codec reads, and for the walk that
judges the octets before the codec reads them, in the walk's table; the field coverage's paths
are the logged values of the TTCN-3 types and have no list of their own.  This check keeps the
walk's tables in step with the types.  For every message type of a walk's table, its TTCN-3
type (found by its message type code) and the table agree on:
- the elements: every element of the type has its identifier in the table's list for the
  message (an element added to the types and missing from the walk fails here, named with its
  message, its field and its identifier);
- the order: the table lists the elements that the type has in the type's order;
- the presence: an element that the type makes mandatory is mandatory in the table (the table
  may be the stricter one: the codec reads leniently, and an element the message definition
  makes mandatory may be optional in the type; a choice of elements is optional in the table,
  which has no "one of");
- the form: an identifier alone, a fixed value of so many octets (a half octet on DTAP), a
  length and a value (on BSSMAP, the length in one octet or two); the mandatory part of a DTAP
  message as its fixed octets and its length-value elements, in order.
An element the table has and the type does not is one of the message definition that the codec
does not know, and stays the walk's.  A message type of the table that the types do not have is
refused, but for those of KNOWN_GAPS.  GSUP's types have no message layouts (a message is a
list of any elements): there each message type and element identifier of the table must be one
of GSUP_Types' enumerations, the message type of the same name.

    check_walk_layout.py SOURCE_DIR

Prints each difference (the interface, the message, the element and what differs) and exits 1
when there is one."""
import importlib.util
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
from suiterun import reader  # noqa: E402
# The TTCN-3 types as the element registry reads them, which writes the BSSMAP walk from them.
import element_registry  # noqa: E402
from element_registry import (  # noqa: E402,F401
    Field, Type, read_types, bits_of, unit_of, literal, tags, presence, TypeIe, element_form, bssmap_elements,
    dtap_elements, sgsap_elements, enumerations)

WALK = 'emulation/inspection/Element_Coding_Walk.cc'
GENERAL = ['util/general/General_Types.ttcn']
TYPES = {
    'BSSMAP': ['protocols/bssap/BSSAP_Types.ttcn'],
    'DTAP': ['protocols/mobile_l3/MobileL3_Types.ttcn', 'protocols/mobile_l3/MobileL3_MM_Types.ttcn',
             'protocols/mobile_l3/MobileL3_CC_Types.ttcn', 'protocols/mobile_l3/MobileL3_SMS_Types.ttcn',
             'protocols/mobile_l3/MobileL3_CommonIE_Types.ttcn'],
    'SGsAP': ['protocols/sgsap/SGsAP_Types.ttcn'],
    'GSUP': ['protocols/gsup/GSUP_Types.ttcn'],
}

# The unions of the DTAP messages the MSC sends, by the walk's protocol discriminator (RP: the
# RP layer inside a CP-DATA), and the header fields of their messages, which the walk reads
# before the elements.
DTAP_UNIONS = {'MM': 'MobileManagementMessages_NW_MS', 'CC': 'CC_PDU_NW_MS', 'SS': 'SS_PDU',
               'SMS': 'CP_PDU_SGSN_MS', 'RP': 'RPDU_SGSN_MS'}
DTAP_HEADER = ('messageType', 'nsd', 'cP_messageType', 'rP_MTI', 'rP_Spare')

# Message types of a walk's table that the types do not have, and why the walk has them.
KNOWN_GAPS = {
    ('DTAP', 'CC FACILITY'): 'the codec has no CC FACILITY of the network; the walk judges its octets all the same',
    ('DTAP', 'CC NOTIFY'): 'the codec has no CC NOTIFY; the walk judges its octets all the same',
}


# ---------------------------------------------------------------------------------------------
# The walk's tables
# ---------------------------------------------------------------------------------------------

_TOKEN = re.compile(r'(0x[0-9A-Fa-f]+|\d+)|("(?:[^"\\]|\\.)*")|([A-Za-z_][\w:]*)|(\S)')


def parse_init(text):
    """A C++ braced initialiser as Python values: a list for {...}, an int, a str for a string
    literal, ('id', name) for a name, ('call', name, [args]) for name(args) and for name{args}."""
    tokens = _TOKEN.findall(text)
    pos = 0

    def punct(i):
        return tokens[i][3] if i < len(tokens) else ''

    def items(close):
        nonlocal pos
        out = []
        while punct(pos) != close:
            out.append(value())
            if punct(pos) == ',':
                pos += 1
        pos += 1
        return out

    def value():
        nonlocal pos
        num, string, ident, p = tokens[pos]
        pos += 1
        if num:
            return int(num, 0)
        if string:
            return string[1:-1]
        if ident:
            if punct(pos) in ('(', '{'):
                pos += 1
                return ('call', ident, items(')' if punct(pos - 1) == '(' else '}'))
            return ('id', ident)
        if p == '{':
            return items('}')
        raise ValueError('unexpected "%s" in %s' % (p, text[:60]))

    return value()


def braces(text, i):
    """The text of the braces that open at the first "{" at or after i."""
    i = text.index('{', i)
    return text[i:reader.closing(text, i) + 1]


def function_body(cc, name):
    m = re.search(r'\b%s\([^)]*\)\s*\{' % name, cc)
    return braces(cc, m.end() - 1)


def inits(text, type_name):
    """{name: parsed initialiser} of the "const Type name {...};" declarations of the text."""
    return {m.group(1): parse_init(braces(text, m.end()))
            for m in re.finditer(r'\bconst\s+%s\s+(\w+)\s*(?=\{)' % type_name, text)}


def table(cc, name):
    """The rows of the "defs = {...}" of the table function name (inside a call where the
    rows are one's argument)."""
    body = function_body(cc, name)
    return parse_init(braces(body, re.search(r'\bdefs\s*=', body).end()))


class WalkIe:
    """One element of a walk's message: its identifier (None for a DTAP V or LV), the walk's
    name and form (T, TV, TV1, TLV, TL16; V, LV, MTV, MTLV in the DTAP mandatory part), its
    fixed value octets (TV, MTV, V), whether it is mandatory and how often at least (a
    BSSMAP element that a message has twice)."""

    def __init__(self, iei, name, form, octets, mandatory):
        self.iei, self.name, self.form, self.octets, self.mandatory = iei, name, form, octets, mandatory
        self.times = 1 if mandatory else 0

    def label(self):
        if self.iei is None:
            return self.name
        if self.form == 'TV1':
            return '%s (IEI 0x%X-)' % (self.name, self.iei)
        return '%s (IEI 0x%02X)' % (self.name, self.iei)


class WalkMsg:
    def __init__(self, table_name, code, name, ies, pd=None):
        self.table, self.code, self.name, self.ies, self.pd = table_name, code, name, ies, pd

    def where(self):
        pd = '%s ' % self.pd if self.pd and self.pd != 'RP' else ''
        return '%s() %s0x%02X' % (self.table, pd, self.code)


def registry_of(root):
    """The element registry of the tree root (its tools/element_registry.py, the one beside this
    check where the tree has none)."""
    path = os.path.join(root, 'tools', 'element_registry.py')
    if not os.path.exists(path) or os.path.samefile(path, element_registry.__file__):
        return element_registry
    spec = importlib.util.spec_from_file_location('element_registry_of_tree', path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def read_walk(root):
    """{interface: [WalkMsg]} of the walk's tables, in their order."""
    with open(os.path.join(root, WALK), encoding='utf-8') as f:
        cc = reader.strip_comments(f.read())
    consts = {}
    for m in re.finditer(r'constexpr\s+unsigned\s+([^;]*);', cc):
        consts.update((n, int(v, 0)) for n, v in re.findall(r'(\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)', m.group(1)))

    def form(fmt):
        return fmt[1].split('::')[-1]

    # BSSMAP: the table that tools/element_registry.py writes for the walk from the types, with
    # the registry's names, extras and messages walked
    registry = registry_of(root)
    reg = registry.Registry(root)
    bssmap = []
    for code, name in sorted(registry.WALKED.items()):
        m = reg.messages.get(code)
        elems = []
        for iei, times in (m.elements if m else []):
            e = reg.elements[iei]
            elems.append(WalkIe(iei, e.name, e.form, e.octets if e.form == 'TV' else None, times > 0))
            elems[-1].times = times
        bssmap.append(WalkMsg('bssmap_defs', code, name, elems))

    # DTAP: "const Ie ie_x {name, Fmt::X, iei, min, max};" or the same inline; the mandatory
    # part's V and LV without an identifier
    named = inits(cc, 'Ie')

    def dtap_ie(e, mandatory):
        name, fmt, iei, lo, _ = named[e[1]] if isinstance(e, tuple) else e
        f = form(fmt)
        return WalkIe(None if f in ('V', 'LV') else iei, name, f, lo if f in ('V', 'TV', 'MTV') else None, mandatory)

    dtap = []
    for fn in ('dtap_defs', 'rp_defs'):
        for pd, code, name, mand, opt in table(cc, fn):
            dtap.append(WalkMsg(fn, code, name, [dtap_ie(e, True) for e in mand] + [dtap_ie(e, False) for e in opt],
                                pd[1].replace('PD_', '') if fn == 'dtap_defs' else 'RP'))

    # SGsAP and GSUP: {IEI, name, mandatory}, GSUP's partly named in gsup_defs(); beside them
    # the elements that gsup_with_common() gives every GSUP message
    def tlv_ie(e, named):
        iei, name, mandatory = named[e[1]] if e[0] == 'id' else e
        return WalkIe(consts[iei[1]] if isinstance(iei, tuple) else iei, name, 'TLV', None, mandatory == ('id', 'true'))

    sgsap = [WalkMsg('sgsap_defs', code, name, [tlv_ie(e, {}) for e in ies])
             for code, name, ies in table(cc, 'sgsap_defs')]
    body = function_body(cc, 'gsup_defs')
    named = {n: v[2] for n, v in ((m.group(1), parse_init('x' + braces(body, m.end())))
                                  for m in re.finditer(r'\bconst\s+TlvIe\s+(\w+)\s*(?=\{)', body))}
    common = [tlv_ie(parse_init(m.group(1)), {}) for m in
              re.finditer(r'push_back\(\s*(\{.*?\})\s*\)', function_body(cc, 'gsup_with_common'))]
    gsup = [WalkMsg('gsup_defs', code, name, [tlv_ie(e, named) for e in ies] + common)
            for code, name, ies in table(cc, 'gsup_defs')]
    return {'BSSMAP': bssmap, 'DTAP': dtap, 'SGsAP': sgsap, 'GSUP': gsup}


# ---------------------------------------------------------------------------------------------
# The comparison
# ---------------------------------------------------------------------------------------------

def _norm(name):
    return re.sub(r'[^a-z0-9]', '', name.lower())


def find(walk_ies, e):
    """The index in walk_ies of the element of the type's e, or None."""
    for j, w in enumerate(walk_ies):
        if w.iei is None:
            continue
        if e.ids is None and _norm(re.sub(r'_(T|TV|LV|TLV)$', '', e.type.split('_IE_')[-1])) == _norm(w.name):
            return j
        if e.ids and w.iei in e.ids:
            return j
    return None


def compare(iface, m, type_name, elems):
    """The differences between the walk's message m and the elements of its type."""
    say = lambda what: '%s %s (walk %s, type %s): %s' % (iface, m.name, m.where(), type_name, what)  # noqa: E731
    faults = []
    # the mandatory part without identifiers (DTAP): the same fixed octets and LV elements
    fixed_t = [e for e in elems if e.ids == [] or e.form == '?']
    fixed_w = []
    for w in m.ies:
        if w.iei is None:
            if w.form == 'V' and fixed_w and fixed_w[-1].form == 'V':
                fixed_w[-1] = WalkIe(None, fixed_w[-1].name + ', ' + w.name, 'V',
                                     fixed_w[-1].octets + w.octets, True)
            else:
                fixed_w.append(w)
    for i in range(max(len(fixed_t), len(fixed_w))):
        e = fixed_t[i] if i < len(fixed_t) else None
        w = fixed_w[i] if i < len(fixed_w) else None
        t_text = 'nothing' if e is None else '%s %s' % (e.label(), e.form if e.octets is None else
                                                      '%s of %s octets' % (e.form, e.octets))
        w_text = 'nothing' if w is None else '%s %s' % (w.name, w.form if w.octets is None else
                                                      '%s of %s octets' % (w.form, w.octets))
        if e is None or w is None or e.form != w.form or (e.form == 'V' and e.octets != w.octets):
            faults.append(say('the mandatory part\'s element %d is %s in the type, %s in the walk'
                              % (i + 1, t_text, w_text)))
            break
    # the elements with identifiers: each the type has is in the walk's list, in its order
    keyed = [w for w in m.ies if w.iei is not None]
    last, seen = None, set()
    for e in elems:
        if e.ids == [] or e.form == '?':
            continue
        j = find(keyed, e)
        if j is None:
            how = 'its type leaves the identifier open and no element of the walk has its name' \
                if e.ids is None else 'no element of the walk has its identifier'
            faults.append(say('element %s is not in the walk\'s list of the message (%s)' % (e.label(), how)))
            continue
        w = keyed[j]
        if e.form is not None and e.form != w.form:
            faults.append(say('element %s is %s in the type, %s %s in the walk' % (e.label(), e.form, w.label(),
                                                                                 w.form)))
        elif e.form in ('TV', 'MTV') and e.octets != w.octets:
            faults.append(say('element %s has %s value octets in the type, %s %s in the walk'
                              % (e.label(), e.octets, w.label(), w.octets)))
        need = sum(1 for x in elems if x.mandatory and not x.choice and find(keyed, x) == j)
        if need > w.times:
            faults.append(say('element %s is mandatory in the type%s, %s in the walk' % (
                e.label(), ' (%d times)' % need if need > 1 else '',
                w.label() + (' %d times' % w.times if w.times > 1 else '') if w.times else
                w.label() + ' optional')))
        if j in seen:
            continue  # a repeated element (HANDOVER REQUEST's two Cell Identifiers): the first counts
        seen.add(j)
        if last is not None and j < last[0]:
            faults.append(say('element %s follows %s in the type, the walk lists %s before %s'
                              % (e.label(), last[1].field, w.label(), keyed[last[0]].label())))
        if last is None or j > last[0]:
            last = (j, e)
    return faults


def check(root):
    walk = read_walk(root)
    types_of = {iface: read_types(root, GENERAL + paths) for iface, paths in TYPES.items()}
    faults = []

    def gap(iface, m, what):
        if (iface, m.name) not in KNOWN_GAPS:
            faults.append('%s %s (walk %s): %s' % (iface, m.name, m.where(), what))

    types = types_of['BSSMAP']
    bssmap = {}
    for t in types.values():
        if t.kind == 'record' and t.name.startswith('PDU_BSSMAP_'):
            for code in presence(t, 'messageType'):
                bssmap[code] = t
    for m in walk['BSSMAP']:
        t = bssmap.get(m.code)
        if t is None:
            gap('BSSMAP', m, 'no PDU_BSSMAP_ record of BSSAP_Types has the message type')
        else:
            faults += compare('BSSMAP', m, t.name, bssmap_elements(types, t))

    types = types_of['DTAP']
    for m in walk['DTAP']:
        union = DTAP_UNIONS[m.pd]
        found = [f for f in types[union].fields if tags(types[union]).get(f.name, (None,))[0] == m.code]
        if not found:
            gap('DTAP', m, 'no alternative of %s has the message type' % union)
        else:
            t = types[found[0].type]
            faults += compare('DTAP', m, t.name, dtap_elements(types, t, DTAP_HEADER))

    types = types_of['SGsAP']
    by_code = {v[0]: f for f, v in tags(types['PDU_SGsAP']).items()}
    for m in walk['SGsAP']:
        alt = next((f for f in types['PDU_SGsAP'].fields if f.name == by_code.get(m.code)), None)
        if alt is None:
            gap('SGsAP', m, 'no alternative of PDU_SGsAP has the message type')
        else:
            faults += compare('SGsAP', m, alt.type, sgsap_elements(types[alt.type]))

    enums = enumerations(root, TYPES['GSUP'][0])
    ieis = set(enums['GSUP_IEI'].values())
    msg_types = {v: n for n, v in enums['GSUP_MessageType'].items()}
    for m in walk['GSUP']:
        want = 'KERV_GSUP_MSGT_' + m.name.replace(' ', '_')
        if msg_types.get(m.code) != want:
            gap('GSUP', m, 'GSUP_MessageType has %s for the message type, expected %s'
                % (msg_types.get(m.code, 'nothing'), want))
        for w in m.ies:
            if w.iei not in ieis:
                faults.append('GSUP %s (walk %s): element %s is not one of GSUP_IEI' % (m.name, m.where(), w.label()))
    return faults, {k: len(v) for k, v in walk.items()}


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults, counts = check(argv[1])
    for fault in faults:
        print(fault)
    print('walk layout: %s messages compared with their types, %d differences'
          % (', '.join('%d %s' % (n, k) for k, n in counts.items()), len(faults)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
