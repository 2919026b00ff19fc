"""Which fields of the MSC's messages the suite judged in a run: every field of every
message the MSC sent, marked judged (by which checks, in that message), free (with the
reason in a FreeFields table of handler/) or unjudged; and, as before, every field
path of every message type over the whole run.

Read from a run's merged test case logs, the lines of emulation/summary/Field_Coverage.ttcn:
    SUITE-RX|<interface>|<n>#<digest>|<value>        a message of the MSC, decoded
    SUITE-MATCHED|<interface>|<digest>|"<check>"|<template>   the template it matched
    "SUITE-COMPARED|<check>|<interface>|<digest>|<kind>:<path> ..."   fields compared
and the older lines that judge a message type rather than a message:
    SUITE-JUDGED|<interface>|"<check>"|<template>  a template it was matched against
    "SUITE-CHECKED|<check>[|<interface>|<message type>|<path> ...]"   a value check ran
A judgement of a digest is of the last message of that digest received before it in the
test case that this judgement (its check and its paths) has not judged yet, else of the last
one: messages of one digest are alike, and where several handlers each take one of them (the
same message to each of several subscribers), each handler's judgement is of a message of
its own.  A template judges the fields it constrains
(notation.judged); a comparison of kind "v" the fields at its paths, one of kind "p" only
whether they are there: a field it finds present stays unjudged for its value.  The older
lines judge, for every message of their type in their test case, the fields the template
constrains or that the check's rows of handler/MSC_Fields.ttcn c_check_fields name: a field
judged by nothing else is "claimed", not judged in its message.

Two measures: per message (Coverage.messages: each field of each message; the report's
view per message type and test case) and, as before, per message type over the whole run
(a field of a type judged when anything judged it in any test case), which the gate keeps
until the claims are gone.

A message type is named by the alternatives that choose it, or by the field that names
it (TYPES): "bssmap.clearCommand", "mm.locationUpdateAccept", "iu_ReleaseCommand",
"sGsAP_PAGING_REQUEST", "KERV_GSUP_MSGT_UPDATE_LOCATION_REQUEST", "MNCC_SETUP_IND", "CRCX",
"deliver_sm".  The paths of the tables are relative to the message type's own record
("cause.causeValue", "protocolIEs[*].value_.cause"), or to the message's root with a "/"
first ("/tiOrSkip.transactionId.tio"); "*" stands for one field, "**" for any number (a
path that begins with it is anywhere in the message), and a path judges or frees every
field below it."""
import html
import os
import re

from . import config, notation, ttcn_source

