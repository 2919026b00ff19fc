"""Values and templates as the runtime logs them (log(), log2str()), turned into field
paths.

A logged value is the toolset's value notation on one line:
    { discriminator := '0101'B, tiOrSkip := { skipIndicator := '0000'B }, msgs := { mm := { ... } } }
a record or a union as "{ name := value, ... }", a record of as "{ value, ... }", an
enumerated value as "name (number)", an octetstring with its printable form after it
('0A0B'O ("\\n\\v")), charstrings quoted with \\" and \\\\, "omit" for an absent field.  A
template adds "?", "*", value lists "(a, b)", ranges "(1 .. 5)", complement(...),
superset/subset/permutation(...), pattern "...", "length (n)" and "ifpresent".

A field path names a leaf of the value: the record and union field names from the root,
"[*]" for an element of a record of (whatever its index), joined by dots:
    msgs.cc.setup.bearerCapability1.radioChannelRequirement
    initiatingMessage.value_.iu_ReleaseCommand.protocolIEs[*].value_.cause.nAS
An empty record of ("{ }") and an absent field ("omit") are leaves too: whether a field is
there is a field's value like any other.

paths(text) gives [(path, value text)] of a value; judged(text) gives the paths a template
constrains: every leaf other than "?" and "*" (with or without "length" or "ifpresent"),
complement(omit) (present, any value) counted as free; a constrained leaf that is a whole
record or list (omit, a value list of records, a complement) judges every field below it.
"""
import re

_FAST = re.compile(r'"(?:[^"\\]|\\.)*"|\'[^\']*\'[BOH]|:=|[{}(),]|[^\s{}(),":\']+')
_TOKEN = re.compile(r'''
    \s*(?:
      (?P<str>"(?:[^"\\]|\\.)*")
    | (?P<bits>'[^']*'[BOH])
    | (?P<assign>:=)
    | (?P<range>\.\.)
    | (?P<punct>[{}(),&])
    | (?P<word>[^\s{}(),&"':]+)
    )''', re.X)

OPEN, CLOSE, LPAR, RPAR, COMMA = '{', '}', '(', ')', ','


class Unreadable(ValueError):
    pass


def tokens(text):
    """[(kind, text, start, end)] of a logged value."""
    out = []
    pos, n = 0, len(text)
    match = _TOKEN.match
    while pos < n:
        m = match(text, pos)
        if not m or m.end() == pos:
            if text[pos:].strip() == '':
                break
            raise Unreadable('cannot read the value at %r' % text[pos:pos + 40])
        kind = m.lastgroup
        s, e = m.start(kind), m.end(kind)
        out.append((kind, text[s:e], s, e))
        pos = m.end()
    return out


