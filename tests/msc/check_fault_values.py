#!/usr/bin/env python3
"""The values of the scripted MSC's runs that the suite's settings carry too, each written once.

A run that sets the MSC's connection set-up guard (or another setting whose value the scripted
MSC takes by a switch: check_settings_defaults.py --switches) writes it in a configuration part
of its own (tests/msc/conn_guard/MSC_Tests_conn_guard.cfg), and dezud_scripted_msc_test gives the
scripted MSC the switch with the value from there.  Written again as the switch's number in a
CMakeLists.txt, or in a configuration's comment, the two drift apart without a word: the suite
waits for a guard the scripted MSC does not run.  This check reads tests/**/CMakeLists.txt,
tests/**/*.cmake and tests/**/*.cfg and reports each switch of such a setting given a number
there, and each configuration part that sets such a setting of the scripted MSC's runs twice
with different values.

    check_fault_values.py SOURCE_DIR [--add FILE:LINE]...

--add appends LINE to the text of FILE (a path under SOURCE_DIR) before the check, so that the
check can be seen failing on a value written twice.  Exits 1 when anything is reported."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, 'scripted_msc'))


def setting_switches():
    import check_settings_defaults
    return check_settings_defaults.switch_settings()


def texts(src, added):
    out = {}
    for root, dirs, files in os.walk(os.path.join(src, 'tests')):
        dirs[:] = sorted(d for d in dirs if d not in ('recordings', '__pycache__'))
        for name in sorted(files):
            if name == 'CMakeLists.txt' or name.endswith(('.cmake', '.cfg')):
                path = os.path.join(root, name)
                with open(path, errors='replace') as f:
                    out[os.path.relpath(path, src)] = f.read()
    for rel, line in added:
        out[rel] = out.get(rel, '') + '\n' + line + '\n'
    return out


def findings(files, pairs):
    bad = []
    for rel, text in sorted(files.items()):
        for n, line in enumerate(text.split('\n'), 1):
            for name, switch in pairs:
                m = re.search(r'(?<![\w-])%s[ =]+(\d[\d.]*)' % re.escape(switch), line)
                if m:
                    bad.append('%s:%d: %s %s: the value of MSC_Settings.%s written as the switch\'s number; '
                               'it stands once, in the configuration part of the run, which gives the scripted '
                               'MSC its switch (dezud_scripted_msc_test)' % (rel, n, switch, m.group(1), name))
        if rel.endswith('.cfg'):
            seen = {}
            for n, line in enumerate(text.split('\n'), 1):
                m = re.match(r'\s*MSC_Settings\.(mp_\w+)\s*:=\s*(\S+)', line)
                if m and m.group(1) in dict(pairs):
                    if m.group(1) in seen and seen[m.group(1)][1] != m.group(2):
                        bad.append('%s:%d: MSC_Settings.%s := %s, and := %s on line %d' %
                                   (rel, n, m.group(1), m.group(2), seen[m.group(1)][1], seen[m.group(1)][0]))
                    seen.setdefault(m.group(1), (n, m.group(2)))
    return bad


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    added = []
    for i, a in enumerate(argv):
        if a == '--add':
            rel, line = argv[i + 1].split(':', 1)
            added.append((rel, line))
    pairs = setting_switches()
    files = texts(argv[1], added)
    bad = findings(files, pairs)
    for line in bad:
        print(line)
    print('%d files read for the switches of %d settings (%s): %d findings' %
          (len(files), len(pairs), ', '.join(s for _, s in pairs), len(bad)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
