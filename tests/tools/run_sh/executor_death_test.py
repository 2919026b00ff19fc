#!/usr/bin/env python3
"""./run.sh on a run whose main component dies inside a test case (Executor_Death_Test: its
second test case kills the main component's process): that test case is an error naming the
executor's words, and the executable starts again with the two test cases that had not run;
the console lines, results.txt, the report, the one JUnit XML of the module and a merge of
the run as the only shard of a run show the four test cases as one run, in their order; the
part's one capture goes on through the start again, and each of the four has its capture.

  executor_death_test.py <source dir> <build dir> <work dir>"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from checks import check, failures  # noqa: E402

SRC, BUILD, WORK = sys.argv[1:4]
CFG = os.path.join(HERE, 'executor_death', 'Executor_Death_Test.cfg')
M = 'Executor_Death_Test.'
ORDER = [M + 'TC_before_the_death', M + 'TC_main_component_dies', M + 'TC_after_the_death_passes',
         M + 'TC_after_the_death_fails']
# What the executor says of a main component that went without a word.
DEATH_WORDS = r'MTC terminated unexpectedly|Unexpected end of MTC connection'


def vty_listener():
    """A port where something answers as run.sh's check of the MSC's VTY wants."""
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    s.listen(8)

    def serve():
        while True:
            c, _ = s.accept()
            c.sendall(b'Welcome\r\n> ')
            c.close()
    threading.Thread(target=serve, daemon=True).start()
    return s.getsockname()[1]


def run_sh(*args):
    e = dict(os.environ, SUITE_BUILD_DIR=BUILD, DEATH_VTY_PORT=str(PORT))
    e.pop('SUITE_CAPTURE', None)
    p = subprocess.run([os.path.join(SRC, 'run.sh')] + list(args), capture_output=True, text=True, env=e,
                       timeout=300, cwd=WORK)
    out = p.stdout + p.stderr
    print('--- run.sh %s: status %d\n%s---' % (' '.join(args), p.returncode, out), flush=True)
    return p.returncode, out


def logs_of(out):
    m = re.search(r'^run\.sh: (?:\[shard \d+/\d+\] )?report: (\S+)$', out, flags=re.M)
    return os.path.dirname(m.group(1)) if m else None


def junit(logs):
    files = []
    for dirpath, _, names in os.walk(os.path.join(logs, 'executor')):
        files += [os.path.join(dirpath, n) for n in names if n.startswith('junit-') and n.endswith('.log')]
    return files


def check_run(logs, out, what):
    with open(os.path.join(logs, 'executor', 'results.jsonl')) as f:
        rows = [json.loads(line) for line in f]
    check([r['name'] for r in rows] == ORDER, '%s: the four test cases in their order, each once' % what)
    verdicts = {r['name']: (r['verdict'], r['reason']) for r in rows}
    v, reason = verdicts.get(M + 'TC_main_component_dies', ('', ''))
    check(v == 'error' and re.search(DEATH_WORDS, reason),
          '%s: the test case the executor died in is an error naming its words: %s %s' % (what, v, reason))
    check(verdicts.get(M + 'TC_after_the_death_passes', ('',))[0] == 'pass' and
          verdicts.get(M + 'TC_after_the_death_fails', ('',))[0] == 'fail',
          '%s: the test cases after it ran with their own verdicts' % what)
    with open(os.path.join(logs, 'results.txt')) as f:
        text = f.read()
    # (results.txt keeps verdicts and times, not reasons.)
    check(re.findall(r'^([^#\s]\S*) (\w+)\s', text, re.M) == [(n, verdicts.get(n, ('',))[0]) for n in ORDER],
          '%s: results.txt has the four, the error among them' % what)
    check(all(os.path.isfile(os.path.join(logs, n + '.pcapng')) for n in ORDER),
          '%s: each of the four has its capture, those after the start again too' % what)
    with open(os.path.join(logs, 'index.html')) as f:
        rows_html = re.findall(r'data-testcase="([^"]+)" data-verdict="([^"]+)"', f.read())
    check(rows_html == [(n, verdicts.get(n, ('',))[0]) for n in ORDER], '%s: the report\'s rows' % what)
    files = junit(logs)
    check(len(files) == 1, '%s: one JUnit XML: %s' % (what, files))
    if files:
        root = ET.parse(files[0]).getroot()
        cases = [(c.get('name'), 'error' if c.find('error') is not None else
                  'fail' if c.find('failure') is not None else 'pass') for c in root.iter('testcase')]
        check(cases == [(n.split('.', 1)[1], verdicts.get(n, ('',))[0]) for n in ORDER] and root.get('tests') == '4'
              and root.get('errors') == '1' and root.get('failures') == '1',
              '%s: the JUnit XML holds the four with their verdicts: %s' % (what, cases))
        err = root.find(".//testcase[@name='TC_main_component_dies']/error")
        check(err is not None and re.search(DEATH_WORDS, err.get('message') or ''),
              '%s: the JUnit error names the executor\'s words' % what)


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
PORT = vty_listener()
status, out = run_sh(CFG)
logs = logs_of(out)
check(logs is not None, 'the run wrote a report')
lines = re.findall(r'^\[(\d+)/4\] (\S+)  (\w+)', out, flags=re.M)
check([(n, v) for _, n, v in lines] == [(ORDER[0], 'pass'), (ORDER[1], 'error'), (ORDER[2], 'pass'),
                                         (ORDER[3], 'fail')] and [k for k, _, _ in lines] == ['1', '2', '3', '4'],
      'one console line per test case, numbered as one run: %s' % lines)
check(re.search(r'^run\.sh: the executor died \((.*(%s).*)\); starting it again with the 2 test cases '
                r'that had not run$' % DEATH_WORDS, out, re.M),
      'run.sh says that the executor died and starts it again with what was left')
check(re.search(r'^run\.sh: 2 passed, 1 failed, 1 other$', out, re.M), 'the counts of one run')
check(status == 1, 'the run fails (an error, a failure): status %d' % status)
if logs:
    check_run(logs, out, 'the run')
    # The run as the only shard of a run, merged.
    status, out = run_sh('--shard', '1/1', CFG)
    shard = logs_of(out)
    if check(shard is not None, 'the shard wrote a report'):
        status, out = run_sh('--merge', shard)
        merged = logs_of(out)
        if check(merged is not None, 'the merge wrote a report'):
            check_run(merged, out, 'the merge')
print('%d failed checks' % len(failures))
sys.exit(1 if failures else 0)
