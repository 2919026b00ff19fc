#!/usr/bin/env python3
"""The list of deviations of doc/deviations.md names exactly the deviations of
the table c_deviations in MSC_Deviations.ttcn, each once: a row added to the
table without its line in the page, or a line left for a row that went, fails.
Each line ends with the row's fixes column, "; fixed)" or "; permitted)".

    check_deviation_names.py <MSC_Deviations.ttcn> <doc/deviations.md>"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from suiterun import deviations  # noqa: E402


def page_names(page):
    return re.findall(r'^- `([^`]+)`: ', page, re.M)


def page_fixes(page):
    """{name: "fixed" or "permitted"} as the lines of the page's list end."""
    return dict(re.findall(r'^- `([^`]+)`: .*; (fixed|permitted)\)$', page, re.M))


def table_fixes(path):
    """{name: "fixed" or "permitted"} of the table's rows (c_fixes_<word>, their last field)."""
    text = open(path, encoding='utf-8').read()
    return dict(re.findall(r'\{ "([a-z0-9-]+)",.*?, c_fixes_([a-z]+) \}', text, re.S))


def twice(names):
    return sorted({n for n in names if names.count(n) > 1})


def main():
    table = deviations.known_names(sys.argv[1])
    listed = page_names(open(sys.argv[2]).read())
    problems = []
    for what, names in (('the table', table), ('the page', listed)):
        if twice(names):
            problems.append('%s names twice: %s' % (what, ', '.join(twice(names))))
    missing = sorted(set(table) - set(listed))
    if missing:
        problems.append('doc/deviations.md does not list: %s' % ', '.join(missing))
    extra = sorted(set(listed) - set(table))
    if extra:
        problems.append('doc/deviations.md lists what the table does not hold: %s' % ', '.join(extra))
    fixes, shown = table_fixes(sys.argv[1]), page_fixes(open(sys.argv[2]).read())
    wrong = sorted(n for n in set(table) & set(listed) if shown.get(n) != fixes.get(n))
    if wrong:
        problems.append('doc/deviations.md does not end with the table\'s fixed or permitted: %s' %
                        ', '.join('%s (table %s, page %s)' % (n, fixes.get(n), shown.get(n)) for n in wrong))
    if not table:
        problems.append('no deviation found in the table')
    if problems:
        sys.exit('\n'.join(problems))
    print('%d deviations, each listed once' % len(table))


main()
