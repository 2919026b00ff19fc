"""The suite's own TTCN-3 and ASN.1 sources read as text, for the tools that look into them
(the deviation table, the free fields, the settings a configuration must name, the imports
of the layering check, the test cases of a control part).

One reader, so that every tool sees the same source: a comment is what the compiler takes
for one, and nothing inside a string literal starts or ends one.  A TTCN-3 charstring
doubles a quote inside it (two quotes stand for one), and the toolset's compiler also reads
a backslash as escaping the character after it, as in C: "\\"" is a quote inside the
literal, "\\\\" a backslash.  ASN.1 comments run from "--" to the next "--" or the end of
the line, and "/* */" as in TTCN-3.

A comment leaves the line breaks it spanned (a single blank where it spanned none), so that
a line of the stripped text is the same line of the file and patterns anchored at a line's
start still hold."""
import re

_QUOTE = '"'


def _string_end(text, i, asn=False):
    """The index just past the literal that starts with the quote at i (the end of the text
    where it does not end); an ASN.1 cstring knows no backslash escape."""
    n = len(text)
    j = i + 1
    while j < n:
        if text[j] == '\\' and not asn:
            j += 2
            continue
        if text[j] == _QUOTE:
            if text.startswith('""', j):
                j += 2
                continue
            return j + 1
        j += 1
    return n


def _blank(comment):
    breaks = comment.count('\n')
    return '\n' * breaks if breaks else ' '


def strip_comments(text, strings=True, asn=False):
    """The source without its comments; string literals kept as they are (strings) or left
    as empty literals ""; asn reads ASN.1's "--" comments instead of TTCN-3's "//"."""
    out, i, n = [], 0, len(text)
    line_comment = '--' if asn else '//'
    while i < n:
        c = text[i]
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(_blank(text[i:j]))
            i = j
        elif text.startswith(line_comment, i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            if asn:
                k = text.find('--', i + 2, j)
                j = j if k < 0 else k + 2
            out.append(' ')
            i = j
        elif c == _QUOTE:
            j = _string_end(text, i, asn)
            out.append(text[i:j] if strings else '""')
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def closing(text, i):
    """The index of the bracket that closes the one at i ('(', '{' or '['), brackets inside
    string literals not counted; -1 where it does not close."""
    opening = text[i]
    close = {'(': ')', '{': '}', '[': ']'}[opening]
    depth, j, n = 0, i, len(text)
    while j < n:
        c = text[j]
        if c == _QUOTE:
            j = _string_end(text, j)
            continue
        if c == opening:
            depth += 1
        elif c == close:
            depth -= 1
            if depth == 0:
                return j
        j += 1
    return -1


def const_body(text, name):
    """The braces of the value assigned to name ("name := { ... }") in a source without
    comments, braces inside string literals not counted; None where there is none or it
    does not end."""
    m = re.search(r'\b%s\s*:=\s*\{' % re.escape(name), text)
    if not m:
        return None
    j = closing(text, m.end() - 1)
    return None if j < 0 else text[m.end() - 1:j + 1]



class Comment(str):
    """A block comment between the items of a value list, its text without "/*" and "*/"."""


def _blanked(text):
    """The source with each comment's characters blank (its line breaks kept), so that an
    offset into it is the same place of the source."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith('/*', i) or text.startswith('//', i):
            j = text.find('*/', i + 2) + 2 if text.startswith('/*', i) else text.find('\n', i)
            j = n if j < 2 or j < 0 else j
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif text[i] == _QUOTE:
            j = _string_end(text, i)
            out.append(text[i:j])
            i = j
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def _skip_blank(text, i, comments=None):
    """The index of the next token at or after i, past blanks and comments; the block
    comments passed go to comments where it is a list."""
    n = len(text)
    while i < n:
        if text[i].isspace():
            i += 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            if comments is not None:
                comments.append(Comment(text[i + 2:j - 2].strip()))
            i = j
        else:
            break
    return i


_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', '\\': '\\', "'": "'", '?': '?'}


def _unescaped(body):
    """A charstring literal's characters: "" a quote, a backslash escape its character."""
    return re.sub(r'""|\\(.)', lambda m: '"' if m.group(0) == '""' else _ESCAPES.get(m.group(1), m.group(0)),
                  body)


_WORD = re.compile(r'[\w.\-]+')


def _expression(text, i, consts):
    """The value that starts at i: a list for "{ ... }" (its items, and the block comments
    between them as Comment), a string for literals and charstring constants joined by "&"
    (a constant alone stands for its value too), any other word as it stands; and the index
    just past it."""
    i = _skip_blank(text, i)
    if text.startswith('{', i):
        items, i = [], i + 1
        while True:
            i = _skip_blank(text, i, items)
            if text.startswith('}', i):
                return items, i + 1
            if text.startswith(',', i):
                i += 1
                continue
            if i >= len(text):
                raise ValueError('a value list that does not end')
            v, i = _expression(text, i, consts)
            items.append(v)
    parts = []
    while True:
        i = _skip_blank(text, i)
        if text.startswith(_QUOTE, i):
            j = _string_end(text, i)
            parts.append(_unescaped(text[i + 1:j - 1]))
            i = j
        else:
            m = _WORD.match(text, i)
            if not m:
                raise ValueError('no value at %r' % text[i:i + 40])
            parts.append(consts.get(m.group(0), m.group(0)))
            i = m.end()
        k = _skip_blank(text, i)
        if not text.startswith('&', k):
            return (parts[0] if len(parts) == 1 else ''.join(parts)), i
        i = k + 1


def charstring_consts(text):
    """{name: value} of the source's "const charstring c_x := ...;" whose value is literals
    (and constants before them) joined by "&"."""
    out, blank = {}, _blanked(text)
    for m in re.finditer(r'\bconst\s+charstring\s+(\w+)\s*:=', blank):
        try:
            v, j = _expression(text, m.end(), out)
        except ValueError:
            continue
        if isinstance(v, str) and text[_skip_blank(text, j):].startswith(';'):
            out[m.group(1)] = v
    return out


def const_value(text, name):
    """The value assigned to name ("name := { ... }") in a source with its comments, read as
    _expression does: nested lists of strings and words, with the block comments between
    list items as Comment; the source's charstring constants stand for their values.  None
    where nothing is assigned to name."""
    m = re.search(r'\b%s\s*:=' % re.escape(name), _blanked(text))
    if not m:
        return None
    return _expression(text, m.end(), charstring_consts(text))[0]