TABLE = os.path.join(config.ROOT, 'handler', 'MSC_Fields.ttcn')
RX, JUDGED, CHECKED = 'SUITE-RX|', 'SUITE-JUDGED|', 'SUITE-CHECKED|'
MATCHED, COMPARED = 'SUITE-MATCHED|', 'SUITE-COMPARED|'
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
NO_FIELD = '-'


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
                text += re.sub(r'--.*?(--|$)', ' ', fh.read(), flags=re.M)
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
    ('compared', (check, iface, digest, [(kind, path)])), ('judged', (iface, check,
    template)), ('checked', (check, iface, msg, [paths])) with None for the last three
    where the line names none."""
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
    if body.startswith(JUDGED) or body.startswith(MATCHED):
        matched = body.startswith(MATCHED)
        iface, sep, rest = body[len(MATCHED if matched else JUDGED):].partition('|')
        if not sep or iface not in TYPES:
            return None
        digest = None
        if matched:
            d, sep, rest = rest.partition('|')
            if not sep or not d.isdigit():
                return None
            digest = int(d)
        m = re.match(r'"((?:[^"\\]|\\.)*)"\|(.*)$|([^|"]*)\|(.*)$', rest, re.S)
        if not m:
            return None
        check = _unquote('"%s"' % m.group(1)) if m.group(1) is not None else m.group(3)
        tmpl = m.group(2) if m.group(2) is not None else m.group(4)
        if matched:
            return 'matched', (iface, digest, check, tmpl)
        return 'judged', (iface, check, tmpl)
    if body.startswith(CHECKED) or body.startswith(COMPARED):
        if i > 0 and line[i - 1] == '"':
            body = _unquote('"' + body)
        if body.startswith(COMPARED):
            parts = body[len(COMPARED):].split('|')
            if len(parts) != 4 or parts[1] not in TYPES or not parts[2].isdigit():
                return None
            kinds = []
            for w in parts[3].split():
                k, sep, path = w.partition(':')
                if not sep or k not in ('v', 'p'):
                    return None
                kinds.append((k, path))
            return 'compared', (parts[0], parts[1], int(parts[2]), kinds)
        parts = body[len(CHECKED):].split('|')
        if len(parts) == 1:
            return 'checked', (parts[0], None, None, None)
        if len(parts) == 4:
            return 'checked', (parts[0], parts[1], parts[2], parts[3].split())
    return None


def read_lines(path):
    """The lines of a merged log that this module reads."""
    out = []
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                if 'SUITE-' in line and ('SUITE-RX|' in line or 'SUITE-JUDGED|' in line
                                         or 'SUITE-CHECKED|' in line or 'SUITE-MATCHED|' in line
                                         or 'SUITE-COMPARED|' in line):
                    out.append(line)
    except OSError:
        pass
    return out


# --- the tables ------------------------------------------------------------------------

class Unreadable(Exception):
    pass


def _ttcn_value(text, consts):
    """A TTCN-3 constant's value of nested braces, charstrings ("a" & "b") and charstring
    constants, as nested lists of str."""
    toks = re.findall(r'"(?:[^"]|"")*"|[{},&]|[A-Za-z_]\w*|\S', text)
    pos = [0]

    def value():
        t = toks[pos[0]]
        if t == '{':
            pos[0] += 1
            items = []
            if toks[pos[0]] == '}':
                pos[0] += 1
                return items
            while True:
                items.append(value())
                t = toks[pos[0]]
                pos[0] += 1
                if t == '}':
                    return items
                if t != ',':
                    raise Unreadable('expected "," or "}", found %r' % t)
        s = ''
        while True:
            t = toks[pos[0]]
            pos[0] += 1
            if t.startswith('"'):
                s += t[1:-1].replace('""', '"')
            elif t in consts:
                s += consts[t]
            else:
                raise Unreadable('not a charstring: %r' % t)
            if pos[0] < len(toks) and toks[pos[0]] == '&':
                pos[0] += 1
                continue
            return s
    return value()


def _const_body(text, name):
    body = ttcn_source.const_body(text, name)
    if body is None:
        raise Unreadable('no table %s, or it does not end' % name)
    return body


class FreeRow:
    """A free field: its interface, message type, path and reason; where names its table and row."""

    def __init__(self, iface, msg, path, reason, where='a free row'):
        self.iface, self.msg, self.path, self.reason, self.where = iface, msg, path, reason, where

    def __repr__(self):
        return 'FreeRow(%s %s %s)' % (self.iface, self.msg, self.path)


class CheckRow:
    def __init__(self, name, iface, msg, paths):
        self.name, self.iface, self.msg, self.paths = name, iface, msg, paths


class Tables:
    """The free fields and c_check_fields: c_check_fields and the shared rows of c_fields_free
    in handler/MSC_Fields.ttcn, and each message type's rows in the FreeFields table beside its
    judges (every "const FreeFields" of the modules of handler/).  A path other than the
    default reads that one file alone."""

    def __init__(self, path=TABLE):
        paths = [path]
        if path == TABLE:
            here = os.path.dirname(TABLE)
            paths += sorted(os.path.join(here, f) for f in os.listdir(here)
                            if f.endswith('.ttcn') and os.path.join(here, f) != TABLE)
        texts = []
        for p in paths:
            with open(p, encoding='utf-8', errors='replace') as f:
                texts.append((os.path.basename(p), ttcn_source.strip_comments(f.read())))
        consts = {}
        for _, text in texts:
            consts.update({m.group(1): _ttcn_value(m.group(2), {})
                           for m in re.finditer(r'\bconst\s+charstring\s+(\w+)\s*:=\s*((?:"(?:[^"]|"")*"\s*&?\s*)+);',
                                                text)})
        self.free = []
        for _, text in texts:
            for name in re.findall(r'\bconst\s+FreeFields\s+(\w+)\s*:=', text):
                for k, row in enumerate(_ttcn_value(_const_body(text, name), consts)):
                    if len(row) != 4 or not all(isinstance(x, str) for x in row):
                        raise Unreadable('a row of %s is not { interface, message, path, reason }: %r'
                                         % (name, row))
                    self.free.append(FreeRow(*row, where='%s row %d' % (name, k + 1)))
        self.checks = []
        text = texts[0][1]
        for row in _ttcn_value(_const_body(text, 'c_check_fields'), consts):
            if len(row) != 4 or not isinstance(row[3], list):
                raise Unreadable('a row of c_check_fields is not { check, interface, message, { paths } }: %r'
                                 % row)
            self.checks.append(CheckRow(*row))

    def rows_of(self, name):
        return [r for r in self.checks if r.name == name]


# --- patterns --------------------------------------------------------------------------

def _pattern_regex(parts):
    """A regular expression over a path's components joined by "." (with a "." after the
    last one) that a path matches when the pattern, or a field above it, is the path's
    own or one of its beginnings."""
    out = ''
    for p in parts:
        if p == '**':
            out += r'(?:[^.]+\.)*'
        elif p == '*':
            out += r'[^.]+\.'
        elif p == '[*]':
            out += r'\[[^\]]*\]\.'
        else:
            out += re.escape(p) + r'\.'
    return re.compile(out)


def full_pattern(path, prefix):
    """A table's path as components from the message's root: "/" is the root, and a path
    that begins with "**" is anywhere in the message."""
    if path.startswith('/'):
        return notation.components(path[1:])
    if path.startswith('**'):
        return notation.components(path)
    return notation.components(prefix) + notation.components(path)


def _key(path):
    return '.'.join(notation.components(path)) + '.'


# --- the coverage of a run -------------------------------------------------------------

class Field:
    __slots__ = ('path', 'sample', 'checks', 'free')

    def __init__(self, path, sample):
        self.path, self.sample, self.checks, self.free = path, sample, [], None

    @property
    def state(self):
        return 'checked' if self.checks else 'free' if self.free else 'unjudged'


class MessageType:
    def __init__(self, iface, name, prefix):
        self.iface, self.name, self.prefix = iface, name, prefix
        self.fields = {}
        self.count = 0

    def relative(self, path):
        """The path as the report shows it: from the type's own record, or from the
        root with "/" first."""
        if self.prefix and (path == self.prefix or path.startswith(self.prefix + '.')
                            or path.startswith(self.prefix + '[')):
            rest = path[len(self.prefix):]
            return rest[1:] if rest.startswith('.') else rest or '(the whole)'
        return '/' + path if self.prefix else path


class Message:
    """A message of the MSC in a test case: its type, its value (a key into the coverage's
    leaves), its digest and the judgements of it: ('t', check, path keys) of a template it
    matched, ('c', check, [(kind, path)]) of a comparison."""
    __slots__ = ('type', 'value', 'digest', 'own')

    def __init__(self, t, value, digest):
        self.type, self.value, self.digest, self.own = t, value, digest, []


# The states of a field of a message, in the order the counts keep them.
MSG_STATES = ('judged', 'free', 'claimed', 'unjudged')


class Coverage:
    """The fields of a run: feed it each test case's lines (add_lines, one call a test case),
    then mark()."""

    def __init__(self, tables=None):
        self.tables = tables
        self.types = {}
        self.judged = {}       # (iface, type or ANY) -> {path key: set of checks}
        self.checked = {}      # check name -> [(iface, msg, paths)] its lines named, [] for its rows
        self.compared = {}     # check name -> [(iface, msg, paths)] its comparisons of messages
        self.unknown_checks = set()
        self._rx_type = {}
        self._leaves = {}      # value key -> [(path, text)]
        self._seen_tmpl = set()
        self._tmpl_cache = {}  # (iface, text) -> (types, judged paths)
        self._rx_cache = {}
        self._free_cache = {}
        self.errors = []
        # Per message: {(iface, type): {path: {test case: [n, judged, free, claimed, unjudged, sample]}}}
        self.by_case = {}
        self.msg_totals = {}   # iface -> [messages, fields, judged, free, claimed, unjudged]
        self.orphans = 0       # judgements of a digest no message of their test case had

    def add_lines(self, lines, where=''):
        """The lines of one test case (where names it)."""
        case = {'msgs': [], 'last': {}, 'tmpl': [], 'checked': {}}
        for line in lines:
            got = parse_line(line)
            if got is None:
                continue
            kind, f = got
            try:
                if kind == 'rx':
                    t, h = self.add_rx(f[0], f[1])
                    if f[2] is not None:
                        m = Message(t, h, f[2])
                        case['msgs'].append(m)
                        case['last'].setdefault((f[0], f[2]), []).append(m)
                elif kind == 'matched':
                    self._add_matched(case, *f)
                elif kind == 'compared':
                    self._add_compared(case, *f)
                elif kind == 'judged':
                    case['tmpl'].append(self.add_template(*f))
                else:
                    self.add_checked(*f)
                    rows = case['checked'].setdefault(f[0], [])
                    if f[1] is not None:
                        rows.append((f[1], f[2], f[3]))
            except notation.Unreadable as e:
                if len(self.errors) < 20:
                    self.errors.append('%s: %s' % (where, e))
        self._close_case(where, case)

    def add_rx(self, iface, value):
        """The message's type and the key of its value."""
        # The same message (a RESET, a repeated paging) counts once more, read once.
        h = hash((iface, value))
        t = self._rx_type.get(h)
        if t is not None:
            t.count += 1
            return t, h
        leaves = notation.keyed(notation.paths(value), KEYED.get(iface))
        name, prefix = message_types(iface, leaves)[0]
        t = self.types.get((iface, name))
        if t is None:
            t = self.types[(iface, name)] = MessageType(iface, name, prefix)
        t.count += 1
        for path, text in leaves:
            if path not in t.fields:
                t.fields[path] = Field(path, text if len(text) <= 80 else text[:79] + '\u2026')
        self._rx_type[h] = t
        self._leaves[h] = leaves
        return t, h

    def _template(self, iface, text):
        """(the message types a template names, the paths it judges)."""
        got = self._tmpl_cache.get((iface, text))
        if got is None:
            leaves = notation.template_leaves(text)
            if iface in KEYED:
                named = notation.keyed([(p, t) for p, t, j in leaves], KEYED[iface])
                leaves = [(p, t, j) for (p, t), (_, _, j) in zip(named, leaves)]
            judged = notation.unique(p for p, t, j in leaves if j)
            got = self._tmpl_cache[(iface, text)] = (message_types(iface, [(p, t) for p, t, j in leaves]), judged)
        return got

    def _judged_message(self, case, iface, digest, judgement):
        """The message of the digest a judgement is of (see the module's text), which
        records it; None (an orphan) where the test case had none."""
        ms = case['last'].get((iface, digest))
        if not ms:
            self.orphans += 1
            return None
        m = next((m for m in reversed(ms) if judgement not in m.own), ms[-1])
        m.own.append(judgement)
        return m

    def _add_matched(self, case, iface, digest, check, text):
        _, judged = self._template(iface, text)
        keys = frozenset(_key(p) for p in judged)
        m = self._judged_message(case, iface, digest, ('t', check, keys))
        if m is None:
            return
        # Over the run, the template judges the type that matched it.
        d = self.judged.setdefault((iface, m.type.name), {})
        for k in keys:
            d.setdefault(k, set()).add('template in ' + check)

    def _add_compared(self, case, check, iface, digest, kinds):
        m = self._judged_message(case, iface, digest, ('c', check, kinds))
        if m is None:
            return
        # Over the run, as a value check's line that names its paths.
        rows = self.compared.setdefault(check, [])
        entry = (iface, m.type.name, tuple(p for _, p in kinds))
        if entry not in rows:
            rows.append(entry)

    def _rx(self, path, prefix):
        r = self._rx_cache.get((path, prefix))
        if r is None:
            r = self._rx_cache[(path, prefix)] = _pattern_regex(full_pattern(path, prefix))
        return r

    def _free(self, t, path):
        key = (t.iface, t.name, path)
        got = self._free_cache.get(key)
        if got is None:
            got = ''
            if self.tables is not None:
                k = _key(path)
                for r in self.tables.free:
                    if r.iface in (t.iface, ANY) and r.msg in (t.name, ANY) and self._rx(r.path, t.prefix).match(k):
                        got = r.reason
                        break
            self._free_cache[key] = got
        return got

    def _claims(self, t, case):
        """The patterns of the older lines of the test case for the type t: [regex], and the
        template path keys."""
        keys = set()
        for types, judged in case['tmpl']:
            if any(name in (t.name, ANY) for name, _ in types):
                keys.update(_key(p) for p in judged)
        pats = []
        for check, explicit in case['checked'].items():
            rows = explicit
            if not rows and self.tables is not None:
                rows = [(r.iface, r.msg, r.paths) for r in self.tables.rows_of(check)]
            for iface, msg, paths in rows:
                if iface == t.iface and msg in (t.name, ANY):
                    pats += [self._rx(p, t.prefix) for p in paths]
        return keys, pats

    def _close_case(self, where, case):
        tc = re.sub(r'\.log$', '', where)
        claims = {}
        for m in case['msgs']:
            t = m.type
            if t not in claims:
                claims[t] = (self._claims(t, case), {})
            (ckeys, cpats), cdone = claims[t]
            keys, pats = set(), []
            for j in m.own:
                if j[0] == 't':
                    keys |= j[2]
                else:
                    pats += [(k, self._rx(p, t.prefix)) for k, p in j[2]]
            tot = self.msg_totals.setdefault(t.iface, [0, 0, 0, 0, 0, 0])
            tot[0] += 1
            fields = self.by_case.setdefault((t.iface, t.name), {})
            for path, text in self._leaves[m.value]:
                k = _key(path)
                parts = k.split('.')[:-1]
                prefixes = ['.'.join(parts[:n]) + '.' for n in range(1, len(parts) + 1)]
                if any(p in keys for p in prefixes) or any(
                        rx.match(k) and (kind == 'v' or text.strip() == 'omit') for kind, rx in pats):
                    state = 0
                elif self._free(t, path):
                    state = 1
                else:
                    c = cdone.get(path)
                    if c is None:
                        c = cdone[path] = any(p in ckeys for p in prefixes) or any(rx.match(k) for rx in cpats)
                    state = 2 if c else 3
                tot[1] += 1
                tot[2 + state] += 1
                row = fields.setdefault(path, {}).setdefault(tc, [0, 0, 0, 0, 0, None])
                row[0] += 1
                row[1 + state] += 1
                if state >= 2 and row[5] is None:
                    row[5] = text if len(text) <= 80 else text[:79] + '\u2026'

    def add_template(self, iface, check, text):
        """An older line's template: judged for its types over the run; returns (types,
        judged paths) for its test case."""
        got = self._template(iface, text)
        key = (iface, check, text)
        if key in self._seen_tmpl:
            return got
        self._seen_tmpl.add(key)
        types, judged = got
        for name, prefix in types:
            d = self.judged.setdefault((iface, name), {})
            for p in judged:
                d.setdefault(_key(p), set()).add('template in ' + check)
        return got

    def add_checked(self, check, iface=None, msg=None, paths=None):
        rows = self.checked.setdefault(check, [])
        if iface is not None:
            entry = (iface, msg, tuple(paths))
            if entry not in rows:
                rows.append(entry)

    def mark(self):
        """Marks every field: the checks that judged it, else the reason it is free."""
        tables = self.tables
        # The value checks that ran, each with its fields.
        value_checks = []
        for check, explicit in self.checked.items():
            rows = [(iface, msg, list(paths)) for iface, msg, paths in explicit]
            if not rows and tables is not None:
                rows = [(r.iface, r.msg, r.paths) for r in tables.rows_of(check)]
            if not rows and check not in self.compared:
                self.unknown_checks.add(check)
            # A row of interface "-" declares a check of the procedure (a timer, which
            # message comes), which judges no field.
            value_checks += [(check, iface, msg, paths) for iface, msg, paths in rows if iface != NO_FIELD]
        for check, rows in self.compared.items():
            value_checks += [(check, iface, msg, list(paths)) for iface, msg, paths in rows]
        for (iface, name), t in self.types.items():
            patterns = []
            for check, ciface, msg, paths in value_checks:
                if ciface == iface and msg in (name, ANY):
                    patterns += [(_pattern_regex(full_pattern(p, t.prefix)), check) for p in paths]
            judged = {}
            for k in ((iface, name), (iface, ANY)):
                for p, checks in self.judged.get(k, {}).items():
                    judged.setdefault(p, set()).update(checks)
            free = []
            if tables is not None:
                free = [(_pattern_regex(full_pattern(r.path, t.prefix)), r.reason) for r in tables.free
                        if r.iface in (iface, ANY) and r.msg in (name, ANY)]
            for path, f in t.fields.items():
                k = _key(path)
                checks = set()
                # A template's path judges its own field and every field below it.
                parts = k.split('.')[:-1]
                for n in range(1, len(parts) + 1):
                    checks.update(judged.get('.'.join(parts[:n]) + '.', ()))
                for rx, check in patterns:
                    if rx.match(k):
                        checks.add(check)
                f.checks = sorted(checks)
                f.free = None
                if not checks:
                    for rx, reason in free:
                        if rx.match(k):
                            f.free = reason
                            break
        return self

    # --- what the run shows ---

    def totals(self):
        """{iface: [fields, checked, free, unjudged]} and the number of message types with
        an unjudged field."""
        out = {}
        types_open = 0
        for (iface, name), t in sorted(self.types.items()):
            n = out.setdefault(iface, [0, 0, 0, 0])
            has_open = False
            for f in t.fields.values():
                n[0] += 1
                s = f.state
                n[1 if s == 'checked' else 2 if s == 'free' else 3] += 1
                has_open = has_open or s == 'unjudged'
            types_open += has_open
        return out, types_open

    def message_totals(self):
        """[messages, fields, judged, free, claimed, unjudged] over every interface."""
        out = [0] * 6
        for v in self.msg_totals.values():
            out = [a + b for a, b in zip(out, v)]
        return out

    def case_counts(self):
        """(fields of a message type in a test case judged in every message, in some, in
        none), the free ones left out."""
        every = some = none = 0
        for fields in self.by_case.values():
            for cases in fields.values():
                for row in cases.values():
                    n, judged, free = row[0], row[1], row[2]
                    if free == n:
                        continue
                    if judged + free == n:
                        every += 1
                    elif judged:
                        some += 1
                    else:
                        none += 1
        return every, some, none

    def open_fields(self):
        """[(interface, message type, path, messages, test cases, a value seen)] of every
        field that some message left unjudged (or claimed only) in its own message."""
        got = []
        for (iface, name), paths in sorted(self.by_case.items()):
            for path, cases in sorted(paths.items()):
                tcs = sorted(tc for tc, r in cases.items() if r[3] or r[4])
                if tcs:
                    got.append((iface, name, path, sum(cases[tc][3] + cases[tc][4] for tc in tcs), tcs,
                                cases[tcs[0]][5]))
        return got

    def summary_line(self):
        """run.sh's line at the end of the run: the fields of the messages."""
        n = self.message_totals()
        every, some, none = self.case_counts()
        return ('fields: %d of %d fields of %d messages judged in their message, %d of them free; %d claimed only '
                'for their message type in their test case, %d unjudged; a field of a message type in a test case '
                'judged in every message %d, in some %d, in none %d (see the report)'
                % (n[2] + n[3], n[1], n[0], n[3], n[4], n[5], every, some, none))

    def type_line(self):
        """The older measure: a field of a message type judged anywhere in the run."""
        per, types_open = self.totals()
        total = sum(v[0] for v in per.values())
        unjudged = sum(v[3] for v in per.values())
        return ('fields by message type: %d of %d judged; %d unjudged in %d message types'
                % (total - unjudged, total, unjudged, types_open))

    def interface_line(self):
        per, _ = self.totals()
        return 'fields unjudged by interface: ' + ', '.join(
            '%s %d of %d' % (iface, per[iface][3], per[iface][0]) for iface in INTERFACES if iface in per)