class _Reader:
    """A template, read token by token (a value takes the quicker paths())."""

    def __init__(self, text):
        self.text = text
        self.toks = tokens(text)
        self.i = 0

    def peek(self, k=0):
        j = self.i + k
        return self.toks[j] if j < len(self.toks) else ('end', '', len(self.text), len(self.text))

    def take(self, want=None):
        t = self.peek()
        if t[0] == 'end':
            raise Unreadable('the value ends early: %r' % self.text[-60:])
        if want is not None and t[1] != want:
            raise Unreadable('expected "%s" at %r' % (want, self.text[t[2]:t[2] + 40]))
        self.i += 1
        return t

    def group(self, path, leaf):
        """A "{ ... }" at path; leaf(path, start, end) for each leaf, its text's span."""
        self.take(OPEN)
        if self.peek()[1] == CLOSE:
            self.take()
            return 'empty'
        if self.peek(0)[0] == 'word' and self.peek(1)[0] == 'assign':
            while True:
                name = self.take()[1]
                self.take(':=')
                self.item(path + '.' + name if path else name, leaf)
                t = self.take()
                if t[1] == CLOSE:
                    return 'record'
                if t[1] != COMMA:
                    raise Unreadable('expected "," or "}" at %r' % self.text[t[2]:t[2] + 40])
        sub = path + '[*]'
        while True:
            self.item(sub, leaf)
            t = self.take()
            if t[1] == CLOSE:
                return 'list'
            if t[1] != COMMA:
                raise Unreadable('expected "," or "}" at %r' % self.text[t[2]:t[2] + 40])

    def item(self, path, leaf):
        """One value at path: a group or a leaf, and what follows it up to the next "," or
        "}" of the enclosing group (ifpresent, length (...), an octetstring's text)."""
        first = self.i
        if self.peek()[1] == OPEN:
            start = self.peek()[2]
            kind = self.group(path, leaf)
            self.rest()
            if kind == 'empty':
                leaf(path, start, self.toks[self.i - 1][3])
            return
        self.rest()
        if self.i == first:
            raise Unreadable('no value at %r' % self.text[self.peek()[2]:self.peek()[2] + 40])
        leaf(path, self.toks[first][2], self.toks[self.i - 1][3])

    def rest(self):
        """To the next "," or "}" outside parentheses and braces."""
        depth = 0
        while True:
            kind, t, s, e = self.peek()
            if kind == 'end':
                return
            if depth == 0 and t in (COMMA, CLOSE, RPAR):
                return
            if t in (OPEN, LPAR):
                depth += 1
            elif t in (CLOSE, RPAR):
                depth -= 1
            self.i += 1


def paths(text):
    """[(path, leaf text)] of a logged value, in its order.  One pass over its tokens:
    a run reads every message the MSC sent, so this is the tool's own cost."""
    try:
        out, open_groups = _paths(text)
    except IndexError:
        open_groups = True
    if open_groups:
        raise Unreadable('the value ends early: %r' % text[-60:])
    return out


def _paths(text):
    toks = [(m.group(), m.start(), m.end()) for m in _FAST.finditer(text)]
    out = []
    n = len(toks)
    stack = []          # for each open group: its path, and whether it is a record of
    path = ''
    i = 0
    while i < n:
        t = toks[i][0]
        if t == '{':
            nxt = toks[i + 1][0] if i + 1 < n else '}'
            if nxt == '}':
                out.append((path, '{ }'))
                i += 2
            else:
                is_rec = i + 2 < n and toks[i + 2][0] == ':='
                stack.append((path, not is_rec))
                i += 1
                if is_rec:
                    path = (path + '.' if path else '') + toks[i][0]
                    i += 2
                else:
                    path = path + '[*]'
                continue
        else:
            # a leaf: to the next "," or "}" outside parentheses
            s = toks[i][1]
            depth = 0
            j = i
            while j < n:
                tj = toks[j][0]
                if depth == 0 and (tj == ',' or tj == '}'):
                    break
                if tj == '(':
                    depth += 1
                elif tj == ')':
                    depth -= 1
                j += 1
            out.append((path, text[s:toks[j - 1][2]]))
            i = j
        # after a value: "," or "}" (or the end)
        while i < n:
            t = toks[i][0]
            if t == ',':
                base, is_list = stack[-1]
                i += 1
                if is_list:
                    path = base + '[*]'
                else:
                    path = (base + '.' if base else '') + toks[i][0]
                    i += 2
                break
            if t == '}':
                base, is_list = stack.pop()
                path = base
                i += 1
                continue
            # what follows a group (ifpresent, length): skip it
            i += 1
    return out, bool(stack)


# --- templates --------------------------------------------------------------------------

_FREE = re.compile(r'^(?:[?*](?:\s+length\s*\(.*\))?|complement\s*\(\s*omit\s*\))(?:\s+ifpresent)?$', re.S)
_SUFFIX = re.compile(r'\s+(?:ifpresent|length\s*\([^()]*\))\s*$')
_LIST_OF = re.compile(r'^(superset|subset|permutation)\s*\((.*)\)$', re.S)
_VALUE_LIST = re.compile(r'^\((.*)\)$', re.S)


