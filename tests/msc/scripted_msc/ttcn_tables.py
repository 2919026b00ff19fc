"""The rows of a table of the suite's test cases, read from its TTCN-3 source, for the
scenarios whose reasons count them ("12 deviations: ..." where the fault breaks twelve rows): a
reason computes its count from the table it counts, so that a new row changes no reason by hand.
The scripted MSC reads the lists the checks judge by in the same way (the MM causes of
handler/MSC_Causes.ttcn, dtap.py), so that the two cannot tell a cause apart differently.

A table is a constant `const <type> <name> := { {...}, {...} };` whose rows are value lists;
rows() gives each row as the list of its fields' source text, a charstring literal without its
quotes; integers() the values of a constant list of integers, `{ 20, 21, 23 }`.  The tree is the one this file lies in, or $DEZUD_SOURCE_ROOT (the self-test's copy)."""
import os
import re

ROOT = os.environ.get('DEZUD_SOURCE_ROOT') or os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
# The modules read, each a file the reasons depend on (fault_reasons.py makes CMake configure the
# runs again when one changes).
READ = set()


def _split(text):
    """text's parts at its commas outside braces, parentheses and strings, each stripped."""
    out, depth, cur, i = [], 0, '', 0
    while i < len(text):
        ch = text[i]
        if ch == '"':
            j = i + 1
            while j < len(text) and not (text[j] == '"' and text[j + 1:j + 2] != '"'):
                j += 2 if text[j:j + 2] == '""' else 1
            cur += text[i:j + 1]
            i = j + 1
            continue
        if ch in '{(':
            depth += 1
        elif ch in '})':
            depth -= 1
        if ch == ',' and depth == 0:
            out.append(cur.strip())
            cur = ''
        else:
            cur += ch
        i += 1
    if cur.strip():
        out.append(cur.strip())
    return out


def _field(text):
    m = re.fullmatch(r'"((?:[^"]|"")*)"', text)
    return m.group(1).replace('""', '"') if m else text


def _without_comments(src):
    src = re.sub(r'/\*.*?\*/', ' ', src, flags=re.S)
    return re.sub(r'//[^\n]*', ' ', src)


def _items(module, name):
    """The parts of the value list of the constant name of module, each's source text."""
    path = os.path.normpath(os.path.join(ROOT, module))
    READ.add(path)
    with open(path) as f:
        src = _without_comments(f.read())
    m = re.search(r'\bconst\s+\w+\s+%s\s*:=\s*\{' % re.escape(name), src)
    if not m:
        raise ValueError('%s: no table %s' % (module, name))
    depth, i = 1, m.end()
    while depth:
        if src[i] == '"':
            i = src.index('"', i + 1)
        elif src[i] == '{':
            depth += 1
        elif src[i] == '}':
            depth -= 1
        i += 1
    return _split(src[m.end():i - 1])


def integers(module, name):
    """The values of the constant name of module, a list of integers ("{ 20, 21, 23 }")."""
    out = []
    for item in _items(module, name):
        if not re.fullmatch(r'-?[0-9]+', item):
            raise ValueError('%s: a value of %s that is no integer: %s' % (module, name, item))
        out.append(int(item))
    return out


def rows(module, name):
    """The rows of the constant name of module (its path in the tree, 'msc/X.ttcn')."""
    out = []
    for row in _items(module, name):
        if not (row.startswith('{') and row.endswith('}')):
            raise ValueError('%s: a row of %s that is no value list: %s' % (module, name, row))
        out.append([_field(f) for f in _split(row[1:-1])])
    return out


def count(module, name, keep):
    """How many rows of the table keep (a function of a row's fields) takes."""
    return sum(1 for r in rows(module, name) if keep(r))
