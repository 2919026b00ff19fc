"""The suite's own TTCN-3 and ASN.1 sources read as text, for the tools that look into them
(the deviation table, the free fields, the settings a configuration must name, the imports
of the layering check, the test cases of a control part).

One reader, so that every tool sees the same source: a comment is what the compiler takes
for one, and nothing inside a string literal starts or ends one.  A TTCN-3 charstring
doubles a quote inside it (two quotes stand for one); a backslash in it is an ordinary
character, so a literal that ends in a backslash ends where a backslash-escaping reader
would not.  ASN.1 comments run from "--" to the next "--" or the end of the line, and
"/* */" as in TTCN-3.

A comment leaves the line breaks it spanned (a single blank where it spanned none), so that
a line of the stripped text is the same line of the file and patterns anchored at a line's
start still hold."""
import re

_QUOTE = '"'


def _string_end(text, i):
    """The index just past the literal that starts with the quote at i (the end of the text
    where it does not end)."""
    n = len(text)
    j = i + 1
    while j < n:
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


# A comment or a string literal, whichever starts first: "/* */" (to the end of the text where
# it does not close), a line comment, a literal with its doubled quotes (to the end of the text
# where it does not end).  An ASN.1 line comment ends at the next "--" of its line.
_TTCN = re.compile(r'/\*.*?(?:\*/|\Z)|//[^\n]*|"(?:[^"]|"")*(?:"|\Z)', re.S)
_ASN = re.compile(r'/\*.*?(?:\*/|\Z)|--[^\n]*?(?:--|(?=\n)|\Z)|"(?:[^"]|"")*(?:"|\Z)', re.S)


def strip_comments(text, strings=True, asn=False):
    """The source without its comments; string literals kept as they are (strings) or left
    as empty literals ""; asn reads ASN.1's "--" comments instead of TTCN-3's "//"."""
    def blank(m):
        found = m.group(0)
        if found[0] == _QUOTE:
            return found if strings else '""'
        return _blank(found) if found[1] == '*' else ' '
    return (_ASN if asn else _TTCN).sub(blank, text)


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
    depth, i, n = 0, m.end() - 1, len(text)
    j = i
    while j < n:
        c = text[j]
        if c == _QUOTE:
            j = _string_end(text, j)
            continue
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                return text[i:j + 1]
        j += 1
    return None