def is_free(text):
    """A template leaf that leaves its field free: "?", "*", with a length or ifpresent,
    or complement(omit) (present, any value)."""
    return bool(_FREE.match(text.strip()))


def _strip_suffix(t):
    while True:
        m = _SUFFIX.search(t)
        if not m:
            return t
        t = t[:m.start()]


def split_items(inner):
    """The items of a parenthesised list, at its top-level commas."""
    items, depth, start = [], 0, 0
    for kind, t, s, e in tokens(inner):
        if t in (OPEN, LPAR):
            depth += 1
        elif t in (CLOSE, RPAR):
            depth -= 1
        elif t == COMMA and depth == 0:
            items.append(inner[start:s])
            start = e
    items.append(inner[start:])
    return [i.strip() for i in items if i.strip()]


def template_leaves(text):
    """[(path, leaf text, judged)] of a logged template: each leaf, judged unless it is
    free (is_free).  A value list of records or unions counts each of its alternatives
    at the list's place, superset, subset and permutation each item as an element; a
    constrained leaf that stands for a whole record or list (omit, a complement, a value
    list of atoms) is one judged leaf, which judges every field below it."""
    out = []
    _template(text, '', out)
    return out


def _template(text, path, out):
    def leaf(p, s, e):
        raw = text[s:e].strip()
        if is_free(raw):
            out.append((p, raw, False))
            return
        t = _strip_suffix(raw)
        m = _LIST_OF.match(t)
        if m:
            for item in split_items(m.group(2)):
                _template(item, p + '[*]', out)
            return
        m = _VALUE_LIST.match(t)
        if m and ' .. ' not in m.group(1):
            items = split_items(m.group(1))
            if items and items[0].startswith('{'):
                for item in items:
                    _template(item, p, out)
                return
        out.append((p, raw, True))
    _Reader(text).item(path, leaf)


def judged(text):
    """(judged, free): the paths a template constrains, each judging every field below it
    too, and the paths it leaves free, each once in the template's order."""
    leaves = template_leaves(text)
    return (unique(p for p, t, j in leaves if j), unique(p for p, t, j in leaves if not j))


def unique(xs):
    """The items of xs, each once, in their first order."""
    seen, res = set(), []
    for x in xs:
        if x not in seen:
            seen.add(x)
            res.append(x)
    return res


# --- patterns ---------------------------------------------------------------------------

_COMPONENT = re.compile(r'\[[^\]]*\]|[^.\[\]]+')


def components(path):
    """A path or a pattern as its components: "a.b[*].c" is ["a", "b", "[*]", "c"]; an
    element named by its key ("params[L].val", keyed) is one component "[L]"."""
    return _COMPONENT.findall(path)


def keyed(leaves, lists):
    """The leaves [(path, text)] with the elements of the lists named by their key:
    lists maps a list's path ("params[*]") to the field that names its element ("code");
    the key's leaf comes first in each element, as a record logs its fields in order.
    "params[*].val" of the element whose code is "L" becomes "params[L].val".  A key
    left open (a template's "?") keeps "[*]"."""
    if not lists:
        return leaves
    out, current = [], {}
    for path, text in leaves:
        for lst, key in lists.items():
            if path.startswith(lst + '.'):
                rest = path[len(lst) + 1:]
                if rest == key:
                    t = text.strip()
                    current[lst] = t[1:-1] if t.startswith('"') and t.endswith('"') else t
                    if is_free(t) or not re.match(r'^[\w-]+$', current[lst]):
                        current[lst] = '*'
                path = lst[:-3] + '[' + current.get(lst, '*') + '].' + rest
                break
        out.append((path, text))
    return out


def join(parts):
    """The path of its components: ["a", "[*]", "b"] is "a[*].b"."""
    out = ''
    for p in parts:
        if p.startswith('['):
            out += p
        else:
            out += ('.' if out else '') + p
    return out
