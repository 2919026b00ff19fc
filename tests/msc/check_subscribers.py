#!/usr/bin/env python3
"""The subscribers the test cases start their handlers with, against the scripted MSC's scenarios.

A handler's subscriber is an index (its IMSI is f_gen_imsi of it), and the scripted MSC knows
which test case it plays by that IMSI: tests/msc/scripted_msc/scenarios*.py give each scenario
its test case and its index, "a test case uses its own index".  This check reads msc/*.ttcn:

- a subscriber argument is the argument of a function's integer parameter named idx,
  subscr_idx (subscr, subscr_before, subscr_after) or first_idx (f_start_handler,
  f_init_pars, f_sgs_testcase, ...), or that parameter's default where a call leaves it out;
- a test case's subscribers are those its body and the functions it calls give (followed by
  name through msc/*.ttcn, as check_cfg_settings.py does), each argument evaluated: literals
  and integer constants (those of msc/MSC_Subscribers.ttcn, or a module's own) joined by "+"
  and "-", the integer parameters the calls bound, and a loop's variable bound to every value
  of its loop ("for (var integer i := 0; i < 16 ...)", "i < lengthof(c_rows)"), so that a
  table or loop of subscribers (first_idx + i, 210 + i) stands for each of its rows;

and reports
- a scenario whose test case does not start its index;
- an index that two test cases of one test module start, given otherwise than by one named constant whose
  comment names each test case that shares it, or "every test case of" its module (a shared
  subscriber is shared on purpose, and says by whom and why); a row of a table or loop is
  never shared;
- a constant of MSC_Subscribers that no test case starts, or whose comment names a test case
  that does not start it.

    check_subscribers.py SOURCE_DIR [--list] [--free [FROM[:COUNT]]] [--unname CONST]
                         [--scenario NAME,TEST_CASE,INDEX] [--start TEST_CASE,INDEX]

--list prints, module by module, every index taken with its test cases (a table's or loop's
rows as one range, "3000-3013"); --free prints the first index, at FROM or after it (1 by
default), from which COUNT indexes in a row (1 by default) are free in every test module and
no scenario's.  --unname reads a constant's uses as the bare index they stand for,
--scenario adds a scenario and --start a test case of MSC_Tests that starts INDEX, so that
the check can be seen failing on each.  Exits 1 when anything is reported."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
sys.path.insert(0, HERE)
from suiterun import reader  # noqa: E402
import check_cfg_settings as cfg  # noqa: E402

SUBSCR_PARAMS = ('idx', 'subscr_idx', 'first_idx', 'subscr_before', 'subscr_after', 'subscr')
TEST_MODULES = ('MSC_Tests', 'MSC_Tests_Iu', 'MSC_Tests_ASCI')
_PARAMS = re.compile(r'^(?:private\s+)?(?:function|altstep)\s+(\w+)\s*\(', re.M)
_CONST = re.compile(r'^const\s+integer\s+(c_\w+)\s*:=\s*(\d+)\s*;', re.M)


def _closing(text, i):
    """The index of the ')' that closes the '(' at i (strings are empty in the text)."""
    j = reader.closing(text, i)
    return len(text) if j < 0 else j


def split_args(args):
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


_FOR = re.compile(r'\bfor\s*\(\s*var\s+integer\s+(\w+)\s*:=\s*([^;]+);\s*\1\s*<\s*([^;]+);')
_CALL = re.compile(r'\b(\w+)\s*\(')


def signatures(texts):
    """{function: [(name, default text or None)]} of the integer parameters, by position (a
    parameter of another type is (None, None)), of the functions, altsteps and test cases."""
    out = {}
    for text in texts.values():
        for m in _PARAMS.finditer(text):
            op = m.end() - 1
            params = []
            for p in split_args(text[op + 1:_closing(text, op)]):
                d = re.match(r'(?:in\s+)?integer\s+(\w+)\s*(?::=\s*(.+))?$', p, re.S)
                params.append((d.group(1), d.group(2).strip() if d.group(2) else None) if d else (None, None))
            out[m.group(1)] = params
    return out


def list_lengths(raw):
    """{constant: rows} of the list constants of msc/*.ttcn and handler/*.ttcn (a handler's table
    that a test case walks: c_msg_type_rows), for "i < lengthof(c_rows)"."""
    out = {}
    for text in raw.values():
        for m in re.finditer(r'^const\s+\w+\s+(c_\w+)\s*:=\s*\{', text, re.M):
            try:
                value = reader.const_value(text, m.group(1))
            except ValueError:
                # a value the reader does not evaluate (a bitstring): its rows counted by their
                # braces, each a record of its own
                rows = _rows_by_braces(reader.strip_comments(text[m.end() - 1:], strings=False))
                if rows is not None:
                    out[m.group(1)] = rows
                continue
            if isinstance(value, list):
                out[m.group(1)] = sum(1 for v in value if not isinstance(v, reader.Comment))
    return out


def _rows_by_braces(text):
    """The number of "{...}" rows at the top of the list that text opens with, None where an
    element of it is no braced record."""
    end = reader.closing(text, 0)
    if end < 0:
        return None
    parts = split_args(text[1:end])
    if not all(p.startswith('{') and p.endswith('}') for p in parts):
        return None
    return len(parts)


class Values:
    """How an argument evaluates: the indexes it may stand for in the test case, the constant
    it names alone (None otherwise), whether it is a row of a table or loop."""

    def __init__(self, values, const=None, table=False):
        self.values, self.const, self.table = values, const, table


def evaluate(expr, env, consts, lengths):
    """The integers (a set) an expression of literals, integer constants, lengthof of a list
    constant and the names env binds, joined by "+", "-" and "*" (a table's place among tables
    of one length: c_first + c_row * lengthof(c_rows)), may stand for; None where a term is none
    of these."""
    total = {0}
    for sign, term in re.findall(r'([+-]?)\s*([^+\-]+)', expr.strip()):
        vals = {1}
        for factor in term.split('*'):
            f = _factor(factor.strip(), env, consts, lengths)
            if f is None:
                return None
            vals = {a * b for a in vals for b in f}
        total = {a + (-b if sign == '-' else b) for a in total for b in vals}
    return total


def _factor(term, env, consts, lengths):
    """The integers one factor of a term stands for (evaluate), None where it is none of them."""
    m = re.match(r'lengthof\s*\(\s*(c_\w+)\s*\)$', term)
    if re.match(r'\d+$', term):
        return {int(term)}
    if m and m.group(1) in lengths:
        return {lengths[m.group(1)]}
    if term in env and env[term] is not None:
        return env[term]
    if term in consts:
        return {consts[term][0]}
    return None


def subscriber_starts(tc, bodies, sigs, consts, lengths):
    """[Values] of the subscriber arguments that test case tc's body and the definitions it
    reaches give: each call's arguments are bound to the callee's integer parameters (their
    defaults where it leaves them out), a loop variable to the values of its loop, and a
    subscriber argument (of a parameter named idx, subscr_idx or first_idx) evaluated so, its
    every value a subscriber the test case starts."""
    out, seen = [], set()
    todo = [(tc, ())]
    while todo:
        name, bound = todo.pop()
        if (name, bound) in seen:
            continue
        seen.add((name, bound))
        for body in bodies.get(name, []):
            env = dict(bound)
            for var, lo, hi in _FOR.findall(body):
                a, b = evaluate(lo, env, consts, lengths), evaluate(hi, env, consts, lengths)
                env[var] = {v for x in a for y in b for v in range(x, y)} if a and b else None
            for m in _CALL.finditer(body):
                callee = m.group(1)
                if callee not in sigs:
                    continue
                op = m.end() - 1
                args = split_args(body[op + 1:_closing(body, op)])
                inner = []
                for pos, (param, default) in enumerate(sigs[callee]):
                    if param is None:
                        continue
                    named = [a.split(':=', 1)[1].strip() for a in args if re.match(r'%s\s*:=' % param, a)]
                    if named:
                        arg = named[0]
                    elif pos < len(args) and ':=' not in args[pos] and args[pos] != '-':
                        arg = args[pos]
                    else:
                        arg = default
                    if arg is None:
                        continue
                    vals = evaluate(arg, env, consts, lengths)
                    if vals is None:
                        continue
                    inner.append((param, frozenset(vals)))
                    # a subscriber parameter handed on as it came: its caller's argument counted
                    # (the first of a table: its rows are the starts, counted where they are made)
                    if param in SUBSCR_PARAMS and param != 'first_idx' and \
                            not (arg in bound_names(bound) and arg in SUBSCR_PARAMS):
                        const = arg if re.match(r'c_\w+$', arg) and arg in consts and arg not in UNNAMED else None
                        looped = len(vals) > 1 or any(w in env and w not in bound_names(bound)
                                                      for w in re.findall(r'\w+', arg))
                        out.append(Values(vals, const, looped))
                todo.append((callee, tuple(sorted(inner))))
            for word in cfg._WORD.findall(body):
                if word in bodies and word not in sigs and (word, ()) not in seen:
                    todo.append((word, ()))
                elif word in sigs and not re.search(r'\b%s\s*\(' % word, body):
                    todo.append((word, ()))  # a function reference (refers), started elsewhere
    return out


def bound_names(bound):
    return {name for name, _ in bound}


def read_sources(src, folder='msc'):
    msc = os.path.join(src, folder)
    raw, texts = {}, {}
    for name in sorted(os.listdir(msc)):
        if name.endswith('.ttcn'):
            with open(os.path.join(msc, name)) as f:
                raw[name[:-5]] = f.read()
            texts[name[:-5]] = reader.strip_comments(raw[name[:-5]], strings=False)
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


UNNAMED = set()


def starts_by_testcase(texts, consts, lengths):
    """{test case: [Values]} of the test modules' test cases."""
    sigs = signatures(texts)
    bodies = {}
    for mod, text in texts.items():
        for name, body in cfg.definitions(text):
            bodies.setdefault(name, []).append(body)
    return {tc: subscriber_starts(tc, bodies, sigs, consts, lengths)
            for mod in TEST_MODULES for tc in cfg.testcases(texts.get(mod, ''))}


EXTRA_SCENARIOS = []
EXTRA_STARTS = {}


def scenarios(src):
    sys.path.insert(0, os.path.join(src, 'tests', 'msc', 'scripted_msc'))
    import scenarios as sc
    return [s for s in sc.SCENARIOS if s.index is not None] + EXTRA_SCENARIOS


def _extra_scenario(name, test_case, index):
    from collections import namedtuple
    return namedtuple('Scenario', 'name test_case index')(name, test_case, index)


def _ranges(values):
    """"3000-3013" or "7" of a set of indexes, runs joined by ", "."""
    out, run = [], []
    for v in sorted(values):
        if run and v == run[-1] + 1:
            run.append(v)
            continue
        if run:
            out.append(str(run[0]) if len(run) == 1 else '%d-%d' % (run[0], run[-1]))
        run = [v]
    if run:
        out.append(str(run[0]) if len(run) == 1 else '%d-%d' % (run[0], run[-1]))
    return ', '.join(out)


def free_indexes(taken, start, count):
    """The first index at or after start from which count indexes in a row are taken by
    nothing (no test case of any test module, no scenario)."""
    i = start
    while any(i + k in taken for k in range(count)):
        i += 1
    return i


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    free = None
    for i, a in enumerate(argv):
        if a == '--unname':
            UNNAMED.add(argv[i + 1])
        elif a == '--scenario':
            name, tc, idx = argv[i + 1].split(',')
            EXTRA_SCENARIOS.append(_extra_scenario(name, tc, int(idx)))
        elif a == '--start':
            name, idx = argv[i + 1].split(',')
            EXTRA_STARTS[name] = [Values({int(idx)}, None, False)]
        elif a == '--free':
            arg = argv[i + 1] if i + 1 < len(argv) and re.match(r'\d+(:\d+)?$', argv[i + 1]) else '1'
            start, _, count = arg.partition(':')
            free = (int(start), int(count or 1))
    raw, texts = read_sources(src)
    handler = read_sources(src, 'handler')[0]
    # the handler's constants a test case names its table's place by (c_cm_serv_emerg_call)
    consts = dict(constants(handler), **constants(raw))
    starts = starts_by_testcase(texts, consts, list_lengths(dict(handler, **raw)))
    module_of = {tc: mod for mod in TEST_MODULES for tc in cfg.testcases(texts.get(mod, ''))}
    starts.update(EXTRA_STARTS)
    module_of.update({tc: 'MSC_Tests' for tc in EXTRA_STARTS})
    if free is not None:
        taken = {v for got in starts.values() for s in got for v in s.values}
        taken |= {s.index for s in scenarios(src)}
        first = free_indexes(taken, *free)
        print(first if free[1] == 1 else '%d-%d' % (first, first + free[1] - 1))
        return 0
    # (module, index): {test case: constants}; the test modules run as executables of their
    # own, each against a scripted MSC of its own, so a subscriber is shared within one.  A
    # row of a table or loop stands under no constant: shared with another test case, it is
    # a collision.
    by_index = {}
    for tc, got in starts.items():
        for s in got:
            for idx in s.values:
                by_index.setdefault((module_of[tc], idx), {}).setdefault(tc, set()).add(
                    None if s.table else s.const)
    if '--list' in argv:
        for mod in TEST_MODULES:
            rows = {}
            for (m, idx), tcs in by_index.items():
                if m == mod:
                    rows.setdefault(tuple(sorted((tc, tuple(sorted(cs, key=str))) for tc, cs in tcs.items())),
                                    set()).add(idx)
            for key, idxs in sorted(rows.items(), key=lambda r: min(r[1])):
                print('%s %s:' % (mod, _ranges(idxs)),
                      ' '.join('%s%s' % (tc, ''.join(' (%s)' % c for c in cs if c)) for tc, cs in key))
    bad = []
    for s in scenarios(src):
        if s.test_case not in starts:
            continue
        got = {v for g in starts[s.test_case] for v in g.values}
        if s.index not in got:
            bad.append('scenario %s: %s starts %s, not the scenario\'s index %d' %
                       (s.name, s.test_case, _ranges(got) or 'no subscriber this check can read', s.index))
    for (mod, idx), tcs in sorted(by_index.items()):
        if len(tcs) < 2:
            continue
        names = {c for cs in tcs.values() for c in cs}
        if None in names or len(names) != 1:
            rows = [tc for tc in sorted(tcs) if any(s.table and idx in s.values for s in starts[tc])]
            bad.append('%s: index %d serves %s: give it as one constant of MSC_Subscribers, whose comment '
                       'says who shares it and why%s' % (mod, idx, ', '.join(sorted(tcs)),
                                                        '; a row of the table or loop of %s' % ', '.join(rows)
                                                        if rows else ''))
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
            if tc in starts and idx not in {v for s in starts[tc] for v in s.values}:
                bad.append('%s (%d): its comment names %s, which does not start it' % (const, idx, tc))
    for line in bad:
        print(line)
    shared = sum(1 for tcs in by_index.values() if len(tcs) > 1)
    tables = sum(1 for got in starts.values() if any(s.table for s in got))
    print('%d test cases (%d with a table or loop of subscribers), %d indexes (%d shared, %d named), '
          '%d scenarios with a subscriber compared: %d faults' %
          (len(starts), tables, len(by_index), shared, len(consts), len(scenarios(src)), len(bad)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