def case_lines(paths, name=''):
    """[(test case, lines)] of the component logs of one executor run, not merged: their
    lines of this module and the "started" lines of the test cases in the order of their
    time stamps, cut at each start (lines before the first under name)."""
    from . import logs
    got = []
    for k, path in enumerate(paths):
        try:
            with open(path, encoding='utf-8', errors='replace') as f:
                for n, line in enumerate(f):
                    if 'SUITE-' in line or 'Test case ' in line:
                        got.append((logs.stamp(line) or 0.0, k, n, line))
        except OSError:
            pass
    got.sort(key=lambda g: g[:3])
    out = [(name, [])]
    for _, _, _, line in got:
        m = logs.STARTED.search(line)
        if m:
            out.append((m.group(1), []))
        elif 'SUITE-' in line:
            out[-1][1].append(line)
    return [(tc, lines) for tc, lines in out if lines]


def coverage(log_paths, tables=None):
    """The marked coverage of the merged logs given."""
    if tables is None:
        try:
            tables = Tables()
        except (OSError, Unreadable):
            tables = None
    cov = Coverage(tables)
    for path in log_paths:
        cov.add_lines(read_lines(path), os.path.basename(path))
    return cov.mark()


# --- the report ------------------------------------------------------------------------

STYLE = """
table.fields td.num { text-align: right; }
table.fields td.unjudged, li.field.unjudged .state { color: #d93025; font-weight: bold; }
details.fields-iface { margin: .4em 0; }
details.fields-iface > summary { cursor: pointer; font-weight: bold; }
ul.fields { margin: .2em 0 .6em 1em; padding: 0; list-style: none; font-family: monospace; font-size: .85em; }
ul.fields li { margin: .1em 0; }
ul.fields .sample { color: #5f6368; }
table.field-list td { font-family: monospace; font-size: .85em; }
table.field-list tr.checked td.state { color: #1e8e3e; }
table.field-list tr.free td.state { color: #5f6368; }
table.field-list tr.unjudged td.state { color: #d93025; font-weight: bold; }
"""

