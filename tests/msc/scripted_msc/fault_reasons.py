#!/usr/bin/env python3
"""The reasons of the scenarios' fault runs, for CMake and for the CTest that keeps the fault
runs and the scenarios alike.

    fault_reasons.py --cmake FILE
    fault_reasons.py --check FILE

--cmake writes FILE, which tests/msc/CMakeLists.txt includes: a global property per reason of
every scenario (scenarios.py, its field reasons), DEZUD_FAULT_REASON_<scenario>__<key> with key
"TC_name" or "TC_name/variant", its value the regular expression as the scenario gives it; a
";" that would cut the CMake list it travels in written as the regular expression "\\x3b"; and
the TTCN-3 modules whose tables a reason counts (ttcn_tables.py), on which the configuration
then depends.
FILE is rewritten only where it changes.

--check reads FILE, the "scenario key folder" of every reason a fault run took as CMake made
the runs (a row in the old form "scenario|TC_name|reason" or a key the scenario lacks already
stopped the configuration, saying what to write), and fails naming each reason no run takes
and each run that stands outside its scenario's folder.  A scenario's fault runs (the rows
"scenario|TC_name" of dezud_scripted_msc_fault_tests, the runs that take its reasons by
dezud_fault_expect) stand in the CMakeLists.txt of the folder of its area: tests/msc/<area>/
for a scenario of scenarios_<area>.py, tests/msc/ for one of scenarios.py; a run elsewhere is
named with the file it stands in and the one it goes into."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import scenarios  # noqa: E402
import ttcn_tables  # noqa: E402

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
    # the tables whose rows a reason counts, and their reader: a new row configures the runs again
    depends = sorted(ttcn_tables.READ | {os.path.join(HERE, 'ttcn_tables.py')})
    out.append('set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS %s)' % ' '.join(depends))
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


def folder_of(name):
    """The folder, from the top of the tree, whose CMakeLists.txt holds the fault runs of the
    scenario: that of its area, as the file that declares it names it."""
    area = scenarios.FILES[name][len('scenarios'):-len('.py')].lstrip('_')
    return os.path.join('tests', 'msc', area) if area else os.path.join('tests', 'msc')


def misplaced(runs):
    """What to say of each run of runs, (scenario, key, folder), that stands outside the folder
    of its scenario's area."""
    lines = []
    for name, key, folder in sorted(set(runs)):
        if name not in scenarios.FILES or os.path.normpath(folder) == folder_of(name):
            continue
        want = folder_of(name)
        new = '' if os.path.isdir(os.path.join(ROOT, want)) else \
            ' (a new folder: name it in cmake/folders.cmake)'
        lines.append('%s/CMakeLists.txt: "%s|%s", a fault run of %s, goes into %s/CMakeLists.txt%s: move '
                     'its row (or its dezud_fault_expect and the run that takes it) there, with the prefix '
                     'and the options of its call, so that its CTest keeps its name' % (
                         folder, name, key, scenarios.FILES[name], want, new))
    return lines


def check(taken_file):
    """Fails naming each reason of a scenario that no fault run took and each run outside its
    scenario's folder (taken_file: the "scenario key folder" lines CMake wrote for the runs it
    made)."""
    with open(taken_file) as f:
        runs = [tuple(line.split()) for line in f if line.strip()]
    taken = {run[:2] for run in runs}
    problems = ['scenario %s: no fault run takes its reason for %s; a run of %s/CMakeLists.txt '
                'takes it by the row "%s|%s" or by dezud_fault_expect, or it goes' % (
                    s.name, key, folder_of(s.name), s.name, key)
                for s in scenarios.SCENARIOS for key in s.reasons if (s.name, key) not in taken]
    problems += misplaced(run for run in runs if len(run) == 3)
    if problems:
        print('\n'.join(problems))
        return 1
    print("fault runs: %d reasons of %d scenarios, each taken by a run, each run in its scenario's folder"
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
