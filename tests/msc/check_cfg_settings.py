#!/usr/bin/env python3
"""The shipped configurations against the settings their test cases read.

Every setting of the suite is a module parameter of handler/MSC_Settings.ttcn.  A test module's
test cases read a setting directly or through the functions and altsteps they call (the
behaviour modules, MSC_Common); a user who copies the module's shipped configuration must
find each of them there (but those of LEFT_TO_DEFAULT), and nothing that none of them reads.  This check follows the
calls of each module's test cases and control part through the definitions of handler/*.ttcn
and msc/*.ttcn (by name: a name defined in two modules stands for both, which can only add settings),
and compares the module parameters of MSC_Settings that they reach with the lines
`MSC_Settings.mp_x := ...` of the configuration.

A shipped configuration writes each value the shipped MSC is run with, and the module that
declares the parameter (MSC_Settings, or the library that keeps its own) writes the same value as
its default: each `Module.mp_x := value` of the configuration, its [DEFINE] macros put in, must
be that default (but those of SHIPPED_OTHERWISE), or the configuration and the modules tell a
user two values of one setting.

    check_cfg_settings.py SOURCE_DIR [MODULE=CFG ...]

Without pairs it checks MSC_Tests, MSC_Tests_Iu and MSC_Tests_ASCI against their .cfg in
msc/.  Prints each difference and exits 1 when there is one."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from suiterun import reader  # noqa: E402

# A definition at the top level of a module, at the start of its line.
_DEF = re.compile(r'^(?:private\s+|public\s+|friend\s+)?'
                  r'(?:function|altstep|testcase|template(?:\s*\([^)]*\))?\s+[\w.]+|const\s+[\w.]+(?:\s+[\w.]+)?)'
                  r'\s+(\w+)', re.M)
_CONTROL = re.compile(r'^control\s*\{', re.M)
_WORD = re.compile(r'\b[A-Za-z_]\w*\b')
_CFG_SETTING = re.compile(r'^\s*MSC_Settings\.(mp_\w+)\s*:=', re.M)

# What a shipped configuration leaves at the module's default on purpose, and why.
LEFT_TO_DEFAULT = {
    'mp_accepted_deviations': "run.sh joins the user's --accept entries to the configuration's list; "
                              "the shipped MSC is accepted nothing",
    'mp_msc_baseline': "the commands f_init puts back, the module's own list; a user changes it only "
                       "where the MSC words one of them otherwise",
}


# What a shipped configuration sets otherwise than its module's default on purpose, and why.
SHIPPED_OTHERWISE = {
    'mp_bssap_cfg': "the shipped MSC's RANs; the module knows none of a user's MSC",
}


def module_parameters(text):
    """The names declared in the modulepar blocks of a module."""
    names = set()
    for block in re.finditer(r'\bmodulepar\s*\{(.*?)\n\}', text, re.S):
        for decl in re.finditer(r'(\w+)\s*(?::=[^;]*)?;', block.group(1), re.S):
            if decl.group(1).startswith('mp_'):
                names.add(decl.group(1))
    return names


def definitions(text):
    """Each top-level definition's name with its text, up to the next definition; the
    control part under the name 'control'."""
    starts = [(m.start(), m.group(1)) for m in _DEF.finditer(text)]
    starts += [(m.start(), 'control') for m in _CONTROL.finditer(text)]
    starts.sort()
    defs = []
    for i, (pos, name) in enumerate(starts):
        end = starts[i + 1][0] if i + 1 < len(starts) else len(text)
        defs.append((name, text[pos:end]))
    return defs


def testcases(text):
    return re.findall(r'^testcase\s+(\w+)', text, re.M)


def settings_read(src, module):
    """The module parameters of MSC_Settings that the test cases and the control part of
    module reach."""
    bodies = {}
    texts = {}
    for folder in (os.path.join(src, 'handler'), os.path.join(src, 'msc')):
        for name in sorted(os.listdir(folder)):
            if name.endswith('.ttcn'):
                with open(os.path.join(folder, name)) as f:
                    texts[name[:-5]] = reader.strip_comments(f.read(), strings=False)
    params = module_parameters(texts['MSC_Settings'])
    for mod, text in texts.items():
        for name, body in definitions(text):
            key = name if name != 'control' else mod + '.control'
            bodies.setdefault(key, []).append(body)
    start = testcases(texts[module]) + [module + '.control']
    return {word for body in reached(bodies, start) for word in _WORD.findall(body) if word in params}


def reached(bodies, start):
    """The bodies of the definitions that the names start reach, each once: their own, then
    those of every name a body reached uses."""
    todo, seen = list(start), set()
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for body in bodies.get(name, []):
            yield body
            for word in _WORD.findall(body):
                if word in bodies and word not in seen:
                    todo.append(word)


def settings_named(cfg):
    with open(cfg) as f:
        text = re.sub(r'#[^\n]*', '', f.read())
    return set(_CFG_SETTING.findall(text))


_CFG_COMMENT = re.compile(r'"(?:[^"\\]|\\.)*"|(?:#|//)[^\n]*')
_BLANK_OUTSIDE_STRINGS = re.compile(r'"(?:[^"\\]|\\.)*"|\s+')


def _squeezed(value):
    """A value without the blanks outside its string literals, so that the layouts of a
    configuration and of a module compare alike."""
    return _BLANK_OUTSIDE_STRINGS.sub(lambda m: m.group(0) if m.group(0).startswith('"') else '', value)


def declared_defaults(src):
    """{(module, name): (path, default)} of every module parameter of the suite's modules that
    has a default."""
    out = {}
    for _, path in reader.sources(src):
        with open(os.path.join(src, path)) as f:
            text = f.read()
        if 'modulepar' in text:
            module, items = reader.module_parameters(text)
            out.update(((module, p[0]), (path, p[2])) for kind, p in items if kind == 'parameter' and p[2])
    return out


def cfg_values(cfg):
    """(line, "Module.name", value) of each module parameter the configuration sets, its comments
    out and its [DEFINE] macros ($NAME, ${NAME}) put in."""
    with open(cfg) as f:
        raw = f.read()
    text = _CFG_COMMENT.sub(lambda m: m.group(0) if m.group(0).startswith('"') else '', raw)
    macros = dict(re.findall(r'^\s*(\w+)\s*:=\s*(.*?)\s*$', reader.cfg_section(text, 'DEFINE'), re.M))
    out = []
    for name, value in reader.cfg_settings(text).items():
        value = re.sub(r'\$\{?(\w+)\}?', lambda m: macros.get(m.group(1), m.group(0)), value)
        line = next((i for i, l in enumerate(raw.split('\n'), 1)
                     if re.match(r'^\s*%s\s*:=' % re.escape(name), l)), 0)
        out.append((line, name, value))
    return out


def default_problems(src, cfg):
    """Each value of the configuration that is not its module's default, with both places, and
    how many it compared."""
    defaults = declared_defaults(src)
    out, compared = [], 0
    for line, name, value in cfg_values(cfg):
        module, _, param = name.rpartition('.')
        found = [d for (m, p), d in defaults.items() if p == param and module in (m, '*')]
        if param in SHIPPED_OTHERWISE or not found:
            continue
        path, default = found[0]
        compared += 1
        if _squeezed(value) != _squeezed(default):
            out.append('%s:%d: %s := %s, but %s declares it := %s: the shipped configuration keeps the '
                       "module's default (change both), or SHIPPED_OTHERWISE of tests/msc/check_cfg_settings.py "
                       'says why it differs' % (os.path.relpath(cfg, src), line, name, ' '.join(value.split())[:120],
                                                path, ' '.join(default.split())[:120]))
    return out, compared


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    pairs = [a.split('=', 1) for a in argv[2:]] or \
        [(m, os.path.join(src, 'msc', m + '.cfg')) for m in ('MSC_Tests', 'MSC_Tests_Iu', 'MSC_Tests_ASCI')]
    bad = 0
    for module, cfg in pairs:
        read = settings_read(src, module)
        named = settings_named(cfg)
        if not read:
            print('%s: no setting found read by its test cases: the definitions were not understood' % module)
            bad += 1
            continue
        for name in sorted(read - named - set(LEFT_TO_DEFAULT)):
            print('%s: %s is read by the test cases of %s, not set there' % (os.path.basename(cfg), name, module))
            bad += 1
        for name in sorted(named - read):
            print('%s: %s is set there, read by no test case of %s' % (os.path.basename(cfg), name, module))
            bad += 1
        differ, compared = default_problems(src, cfg)
        for line in differ:
            print(line)
        bad += len(differ)
        print('%s: %d settings read by %s, %d set, %d left to the default on purpose; %d values compared '
              'with their modules\' defaults' % (os.path.basename(cfg), len(read), module, len(named),
                                                 len(read & set(LEFT_TO_DEFAULT)), compared))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
