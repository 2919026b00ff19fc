#!/usr/bin/env python3
"""The subscribers the test cases start their handlers with, against the scripted MSC's scenarios.

A handler's subscriber is an index (its IMSI is f_gen_imsi of it), and the scripted MSC knows
which test case it plays by that IMSI: tests/msc/scripted_msc/scenarios*.py give each scenario
its test case and its index, "a test case uses its own index".  This check reads msc/*.ttcn:

- a subscriber argument is the argument of a function's integer parameter named idx,
  subscr_idx or first_idx (f_start_handler, f_init_pars, f_sgs_testcase, ...), or that
  parameter's default where a call leaves it out; its value is a literal or a named integer
  constant (those of msc/MSC_Subscribers.ttcn, or a module's own); first_idx, or an index
  plus a row, is the first of a table of subscribers, one a row;
- a test case's subscribers are those its body and the functions it calls give (followed by
  name through msc/*.ttcn, as check_cfg_settings.py does);

and reports
- a scenario whose test case does not start its index;
- an index that two test cases of one test module start, given otherwise than by one named constant whose
  comment names each test case that shares it, or "every test case of" its module (a shared
  subscriber is shared on purpose, and says by whom and why);
- a constant of MSC_Subscribers that no test case starts, or whose comment names a test case
  that does not start it.

    check_subscribers.py SOURCE_DIR [--list] [--unname CONST] [--scenario NAME,TEST_CASE,INDEX]

--list prints every index with its test cases; --unname reads a constant's uses as the bare
index they stand for, and --scenario adds a scenario, so that the check can be seen failing
on both.  Exits 1 when anything is reported."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
sys.path.insert(0, HERE)
from suiterun import ttcn_source  # noqa: E402
import check_cfg_settings as cfg  # noqa: E402

SUBSCR_PARAMS = ('idx', 'subscr_idx', 'first_idx')
TEST_MODULES = ('MSC_Tests', 'MSC_Tests_Iu', 'MSC_Tests_ASCI')
_PARAMS = re.compile(r'^(?:private\s+)?(?:function|altstep)\s+(\w+)\s*\(', re.M)
_CONST = re.compile(r'^const\s+integer\s+(c_\w+)\s*:=\s*(\d+)\s*;', re.M)


def _closing(text, i):
    """The index of the ')' that closes the '(' at i (strings are empty in the text)."""
    j = ttcn_source.closing(text, i)
    return len(text) if j < 0 else j


def _split_args(args):
    """The top-level arguments of a call's text between its parentheses."""
    out, depth, cur = [], 0, ''
    for c in args:
        if c in '({[':
            depth += 1
        elif c in ')}]':
            depth -= 1
        if c == ',' and depth == 0:
            out.append(cur.strip())
            cur = ''
        else:
            cur += c
    if cur.strip():
        out.append(cur.strip())
    return out


def subscriber_params(texts):
    """{function: (position, name, default text or None)} of the functions with a subscriber
    parameter."""
    out = {}
    for text in texts.values():
        for m in _PARAMS.finditer(text):
            op = m.end() - 1
            params = _split_args(text[op + 1:_closing(text, op)])
            for pos, p in enumerate(params):
                d = re.match(r'(?:in\s+)?integer\s+(\w+)\s*(?::=\s*(.+))?$', p, re.S)
                if d and d.group(1) in SUBSCR_PARAMS:
                    out[m.group(1)] = (pos, d.group(1), d.group(2).strip() if d.group(2) else None)
    return out


def subscriber_args(body, params):
    """The subscriber arguments (their texts) of the calls in a definition's body."""
    out = []
    for m in re.finditer(r'\b(\w+)\s*\(', body):
        if m.group(1) not in params:
            continue
        pos, name, default = params[m.group(1)]
        op = m.end() - 1
        args = _split_args(body[op + 1:_closing(body, op)])
        named = [a for a in args if re.match(r'%s\s*:=' % name, a)]
        table = ' + row' if name == 'first_idx' else ''
        if named:
            out.append(named[0].split(':=', 1)[1].strip() + table)
        elif pos < len(args) and ':=' not in args[pos]:
            out.append(args[pos] + table)
        elif default is not None:
            out.append(default + table)
    return out


def read_sources(src):
    msc = os.path.join(src, 'msc')
    raw, texts = {}, {}
    for name in sorted(os.listdir(msc)):
        if name.endswith('.ttcn'):
            with open(os.path.join(msc, name)) as f:
                raw[name[:-5]] = f.read()
            texts[name[:-5]] = ttcn_source.strip_comments(raw[name[:-5]], strings=False)
    return raw, texts


def constants(raw):
    """{name: (index, comment, module)} of the integer constants of msc/*.ttcn, the comment
    above each (MSC_Subscribers' are the subscribers a test case names)."""
    out = {}
    for mod, text in raw.items():
        for m in _CONST.finditer(text):
            before = text[:m.start()].rstrip()
            comment = ''
            if before.endswith('*/'):
                comment = before[before.rfind('/*'):]
            out[m.group(1)] = (int(m.group(2)), ' '.join(comment.split()), mod)
    return out


