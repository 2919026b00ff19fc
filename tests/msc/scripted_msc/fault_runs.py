#!/usr/bin/env python3
"""The fault runs that a scenario's reasons give by themselves, for CMake.

    fault_runs.py --cmake FILE

A scenario names the test cases its fault must fail and the reason of each (scenarios*.py, its
field reasons).  Where no run of the CMakeLists.txt of its area takes a reason (a row
"scenario|TC_name" of dezud_scripted_msc_fault_tests, a dezud_fault_expect), CMake makes the run
from the scenario itself (dezud_scripted_msc_derived_fault_runs of tests/msc/CMakeLists.txt): the
test cases of one test module, under that module's configuration against the scripted MSC, in
the area's folder, the CTest named <module>_Scripted_fault_<scenario>.  FILE, which that function
includes, gives for each scenario its area's folder and the test module of each test case its
reasons name (msc/MSC_Tests*.ttcn, where the test case is declared); a key with a variant
("TC_name/variant") names options that only its row can give, and has none.  FILE is rewritten
only where it changes."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import scenarios  # noqa: E402

MODULES = ('MSC_Tests', 'MSC_Tests_Iu', 'MSC_Tests_ASCI')


def test_modules():
    """{test case: its test module} of msc/MSC_Tests*.ttcn."""
    out = {}
    for m in MODULES:
        with open(os.path.join(ROOT, 'msc', m + '.ttcn')) as f:
            for tc in re.findall(r'(?m)^\s*testcase\s+(TC_\w+)', f.read()):
                out.setdefault(tc, m)
    return out


def area_folder(scenario):
    """tests/msc/<area> of a scenario of scenarios_<area>.py, tests/msc of one of scenarios.py."""
    f = scenarios.FILES[scenario]
    m = re.fullmatch(r'scenarios_(\w+)[.]py', f)
    return 'tests/msc/' + m.group(1) if m else 'tests/msc'


def cmake_text():
    modules = test_modules()
    out = ['# Written by tests/msc/scripted_msc/fault_runs.py from the scenarios: do not edit.']
    names = []
    for s in scenarios.SCENARIOS:
        keys = ['%s=%s' % (k, modules[k]) for k in s.reasons if '/' not in k and k in modules]
        if not keys:
            continue
        names.append(s.name)
        out.append('set_property(GLOBAL PROPERTY DEZUD_FAULT_AREA_%s %s)' % (s.name, area_folder(s.name)))
        out.append('set_property(GLOBAL PROPERTY DEZUD_FAULT_KEYS_%s %s)' % (s.name, ' '.join(keys)))
    out.append('set_property(GLOBAL PROPERTY DEZUD_FAULT_SCENARIOS %s)' % ' '.join(names))
    return '\n'.join(out) + '\n'


def main(argv):
    if len(argv) != 3 or argv[1] != '--cmake':
        print(__doc__)
        return 2
    text = cmake_text()
    try:
        with open(argv[2]) as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(argv[2], 'w') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