PAGE = 'fields.html'


def _types_by_iface(cov):
    out = {}
    for (iface, name), t in sorted(cov.types.items()):
        out.setdefault(iface, []).append(t)
    return [(i, out[i]) for i in INTERFACES if i in out]


def _anchor(t):
    return 'f-%s-%s' % (t.iface, re.sub(r'[^A-Za-z0-9_]', '_', t.name))


def _message_section(cov):
    """The index's counts of the fields of each message, by interface."""
    e = html.escape
    if not cov.msg_totals:
        return ('<p class="fields-messages-none">No message of the MSC carried its identity '
                '(logs of an older suite): the counts by message type below only.</p>')
    n = cov.message_totals()
    every, some, none = cov.case_counts()
    rows = []
    for iface in INTERFACES:
        v = cov.msg_totals.get(iface)
        if v:
            rows.append('<tr data-msg-interface="%s" data-messages="%d" data-fields="%d" data-judged="%d" '
                        'data-free="%d" data-claimed="%d" data-unjudged="%d"><td>%s</td>%s</tr>'
                        % ((e(iface),) + tuple(v) + (e(iface), ''.join('<td class="num">%d</td>' % x for x in v))))
    return """<p class="fields-messages">%d of %d fields of %d messages judged in their message (%d of them
free); %d claimed only for their message type in their test case (a check's rows in handler/MSC_Fields.ttcn
c_check_fields, a template logged without the message that matched it); %d unjudged.  A field of a message
type in a test case is judged in every message %d times, in some %d, in none %d: <a href="%s">each field</a>
with its test cases.</p>
<table class="fields fields-messages"><thead><tr><th>interface</th><th>messages</th><th>fields</th>
<th>judged</th><th>free</th><th>claimed</th><th>unjudged</th></tr></thead><tbody>
%s
</tbody></table>""" % (n[2] + n[3], n[1], n[0], n[3], n[4], n[5], every, some, none, PAGE, '\n'.join(rows))


