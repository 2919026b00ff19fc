#!/usr/bin/env python3
"""The reasons of the scenarios' fault runs, for CMake and for the CTest that keeps the fault
runs and the scenarios alike.

    fault_reasons.py --cmake FILE
    fault_reasons.py --check FILE

--cmake writes FILE, which tests/msc/CMakeLists.txt includes: a global property per reason of
every scenario (scenarios.py, its field reasons), DEZUD_FAULT_REASON_<scenario>__<key> with key
"TC_name" or "TC_name/variant", its value the regular expression as the scenario gives it; a
";" that would cut the CMake list it travels in written as the regular expression "\\x3b".
FILE is rewritten only where it changes.

--check reads FILE, the "scenario key" of every reason a fault run took as CMake made the
runs (a row in the old form "scenario|TC_name|reason" or a key the scenario lacks already
stopped the configuration, saying what to write), and fails naming each reason no run takes."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import scenarios  # noqa: E402

PREFIX = 'DEZUD_FAULT_REASON_'


def _list_safe(regex):
    """regex with each ";" that would cut a CMake list (one outside square brackets, which
    CMake's lists leave whole) written "\\x3b", which the regular expression reads alike."""
    out, depth = [], 0
    for i, c in enumerate(regex):
        if c == '[':
            depth += 1
        elif c == ']' and depth:
            depth -= 1
        elif c == ';' and not depth:
            c = '\\x3b'
            if out and out[-1] == '\\' and not regex[:i].endswith('\\\\'):
                out.pop()
        out.append(c)
    return ''.join(out)


def cmake_text():
    out = ['# Written by tests/msc/scripted_msc/fault_reasons.py from the scenarios: do not edit.']
    for s in scenarios.SCENARIOS:
        for key, regex in s.reasons.items():
            value = _list_safe(regex)
            fence = '=' * next(n for n in range(1, 10) if (']%s]' % ('=' * n)) not in value)
            out.append('set_property(GLOBAL PROPERTY %s%s__%s [%s[%s]%s])' % (PREFIX, s.name, key, fence, value,
                                                                           fence))
    return '\n'.join(out) + '\n'


def write_cmake(path):
    text = cmake_text()
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w') as f:
        f.write(text)


def check(taken_file):
    """Fails naming each reason of a scenario that no fault run took (taken_file: the
    "scenario key" lines CMake wrote for the runs it made)."""
    with open(taken_file) as f:
        taken = {tuple(line.split()) for line in f if line.strip()}
    problems = ['scenario %s: no fault run takes its reason for %s; a run of tests/msc/**/CMakeLists.txt '
                'takes it by the row "%s|%s" or by dezud_fault_expect, or it goes' % (s.name, key, s.name, key)
                for s in scenarios.SCENARIOS for key in s.reasons if (s.name, key) not in taken]
    if problems:
        print('\n'.join(problems))
        return 1
    print('fault runs: %d reasons of %d scenarios, each taken by a run'
          % (sum(len(s.reasons) for s in scenarios.SCENARIOS), len(scenarios.SCENARIOS)))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == '--cmake':
        write_cmake(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == '--check':
        return check(argv[2])
    sys.exit(__doc__)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
