#!/usr/bin/env python3
"""The README's first run as a newcomer copies it: the first `./run.sh --scripted-msc` command
of its "A first run", run on a build that exists (SUITE_BUILD_DIR, so that nothing is built and
the build says nothing), must print the lines of the example under it, line for line.  What
differs from one run to the next is left out of the comparison: a test case's duration
(`0.3 s`), the logs folder's name (its time and run.sh's process id) and the path of the build
(the README's checkout against this one).  A difference names the README's line and the line the
command printed instead.  The comparison itself is tried first on the example with one count
changed, which it must name.

  readme_example_test.py <source dir> <build dir>"""
import os
import re
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, failures  # noqa: E402

SRC, BUILD = sys.argv[1:3]
README = os.path.join(SRC, 'README.md')
SECTION = '## A first run'

# What varies between runs, in the order it is replaced: a path up to the build's bin/ or
# suite-logs/ folder, a logs folder's <date>-<time>-<pid>, a duration.
VARIES = [(re.compile(r'(?<!\S)/\S*?/(bin|suite-logs)/'), r'<build>/\1/'),
          (re.compile(r'\b\d{8}-\d{6}-\d+\b'), '<time>-<pid>'),
          (re.compile(r'(?<=  )\d+\.\d s\b'), '<n.n> s')]


def normal(line):
    for pattern, repl in VARIES:
        line = pattern.sub(repl, line)
    return line.rstrip()


def example(path):
    """(command, [(README line number, example line)]): the section's first --scripted-msc
    command and the first indented block after it whose lines run.sh prints."""
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    start = lines.index(SECTION)
    command, block = None, []
    for n, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith('## '):
            break
        text = line[4:] if line.startswith('    ') else None
        if command is None:
            if text is not None and text.startswith('./run.sh --scripted-msc'):
                command = text
            continue
        if text is not None and (text.startswith('run.sh: ') or re.match(r'\[\d+/\d+\] ', text)):
            block.append((n, text))
        elif block:
            break
    return command, block


def differences(block, printed):
    """The lines of the example that the command did not print as they stand, each with what
    came instead, and the printed lines beyond the example."""
    out = []
    for i, (n, want) in enumerate(block):
        got = printed[i] if i < len(printed) else None
        if got is None:
            out.append('README.md:%d: %s\n      printed: nothing more' % (n, want))
        elif normal(got) != normal(want):
            out.append('README.md:%d: %s\n      printed: %s' % (n, want, got))
    for got in printed[len(block):]:
        out.append('printed beyond the README\'s example: %s' % got)
    return out


command, block = example(README)
check(command is not None and len(block) >= 3,
      'README.md\'s "%s" has a ./run.sh --scripted-msc command and its output under it: %s, %d lines'
      % (SECTION, command, len(block)))
if command is None or not block:
    sys.exit(1)

# The comparison names a count that moved.
moved = [(n, re.sub(r'(\d+) passed', lambda m: '%d passed' % (int(m.group(1)) + 1), t)) for n, t in block]
check(differences(moved, [t for _, t in block]) and not differences(block, [t for _, t in block]),
      'the comparison names an example line whose count differs, and passes the example itself')

argv = shlex.split(command)
p = subprocess.run([os.path.join(SRC, 'run.sh')] + argv[1:], cwd=SRC, capture_output=True, text=True,
                   env=dict(os.environ, SUITE_BUILD_DIR=BUILD), timeout=600)
printed = [line for line in (p.stdout + p.stderr).split('\n') if line.strip()]
diff = differences(block, printed)
check(p.returncode == 0 and not diff,
      '`%s` (status %d) prints the README\'s example (README.md:%d-%d)%s'
      % (command, p.returncode, block[0][0], block[-1][0], ''.join('\n    ' + d for d in diff)))
sys.exit(1 if failures else 0)