def _cases_text(cases):
    """A field's test cases, from the per-message counts {test case: [n, judged, free,
    claimed, unjudged, sample]}: those where every message had it judged counted, those
    where some or none did named with a value seen."""
    every, some, none = [], [], []
    for tc, row in sorted(cases.items()):
        n, judged, free = row[0], row[1], row[2]
        if judged + free == n:
            every.append(tc)
        elif judged:
            some.append('%s (%d of %d, = %s)' % (tc, judged, n, row[5]))
        else:
            none.append('%s (%s= %s)' % (tc, 'claimed ' if row[3] else '', row[5]))
    out = []
    if every:
        out.append('every message in %d' % len(every))
    for what, names in (('some in', some), ('none in', none)):
        if names:
            more = len(names) - 4
            out.append('%s %d: %s%s' % (what, len(names), '; '.join(names[:4]),
                                       '; and %d more' % more if more > 0 else ''))
    return '. '.join(out)


def index_section(cov):
    """The index's section: per interface its counts, and per message type its unjudged
    fields (opened by a click), with a link to the page of every field."""
    e = html.escape
    if not cov.types:
        return ('<h2 id="fields">Fields of the MSC\'s messages</h2>\n<p class="fields-none">No message of '
                'the MSC in the merged logs.</p>')
    per, types_open = cov.totals()
    total = sum(v[0] for v in per.values())
    unjudged = sum(v[3] for v in per.values())
    rows, blocks = [], []
    for iface, types in _types_by_iface(cov):
        n = per[iface]
        rows.append('<tr data-interface="%s" data-fields="%d" data-checked="%d" data-free="%d" data-unjudged="%d">'
                    '<td>%s</td><td class="num">%d</td><td class="num">%d</td><td class="num">%d</td>'
                    '<td class="num">%d</td><td class="num unjudged">%d</td></tr>'
                    % (e(iface), n[0], n[1], n[2], n[3], e(iface), len(types), n[0], n[1], n[2], n[3]))
        items = []
        for t in types:
            open_fields = [f for f in t.fields.values() if f.state == 'unjudged']
            if not open_fields:
                continue
            paths = ''.join('<li class="field unjudged" data-path="%s">%s <span class="sample">= %s</span></li>'
                            % (e(f.path), e(t.relative(f.path)), e(f.sample)) for f in open_fields)
            items.append('<li class="message-type" data-type="%s" data-unjudged="%d"><a href="%s#%s">%s</a> '
                         '(%d unjudged of %d, %d message%s)<ul class="fields">%s</ul></li>'
                         % (e(t.name), len(open_fields), PAGE, _anchor(t), e(t.name), len(open_fields),
                            len(t.fields), t.count, '' if t.count == 1 else 's', paths))
        if items:
            blocks.append('<details class="fields-iface" data-interface="%s"><summary>%s: %d unjudged fields in '
                          '%d message types</summary><ul>%s</ul></details>'
                          % (e(iface), e(iface), n[3], len(items), ''.join(items)))
    return """<h2 id="fields">Fields of the MSC's messages</h2>
%s
<h3>By message type over the run</h3>
<p class="fields-summary">%d of %d fields judged, %d of them free; %d unjudged in %d message types.  A field is
judged by a check that looked at it (a template's constrained field, a value check's declared fields), or
free where its value is not determined by the procedure (its row in the FreeFields table of its message type,
handler/&lt;interface&gt;_Checks.ttcn); <a href="%s">every
field</a> with its check or reason.</p>
<table class="fields"><thead><tr><th>interface</th><th>message types</th><th>fields</th><th>checked</th>
<th>free</th><th>unjudged</th></tr></thead><tbody>
%s
</tbody></table>
%s""" % (_message_section(cov), total - unjudged, total, sum(v[2] for v in per.values()), unjudged, types_open, PAGE, '\n'.join(rows),
         '\n'.join(blocks))


