"""Which test cases can raise each deviation: a static walk of the suite's TTCN-3 sources.

A check names its deviation whole, as a string literal, in its own body or in the call (or the
table row) that hands it the name (handler/MSC_Deviations.ttcn, c_deviations).  So a test case
can raise a deviation when the definitions it reaches, through every name its body uses and
every name theirs use (functions, altsteps, templates, constants; a behaviour handed on by
refers() is a name too), include one whose text holds the name as a literal.  A name is looked
up in the module that uses it and then in the modules it imports, as the compiler does.  The
walk over-approximates, as any static one does: a dispatch that takes every message type of an
interface (f_dtap_received, the default altsteps) reaches the judges of every type, so the checks
of every receive show as raised by every test case that starts a handler.  c_deviations itself,
the table of all names, raises none.

    Sources(root)           its definitions {(module, name): text}, imports, test cases
    raised(src, names)      {name: [(module, definition)]} where each name is written
    test_cases(src, names)  {name: ["Module.TC_x", ...]} in the test modules' order
"""
import os
import re

from . import reader

TEST_MODULES = ('MSC_Tests', 'MSC_Tests_Iu', 'MSC_Tests_ASCI')
# A definition at the top level of a module, at the start of its line.
_DEF = re.compile(r'^(?:private\s+|public\s+|friend\s+)?'
                  r'(?:function|altstep|testcase|template(?:\s*\([^)]*\))?\s+[\w.]+|const\s+[\w.]+(?:\s+[\w.]+)?)'
                  r'\s+(\w+)', re.M)
_STOP = re.compile(r'^(?:control\s*\{|type\s|group\s|modulepar\b)', re.M)
_WORD = re.compile(r'\b[A-Za-z_]\w*\b')
_STRING = re.compile(r'"((?:[^"]|"")*)"')
_TABLE = ('MSC_Deviations', 'c_deviations')


class Sources:
    """The suite's definitions, the imports of each module, and the test cases."""

    def __init__(self, root):
        self.defs, self.imports, self.tests = {}, {}, []
        for _, path in reader.sources(root):
            if not path.endswith('.ttcn'):
                continue
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                text = reader.strip_comments(f.read())
            m = re.search(r'^\s*module\s+(\w+)', text, re.M)
            if not m:
                continue
            mod = m.group(1)
            self.imports[mod] = [mod] + sorted(set(re.findall(r'\bimport\s+from\s+(\w+)', text)) - {mod})
            marks = sorted([(d.start(), d.group(1)) for d in _DEF.finditer(text)] +
                           [(s.start(), None) for s in _STOP.finditer(text)])
            for i, (pos, name) in enumerate(marks):
                if name is None:
                    continue
                end = marks[i + 1][0] if i + 1 < len(marks) else len(text)
                key = (mod, name)
                self.defs[key] = self.defs.get(key, '') + text[pos:end]
                if mod in TEST_MODULES and text.startswith('testcase', pos):
                    self.tests.append(key)
        self.by_module = {}
        for mod, name in self.defs:
            self.by_module.setdefault(mod, set()).add(name)
        order = {m: i for i, m in enumerate(TEST_MODULES)}
        self.tests.sort(key=lambda t: order[t[0]])

    def uses(self, key):
        """The definitions key's text names, each resolved in its module or an import."""
        mod, name = key
        out = set()
        scope = self.imports.get(mod, [mod])
        for word in set(_WORD.findall(self.defs[key])):
            if word == name:
                continue
            for m in scope:
                if word in self.by_module.get(m, ()):
                    out.add((m, word))
                    break
        return out


def _raises(src, names):
    """{definition: {names its text writes whole}}."""
    out = {}
    for key, text in src.defs.items():
        if key == _TABLE:
            continue
        got = {s for s in _STRING.findall(text) if s in names}
        if got:
            out[key] = got
    return out


def raised(src, names):
    """{name: [(module, definition)]} of the definitions that write each name whole."""
    out = {n: [] for n in names}
    for key, got in sorted(_raises(src, set(names)).items()):
        for n in got:
            out[n].append(key)
    return out


def test_cases(src, names):
    """{name: ["Module.TC_x"]} of the test cases whose walk reaches a definition writing it."""
    raises = _raises(src, set(names))
    edges = {}
    out = {n: [] for n in names}
    for tc in src.tests:
        seen, todo, got = {tc}, [tc], set()
        while todo:
            key = todo.pop()
            got |= raises.get(key, set())
            if key not in edges:
                edges[key] = src.uses(key)
            for nxt in edges[key]:
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        for n in got:
            out[n].append('%s.%s' % tc)
    return out
