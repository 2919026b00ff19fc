"""The lines of the field coverage in a run's logs (emulation/inspection/Field_Coverage.ttcn
writes them; fields.py says what each means), and the message type of a logged value or a
template: what the coverage, its page and its lint share."""
import os
import re

from . import config, notation, reader

RX = 'SUITE-RX|'
MATCHED, COMPARED, REFUSED = 'SUITE-MATCHED|', 'SUITE-COMPARED|', 'SUITE-REFUSED|'
_RX_ID = re.compile(r'(\d+)#(\d+)\|')


# How each interface's message type is read off a value: the path of union alternatives
# that choose it ("?" a name that is part of the type, "*" one that is not, anything else
# a field that must be there), or ("=", path) the field whose value names it.
TYPES = {
    'BSSAP': ['pdu', '?', '?'],
    'DTAP': ['msgs', '?', '?'],
    'RANAP': ['*', 'value_', '?'],
    'SGsAP': ['?'],
    'GSUP': ('=', 'msg_type'),
    'MNCC': ('=', 'msg_type'),
    'MGCP': ('=', 'line.verb'),
    'SMPP': ['body', '?'],
    'SS': ('component', None),
}
INTERFACES = list(TYPES)
# Lists whose elements a field of theirs names, so that each element is a field of its
# own: an MGCP parameter by its code ("params[L].val", the local connection options).
KEYED = {'MGCP': {'params[*]': 'code'}}
ANY = '*'


def _value_name(text):
    """A logged enumerated or charstring value as a type name: "MNCC_SETUP_IND (257)" is
    MNCC_SETUP_IND, "\"CRCX\"" is CRCX."""
    t = text.strip()
    if t.startswith('"') and t.endswith('"'):
        return t[1:-1]
    return re.sub(r'\s*\(-?\d+\)$', '', t)


# Where an SS component (one of a facility's, 24.080 3.6) names its operation, by kind.
SS_OPCODE = {'invoke': 'opcode.local', 'returnResult': 'result.opcode.local'}
SS_OPERATION_FILES = ['protocols/ss/SS_Operations.asn', 'protocols/map/MAP_SupplementaryServiceOperations.asn',
                      'protocols/map/MAP_MobileServiceOperations.asn']
_ss_operations = {}


def ss_operations(root=config.ROOT):
    """{local code: name} of the operations an SS facility carries (SS_Protocol.asn's
    Supported-SS-Operations), as the ASN.1 modules define them."""
    got = _ss_operations.get(root)
    if got is None:
        text = ''
        for f in SS_OPERATION_FILES:
            with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
                text += reader.strip_comments(fh.read(), asn=True)
        codes = {}
        for m in re.finditer(r'([a-z][\w-]*)\s+OPERATION\s*::=', text):
            rest = text[m.end():]
            nxt = re.search(r'OPERATION\s*::=', rest)
            c = re.search(r'CODE\s+local\s*:\s*(-?\d+)', rest[:nxt.start()] if nxt else rest)
            if c:
                codes[int(c.group(1))] = m.group(1)
        with open(os.path.join(root, 'protocols/ss/SS_Protocol.asn'), encoding='utf-8', errors='replace') as fh:
            m = re.search(r'Supported-SS-Operations\s+OPERATION\s*::=\s*\{([^}]*)\}', fh.read())
        supported = set(re.findall(r'[A-Za-z][\w-]*', m.group(1))) if m else set()
        got = _ss_operations[root] = {c: n for c, n in codes.items() if n in supported}
    return got


def _ss_types(leaves):
    """An SS component's type: its kind, and the operation it names ("invoke.unstructuredSS-
    Notify", "returnResult.processUnstructuredSS-Request", "returnResult" without a result,
    "returnError", "reject"), with the kind's record as its own."""
    out = []
    for path, text in leaves:
        parts = notation.components(path)
        if not parts or parts[0].startswith('['):
            continue
        kind = parts[0]
        if len(parts) == 1 and notation.is_free(text.strip()):
            return [(ANY, '')]
        op = SS_OPCODE.get(kind)
        name = kind
        if op is not None:
            code = next((t.strip() for p, t in leaves if p == kind + '.' + op), None)
            if code is not None and notation.is_free(code):
                return [(ANY, '')]
            if code is not None:
                name = kind + '.' + ss_operations().get(int(code), code) if re.match(r'^-?\d+$', code) else \
                    kind + '.' + code
        if (name, kind) not in out:
            out.append((name, kind))
    return out or [(ANY, '')]