def write_page(out_dir, cov, title, style=''):
    """fields.html: every field of every message type, with the checks that judged it or
    the reason it is free."""
    e = html.escape
    body = []
    for iface, types in _types_by_iface(cov):
        body.append('<h2>%s</h2>' % e(iface))
        for t in types:
            rows = []
            cases = cov.by_case.get((t.iface, t.name), {})
            for f in t.fields.values():
                s = f.state
                by = ', '.join(f.checks) if s == 'checked' else (f.free or '')
                per = '' if s == 'free' else _cases_text(cases.get(f.path, {}))
                rows.append('<tr class="%s"><td>%s</td><td class="state">%s</td><td>%s</td><td>%s</td>'
                            '<td class="cases">%s</td></tr>'
                            % (s, e(t.relative(f.path)), s, e(by), e(f.sample), e(per)))
            body.append('<h3 id="%s">%s</h3><p>%d message%s; from the message type\'s own record%s.</p>'
                        '<table class="field-list"><thead><tr><th>field</th><th>state</th><th>judged by, or why '
                        'free</th><th>a value seen</th><th>in the messages of each test case</th></tr></thead><tbody>%s</tbody></table>'
                        % (_anchor(t), e(t.name), t.count, '' if t.count == 1 else 's',
                           (' (%s), "/" from the root' % e(t.prefix)) if t.prefix else '', ''.join(rows)))
    if cov.unknown_checks:
        body.append('<p class="unknown-checks">Checks that ran without declaring their fields '
                    '(handler/MSC_Fields.ttcn c_check_fields): %s</p>' % e(', '.join(sorted(cov.unknown_checks))))
    path = os.path.join(out_dir, PAGE)
    with open(path, 'w', encoding='utf-8') as f:
        f.write("""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%s</title><style>%s%s</style></head>
<body>
<h1>%s</h1>
<div class="sub"><a href="index.html">all test cases</a> &middot; %s</div>
%s
</body></html>
""" % (e(title), style, STYLE, e(title), e(cov.summary_line() + '; ' + cov.type_line()), '\n'.join(body)))
    return path


