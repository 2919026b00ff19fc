#!/usr/bin/env python3
"""The gate of CI's field coverage (fields_full_run.py) on a build folder made here: it
fails on a field unjudged in a message, naming it with the value seen, also where another
message of its type had it judged; passes when every field of every message is judged; and is skipped, saying why, when a run of the plan left no logs.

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
RESET_ACK_1 = RESET_ACK.replace('SUITE-RX|BSSAP|', 'SUITE-RX|BSSAP|1#7|')
RESET_ACK_2 = RESET_ACK.replace('SUITE-RX|BSSAP|', 'SUITE-RX|BSSAP|2#7|')
# A template that constrains every field of that RESET ACKNOWLEDGE, matched by the message of
# digest 7, and one that leaves its A-interface selector open.
MATCHED_ALL = (STAMP + "SUITE-MATCHED|BSSAP|7|\"f_bssap_reset\"|{ discriminator := '0'B, spare := '0000000'B, "
               "dlci := omit, lengthIndicator := 1, pdu := { bssmap := { resetAck := { messageType := '31'O "
               "(\"1\"), a_InterfaceSelectorForReset := omit, kermuxSupport := omit } } } }")
MATCHED_OPEN = MATCHED_ALL.replace('a_InterfaceSelectorForReset := omit', 'a_InterfaceSelectorForReset := *')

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


FIELD = '  BSSAP bssmap.resetAck pdu.bssmap.resetAck.a_InterfaceSelectorForReset = omit: '
rc, out = run({'a': True}, [RESET_ACK_1, MATCHED_OPEN])
check(rc == 1, 'an unjudged field fails the gate') or print(out)
check(FIELD in out and ': 1 message in ' in out,
      'the gate names the unjudged field, the value seen, the count of messages and their test case') or print(out)

# The field is judged in the first message and not in the second, alike: unjudged in a
# message of its own.
rc, out = run({'a': True}, [RESET_ACK_1, MATCHED_ALL, RESET_ACK_2])
check(rc == 1 and FIELD in out and ': 1 message in ' in out,
      'a field judged in one message and not in another like it fails the gate') or print(out)

rc, out = run({'a': True}, [RESET_ACK_1, MATCHED_ALL, RESET_ACK_2, MATCHED_ALL])
check(rc == 0 and 'unjudged fields' not in out, 'every field of every message judged passes') or print(out)

rc, out = run({'a': True, 'b': False}, [RESET_ACK_1, MATCHED_OPEN])
check(rc == 77, 'a run without logs skips the gate') or print(out)
check('runs without logs may judge them' in out and 'without logs: b' in out,
      'the skip says why') or print(out)

sys.exit(1 if failures else 0)
