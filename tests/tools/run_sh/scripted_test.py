#!/usr/bin/env python3
"""./run.sh --scripted-msc as a newcomer meets it, on a build that exists (SUITE_BUILD_DIR):
each row runs it with some test cases and names the status, the progress lines and the
report lines it must print; a run stopped by Ctrl-C (SIGINT to its process group) after
its first test case still writes the report of the part that ran.

  scripted_test.py <source dir> <build dir>"""
import os
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, failures  # noqa: E402

SRC, BUILD = sys.argv[1:3]
RUN = os.path.join(SRC, 'run.sh')
ENV = dict(os.environ, SUITE_BUILD_DIR=BUILD)
NO_SCTP = 'no SCTP in this kernel and no user-mode Linux'

# A test case that a module defines and CI plays against no scripted MSC as it is.
sys.path.insert(0, os.path.join(SRC, 'tools'))
from suiterun import cli, scripted  # noqa: E402
UNPLAYED = scripted.plan(BUILD, ['%s.%s' % (m, tc) for m, tcs in cli.defined_testcases().items() for tc in tcs])[1][0]

# (what, arguments, exit status, regular expressions every one of which must match a line)
ROWS = [
    ('a passing test case and one CI expects inconc against the scripted MSC',
     ['MSC_Tests.TC_lu_imsi_noauth_tmsi', 'MSC_Tests.TC_stat_bsc_sctp_disconnected'], 0,
     [r'^\[1/2\] MSC_Tests\.TC_lu_imsi_noauth_tmsi  pass  \d+\.\d s$',
      r'^\[2/2\] MSC_Tests\.TC_stat_bsc_sctp_disconnected  inconc  \d+\.\d s  StatsD checks disabled$',
      r'^run\.sh: 1 passed, 0 failed, 1 other$', r'^run\.sh: report: /\S+/index\.html$',
      r'^run\.sh: against expected\.txt: 0 regressions, 0 fixed, 0 new, 0 missing$']),
    ('an SGs test case on SCTP, inside user-mode Linux where the kernel has no SCTP',
     ['MSC_Tests.TC_sgsap_reset'], 0,
     [r'^\[1/1\] MSC_Tests\.TC_sgsap_reset  (pass  \d+\.\d s|skipped  0\.0 s  %s.*)$' % NO_SCTP]),
    ('a test case that CI does not play against the scripted MSC',
     [UNPLAYED], 2,
     [r'^run\.sh: CI does not play %s against the scripted MSC$' % re.escape(UNPLAYED)]),
    ('a test case that no module defines',
     ['MSC_Tests.TC_no_such_testcase'], 2,
     [r'^run\.sh: no module defines the test case MSC_Tests\.TC_no_such_testcase; the nearest: ']),
    # The part's run.sh takes the entries over: the scripted MSC as it is sends the right
    # cause, and the end of the run names the entry as met by nothing.
    ('a deviation accepted in a run against the scripted MSC, which plays none',
     ['--accept', 'iu-release-cause', 'MSC_Tests_Iu.TC_iu_lu_imsi_auth3g_tmsi'], 0,
     [r'^\[1/1\] MSC_Tests_Iu\.TC_iu_lu_imsi_auth3g_tmsi  pass  \d+\.\d s$',
      r'^run\.sh: accepted, met by no test case: iu-release-cause$']),
    ('a deviation to accept that no check knows, refused before the plan',
     ['--accept', 'no-such-check', 'MSC_Tests.TC_no_such_testcase'], 2,
     [r'^run\.sh: deviations to accept that no check knows: no-such-check \(--accept\); the known ones: '
      r'lu-accept-lai, .*, iu-release-cause, ']),
]


for what, args, status, patterns in ROWS:
    p = subprocess.run([RUN, '--scripted-msc'] + args, capture_output=True, text=True, env=ENV,
                       timeout=900)
    out = p.stdout + p.stderr
    missing = [pat for pat in patterns if not re.search(pat, out, flags=re.M)]
    check(p.returncode == status and not missing,
          '%s: status %d (want %d)%s' % (what, p.returncode, status,
                                         ''.join('\n      no line /%s/' % m for m in missing)))
    if missing or p.returncode != status:
        print(out)

# Stopped during its second test case (a call, which takes some seconds).
p = subprocess.Popen([RUN, '--scripted-msc', 'MSC_Tests.TC_lu_imsi_noauth_tmsi',
                      'MSC_Tests.TC_lu_and_mo_call'], stdout=subprocess.PIPE,
                     stderr=subprocess.STDOUT, text=True, env=ENV, start_new_session=True)
lines = []
console = None
for line in p.stdout:
    lines.append(line.rstrip('\n'))
    m = re.search(r"the executor's output in (\S+/console\.log)$", line)
    if m:
        console = m.group(1)
    if line.startswith('[1/2]'):
        # Stopped once the call is under way, however loaded the machine is.
        deadline = time.time() + 120
        while time.time() < deadline:
            with open(console, errors='replace') as f:
                if 'Test case TC_lu_and_mo_call started.' in f.read():
                    break
            time.sleep(0.2)
        time.sleep(1)
        os.killpg(p.pid, signal.SIGINT)
        break
rest = p.communicate(timeout=120)[0]
lines += rest.splitlines()
out = '\n'.join(lines)
report = re.search(r'^run\.sh: report: (\S+)$', out, flags=re.M)
rows = []
if report:
    with open(report.group(1)) as f:
        text = f.read()
    rows = re.findall(r'data-testcase="([^"]+)" data-verdict="([^"]+)"', text)
check(report is not None and 'the run was stopped' in text and
      rows == [('MSC_Tests.TC_lu_imsi_noauth_tmsi', 'pass'),
               ('MSC_Tests.TC_lu_and_mo_call', 'stopped')],
      'a run stopped by Ctrl-C writes the report of the part that ran: %s' % rows)
if not report or len(rows) != 2:
    print(out)
sys.exit(1 if failures else 0)