# A table's subscribers: the first index and an offset of the row ("42300 + n", "first_idx + i").
TABLE_ROWS = 100


UNNAMED = set()


def index_value(arg, consts):
    """(index, constant or None, whether the argument is the first of a table's) of an
    argument ("5", "c_subscr_x", "c_subscr_x + i"), (None, None, False) for one it cannot read."""
    table = bool(re.search(r'\+', arg))
    m = re.match(r'(\d+)\s*(?:\+|$)', arg)
    if m:
        return int(m.group(1)), None, table
    m = re.match(r'(c_\w+)\s*(?:\+|$)', arg)
    if m and m.group(1) in consts:
        return consts[m.group(1)][0], (None if m.group(1) in UNNAMED else m.group(1)), table
    return None, None, False


def starts_by_testcase(texts, consts):
    """{test case: [(index, constant or None, table)]} of the test modules' test cases."""
    params = subscriber_params(texts)
    bodies = {}
    for mod, text in texts.items():
        for name, body in cfg.definitions(text):
            bodies.setdefault(name, []).append(body)
    out = {}
    for mod in TEST_MODULES:
        for tc in cfg.testcases(texts.get(mod, '')):
            got = []
            for body in cfg.reached(bodies, [tc]):
                for arg in subscriber_args(body, params):
                    v = index_value(arg, consts)
                    if v[0] is not None:
                        got.append(v)
            out[tc] = got
    return out


EXTRA_SCENARIOS = []


def scenarios(src):
    sys.path.insert(0, os.path.join(src, 'tests', 'msc', 'scripted_msc'))
    import scenarios as sc
    return [s for s in sc.SCENARIOS if s.index is not None] + EXTRA_SCENARIOS


def _extra_scenario(name, test_case, index):
    from collections import namedtuple
    return namedtuple('Scenario', 'name test_case index')(name, test_case, index)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    for i, a in enumerate(argv):
        if a == '--unname':
            UNNAMED.add(argv[i + 1])
        elif a == '--scenario':
            name, tc, idx = argv[i + 1].split(',')
            EXTRA_SCENARIOS.append(_extra_scenario(name, tc, int(idx)))
    raw, texts = read_sources(src)
    consts = constants(raw)
    starts = starts_by_testcase(texts, consts)
    module_of = {tc: mod for mod in TEST_MODULES for tc in cfg.testcases(texts.get(mod, ''))}
    # (module, index): {test case: constants}; the test modules run as executables of their
    # own, each against a scripted MSC of its own, so a subscriber is shared within one
    by_index = {}
    for tc, got in starts.items():
        for idx, const, table in got:
            if table:
                continue  # a row's own index, the first's plus the row
            by_index.setdefault((module_of[tc], idx), {}).setdefault(tc, set()).add(const)
    if '--list' in argv:
        for key in sorted(by_index):
            print('%s %d:' % key, ' '.join('%s%s' % (tc, ''.join(' (%s)' % c for c in sorted(cs, key=str) if c))
                                           for tc, cs in sorted(by_index[key].items())))
    bad = []
    for s in scenarios(src):
        if s.test_case not in starts:
            continue
        got = starts[s.test_case]
        if not any(i == s.index or (t and i <= s.index < i + TABLE_ROWS) for i, _, t in got):
            bad.append('scenario %s: %s starts %s, not the scenario\'s index %d' %
                       (s.name, s.test_case, ', '.join(str(i) for i in sorted({i for i, _, _ in got}))
                        or 'no subscriber this check can read', s.index))
    for (mod, idx), tcs in sorted(by_index.items()):
        if len(tcs) < 2:
            continue
        names = {c for cs in tcs.values() for c in cs}
        if None in names or len(names) != 1:
            bad.append('%s: index %d serves %s: give it as one constant of MSC_Subscribers, whose comment '
                       'says who shares it and why' % (mod, idx, ', '.join(sorted(tcs))))
            continue
        const = names.pop()
        comment = consts[const][1]
        missing = [tc for tc in sorted(tcs) if not re.search(r'\b%s\b' % tc, comment)
                   and not re.search(r'every test case of %s\b' % module_of[tc], comment)]
        if missing:
            bad.append('%s (%d): its comment does not name %s, which share it' % (const, idx, ', '.join(missing)))
    used = {c for tcs in by_index.values() for cs in tcs.values() for c in cs if c}
    for const, (idx, comment, mod) in sorted(consts.items()):
        if mod != 'MSC_Subscribers':
            continue
        if const not in used:
            bad.append('%s (%d): started by no test case' % (const, idx))
            continue
        for tc in re.findall(r'\bTC_\w+', comment):
            if tc in starts and idx not in {i for i, _, _ in starts[tc]}:
                bad.append('%s (%d): its comment names %s, which does not start it' % (const, idx, tc))
    for line in bad:
        print(line)
    shared = sum(1 for tcs in by_index.values() if len(tcs) > 1)
    print('%d test cases, %d indexes (%d shared, %d named), %d scenarios with a subscriber compared: %d faults' %
          (len(starts), len(by_index), shared, len(consts), len(scenarios(src)), len(bad)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
