#!/usr/bin/env python3
"""The README's list of deviations names exactly the deviations of the table
c_deviations in MSC_Deviations.ttcn, each once: a row added to the table
without its line in the README, or a line left for a row that went, fails.

    check_deviation_names.py <MSC_Deviations.ttcn> <README.md>"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from suiterun import deviations  # noqa: E402


def readme_names(readme):
    start = readme.index('\n## Deviations\n')
    end = readme.find('\n## ', start + 1)
    section = readme[start:end if end >= 0 else len(readme)]
    return re.findall(r'^- `([^`]+)`: ', section, re.M)


def twice(names):
    return sorted({n for n in names if names.count(n) > 1})


def main():
    table = deviations.known_names(sys.argv[1])
    listed = readme_names(open(sys.argv[2]).read())
    problems = []
    for what, names in (('the table', table), ('the README', listed)):
        if twice(names):
            problems.append('%s names twice: %s' % (what, ', '.join(twice(names))))
    missing = sorted(set(table) - set(listed))
    if missing:
        problems.append('the README does not list: %s' % ', '.join(missing))
    extra = sorted(set(listed) - set(table))
    if extra:
        problems.append('the README lists what the table does not hold: %s' % ', '.join(extra))
    if not table:
        problems.append('no deviation found in the table')
    if problems:
        sys.exit('\n'.join(problems))
    print('%d deviations, each listed once' % len(table))


main()
