#!/usr/bin/env python3
"""The gate of CI's field coverage (fields_full_run.py) on a build folder made here: it
fails on an unjudged field, naming it with the value seen; passes when every field of the
runs' messages is judged; and is skipped, saying why, when a run of the plan left no logs.

  fields_gate_test.py <source dir>"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from checks import check, failures  # noqa: E402

SRC = sys.argv[1]
STAMP = '2026/Dec/28 06:24:06.470940 22 USER '
RESET_ACK = (STAMP + "SUITE-RX|BSSAP|{ discriminator := '0'B, spare := '0000000'B, dlci := omit, lengthIndicator := 1, "
             "pdu := { bssmap := { resetAck := { messageType := '31'O (\"1\"), a_InterfaceSelectorForReset := omit, "
             "kermuxSupport := omit } } } }")
# A template that constrains every field of that RESET ACKNOWLEDGE, and one that leaves
# its A-interface selector open.
JUDGED_ALL = (STAMP + "SUITE-JUDGED|BSSAP|\"f_bssap_reset\"|{ discriminator := '0'B, spare := '0000000'B, "
              "dlci := omit, lengthIndicator := 1, pdu := { bssmap := { resetAck := { messageType := '31'O "
              "(\"1\"), a_InterfaceSelectorForReset := omit, kermuxSupport := omit } } } }")
JUDGED_OPEN = JUDGED_ALL.replace('a_InterfaceSelectorForReset := omit', 'a_InterfaceSelectorForReset := *')


def run(runs, logs):
    """fields_full_run.py on a build folder with the given runs (name: whether it left a
    log) and log lines; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as build:
        cfg = os.path.join(build, 'Gate.cfg')
        with open(cfg, 'w') as f:
            f.write('[EXECUTE]\n' + '\n'.join('MSC_Tests.TC_%s' % n for n in runs) + '\n')
        with open(os.path.join(build, 'scripted-msc-runs.txt'), 'w') as f:
            for n in runs:
                one = os.path.join(build, '%s.cfg' % n)
                with open(one, 'w') as c:
                    c.write('[EXECUTE]\nMSC_Tests.TC_%s\n' % n)
                f.write('%s\t%s\t\t\n' % (n, one))
        for n, left in runs.items():
            if left:
                d = os.path.join(build, 'test-logs', n)
                os.makedirs(d)
                with open(os.path.join(d, 'MSC_Tests-mtc.log'), 'w') as f:
                    f.write('\n'.join(logs) + '\n')
        p = subprocess.run([sys.executable, os.path.join(HERE, 'fields_full_run.py'), SRC, build,
                            os.path.join(build, 'work')], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


rc, out = run({'a': True}, [RESET_ACK, JUDGED_OPEN])
check(rc == 1, 'an unjudged field fails the gate') or print(out)
check('  BSSAP bssmap.resetAck pdu.bssmap.resetAck.a_InterfaceSelectorForReset = omit\n' in out,
      'the gate names the unjudged field and the value seen') or print(out)

rc, out = run({'a': True}, [RESET_ACK, JUDGED_ALL])
check(rc == 0 and 'unjudged fields' not in out, 'every field judged passes') or print(out)

rc, out = run({'a': True, 'b': False}, [RESET_ACK, JUDGED_OPEN])
check(rc == 77, 'a run without logs skips the gate') or print(out)
check('runs without logs may judge them' in out and 'without logs: b' in out,
      'the skip says why') or print(out)

sys.exit(1 if failures else 0)