def message_types(iface, leaves):
    """[(type, prefix)] of a value's or a template's leaves [(path, text)]: the message
    types it is of (several for a template whose type is a value list, [(ANY, '')] for one
    that leaves it open), each with the path of its own record."""
    rule = TYPES[iface]
    if rule[0] == 'component':
        return _ss_types(leaves)
    if isinstance(rule, tuple):
        want = rule[1]
        out = []
        for path, text in leaves:
            if path == want:
                t = text.strip()
                if notation.is_free(t):
                    return [(ANY, '')]
                m = re.match(r'^\((.*)\)$', t, re.S)
                names = [_value_name(i) for i in notation.split_items(m.group(1))] if m else [_value_name(t)]
                out += [(n, '') for n in names if (n, '') not in out]
        return out or [(ANY, '')]
    out = []
    for path, text in leaves:
        parts = notation.components(path)
        names, prefix = [], []
        for k, want in enumerate(rule):
            if k >= len(parts) or parts[k].startswith('['):
                break
            if want not in ('?', '*') and parts[k] != want:
                break
            prefix.append(parts[k])
            if want == '?':
                names.append(parts[k])
        # The rule's whole path, or an alternative that is a leaf itself ("pdu.dtap", an
        # octetstring); a template's "?" there leaves the type open.
        if not names or (len(prefix) < len(rule) and len(prefix) < len(parts)):
            continue
        if len(prefix) == len(parts) and notation.is_free(text.strip()):
            continue
        key = ('.'.join(names), notation.join(prefix))
        if key not in out:
            out.append(key)
    return out or [(ANY, '')]


# --- the log lines ---------------------------------------------------------------------

def _unquote(s):
    if len(s) >= 2 and s[0] == '"' and s[-1] == '"':
        return re.sub(r'\\(.)', r'\1', s[1:-1])
    return s


def parse_line(line):
    """(kind, fields) of one log line, or None: ('rx', (iface, value, digest)) with digest
    None for a line without an identity, ('matched', (iface, digest, check, template)),
    ('compared', (check, iface, digest, [(kind, path)])), ('refused', (check, iface, digest)).  The lines of an older suite that
    judged a message type rather than a message (SUITE-JUDGED, SUITE-CHECKED) are None."""
    i = line.find('SUITE-')
    if i < 0:
        return None
    body = line[i:].rstrip('\r\n')
    if body.startswith(RX):
        iface, sep, value = body[len(RX):].partition('|')
        if not sep or iface not in TYPES:
            return None
        m = _RX_ID.match(value)
        if m:
            return 'rx', (iface, value[m.end():], int(m.group(2)))
        return 'rx', (iface, value, None)
    if body.startswith(MATCHED):
        iface, sep, rest = body[len(MATCHED):].partition('|')
        if not sep or iface not in TYPES:
            return None
        d, sep, rest = rest.partition('|')
        if not sep or not d.isdigit():
            return None
        digest = int(d)
        m = re.match(r'"((?:[^"\\]|\\.)*)"\|(.*)$|([^|"]*)\|(.*)$', rest, re.S)
        if not m:
            return None
        check = _unquote('"%s"' % m.group(1)) if m.group(1) is not None else m.group(3)
        tmpl = m.group(2) if m.group(2) is not None else m.group(4)
        return 'matched', (iface, digest, check, tmpl)
    for tag, n in ((COMPARED, 4), (REFUSED, 3)):
        if not body.startswith(tag):
            continue
        # a line of one log call of a concatenated text: quoted
        if i > 0 and line[i - 1] == '"':
            body = _unquote('"' + body)
        parts = body[len(tag):].split('|')
        if len(parts) != n or parts[1] not in TYPES or not parts[2].isdigit():
            return None
        if tag == REFUSED:
            return 'refused', (parts[0], parts[1], int(parts[2]))
        kinds = []
        for w in parts[3].split():
            k, sep, path = w.partition(':')
            if not sep or k not in ('v', 'p'):
                return None
            kinds.append((k, path))
        return 'compared', (parts[0], parts[1], int(parts[2]), kinds)
    return None


def read_lines(path):
    """The lines of a merged log that this module reads."""
    out = []
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                if 'SUITE-' in line and ('SUITE-RX|' in line or 'SUITE-MATCHED|' in line
                                         or 'SUITE-COMPARED|' in line or 'SUITE-REFUSED|' in line):
                    out.append(line)
    except OSError:
        pass
    return out