# --- the message types and fields the codecs know ---------------------------------------

# Each interface's type modules, and where its message types are listed: a union's
# alternatives ("union NAME", "union NAME/"+ each alternative's own union one level down),
# an enumerated type's names, or the elementary procedures of the RANAP descriptions.
SOURCES = {
    'BSSAP': (['protocols/bssap/BSSAP_Types.ttcn'], ('union', 'PDU_BSSMAP', 'bssmap.')),
    'DTAP': (['protocols/mobile_l3/MobileL3_Types.ttcn', 'protocols/mobile_l3/MobileL3_MM_Types.ttcn',
              'protocols/mobile_l3/MobileL3_CC_Types.ttcn', 'protocols/mobile_l3/MobileL3_SMS_Types.ttcn',
              'protocols/mobile_l3/MobileL3_CommonIE_Types.ttcn'], ('union/', 'ML3_Discr_NW_MS', '')),
    'RANAP': (['protocols/ranap/RANAP_PDU_Descriptions.asn', 'protocols/ranap/RANAP_PDU_Contents.asn',
               'protocols/ranap/RANAP_IEs.asn', 'protocols/ranap/RANAP_Containers.asn',
               'protocols/ranap/RANAP_CommonDataTypes.asn'], ('procedures', None, '')),
    'SGsAP': (['protocols/sgsap/SGsAP_Types.ttcn'], ('union', 'PDU_SGsAP', '')),
    'GSUP': (['protocols/gsup/GSUP_Types.ttcn', 'protocols/gsup/PCO_Types.ttcn'],
             ('enumerated', 'GSUP_MessageType', '')),
    'MNCC': (['protocols/mncc/MNCC_Types.ttcn'], ('enumerated', 'MNCC_MsgType', '')),
    'MGCP': (['protocols/mgcp/MGCP_Types.ttcn', 'protocols/sdp/SDP_Types.ttcn'], ('verbs', None, '')),
    'SMPP': (['protocols/smpp/SMPP_Types.ttcn'], ('union', 'SMPP_operation_body', '')),
    'SS': (['protocols/ss/SS_Types.ttcn', 'protocols/ss/SS_PDU_Defs.asn', 'protocols/ss/SS_DataTypes.asn',
            'protocols/map/Remote_Operations_Generic_ROS_PDUs.asn',
            'protocols/map/Remote_Operations_Information_Objects.asn', 'protocols/map/MAP_SS_DataTypes.asn',
            'protocols/map/MAP_CommonDataTypes.asn', 'protocols/map/MAP_ER_DataTypes.asn'],
           ('components', 'SS_Component', '')),
}
# The verb is a charstring to the MGCP codec: the commands of RFC 3435 2.3.
MGCP_VERBS = ['EPCF', 'CRCX', 'MDCX', 'DLCX', 'RQNT', 'NTFY', 'AUEP', 'AUCX', 'RSIP']


def _bodies(text, kind):
    """{name: body} of the TTCN-3 types of a kind (record, set, union, enumerated)."""
    out = {}
    for m in re.finditer(r'\btype\s+%s\s+(\w+)\s*\{' % kind, text):
        depth, i = 0, m.end() - 1
        for j in range(i, len(text)):
            if text[j] == '{':
                depth += 1
            elif text[j] == '}':
                depth -= 1
                if depth == 0:
                    out[m.group(1)] = text[i + 1:j]
                    break
    return out


def _items(body):
    """(type, name) of each field of a record, set or union body."""
    flat = body
    while True:
        inner = re.sub(r'\{[^{}]*\}|\([^()]*\)', ' ', flat)
        if inner == flat:
            break
        flat = inner
    out = []
    for item in flat.split(','):
        words = [w for w in re.findall(r'[A-Za-z_][\w.]*', item) if w not in ('optional', 'length')]
        if len(words) >= 2:
            out.append((words[-2], words[-1]))
    return out


def codec_names(root=config.ROOT):
    """{interface: (message types, field names)} as the protocol modules define them."""
    out = {}
    for iface, (files, (how, name, prefix)) in SOURCES.items():
        text = ''
        for f in files:
            with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
                text += ttcn_source.strip_comments(fh.read(), asn=not f.endswith('.ttcn'))
        names = set()
        if how in ('procedures', 'components'):
            # The fields of the ASN.1 types, and the types as an open type's alternatives.
            names |= {n[0].lower() + n[1:].replace('-', '_') for n in re.findall(r'^\s*([A-Z][\w-]*)\s*::=', text,
                                                                                  flags=re.M)}
            names |= {n.replace('-', '_') for n in re.findall(r'^\s*([a-z][\w-]*)\s+[A-Z(]', text, flags=re.M)}
        if how == 'components':
            names |= {n.replace('-', '_') for n in re.findall(r'^\s*([a-z][\w-]*)\s+\[', text, flags=re.M)}
            kinds = [a for _, a in _items(_bodies(text, 'union').get(name, ''))]
            types = set(kinds) | {k + '.' + n for k in kinds if k in SS_OPCODE for n in ss_operations(root).values()}
            names |= {'present_', 'local', 'global'}
        elif how == 'procedures':
            types = {n[0].lower() + n[1:].replace('-', '_') for n in re.findall(
                r'(?:INITIATING MESSAGE|SUCCESSFUL OUTCOME|UNSUCCESSFUL OUTCOME|OUTCOME)\s+([A-Z][\w-]*)', text)}
            names |= {'value_', 'id', 'criticality', 'protocolIEs', 'protocolExtensions', 'extensionValue',
                      'initiatingMessage', 'successfulOutcome', 'unsuccessfulOutcome', 'outcome'}
        elif how == 'verbs':
            types = set(MGCP_VERBS)
        elif how == 'enumerated':
            body = _bodies(text, 'enumerated').get(name, '')
            types = set(re.findall(r'([A-Za-z_]\w*)\s*(?:\(|,|$)', body.strip()))
        else:
            unions = _bodies(text, 'union')
            types = set()
            for t, alt in _items(unions.get(name, '')):
                if how == 'union/' and t in unions:
                    types |= {prefix + alt + '.' + a for _, a in _items(unions[t])}
                else:
                    types.add(prefix + alt)
            if iface == 'BSSAP':
                types.add('dtap')
        for kind in ('record', 'set', 'union'):
            for body in _bodies(text, kind).values():
                names |= {n for _, n in _items(body)}
        out[iface] = (types, names)
    return out


_PATH = re.compile(r'^/?(?:\*\*|\*|\[\*\]|\[[\w-]+\]|[A-Za-z_]\w*)(?:(?:\.(?:\*\*|\*|[A-Za-z_]\w*))|\[\*\]|\[[\w-]+\])*$')


def table_problems(tables, names=None):
    """What is wrong with the tables' rows: an interface or message type the codecs do
    not know, a path that is no path or names a field no type of its interface has."""
    names = names if names is not None else codec_names()
    out = []

    def row(what, iface, msg, path):
        ifaces = INTERFACES if iface == ANY else [iface]
        if iface != ANY and iface not in names:
            out.append('%s: no interface %s (one of %s)' % (what, iface, ', '.join(INTERFACES)))
            return
        if msg != ANY and not any(msg in names[i][0] for i in ifaces):
            out.append('%s: %s has no message type %s' % (what, iface, msg))
        if not _PATH.match(path):
            out.append('%s: "%s" is no field path' % (what, path))
            return
        for part in notation.components(path.lstrip('/')):
            if part in ('*', '**') or part.startswith('['):
                continue
            if not any(part in names[i][1] for i in ifaces):
                out.append('%s: no type of %s has a field %s' % (what, iface, part))
    for r in tables.free:
        row('%s (%s)' % (r.where, r.path), r.iface, r.msg, r.path)
        if not r.reason.strip():
            out.append('%s (%s): no reason' % (r.where, r.path))
    for k, r in enumerate(tables.checks):
        if (r.iface, r.msg) == (NO_FIELD, NO_FIELD):
            if r.paths:
                out.append('c_check_fields row %d (%s): a check of no field with paths' % (k + 1, r.name))
            continue
        if not r.paths:
            out.append('c_check_fields row %d (%s): no path' % (k + 1, r.name))
        for p in r.paths:
            row('c_check_fields row %d (%s)' % (k + 1, r.name), r.iface, r.msg, p)
    return out
