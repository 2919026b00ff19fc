#!/usr/bin/env python3
"""Runs the relocation test's aligned-PER case, which logs the octets of every
message with its value ("APER <name>: '<octets>'O PDU <value>"), and has
tshark's RANAP dissector read them, one frame per message: each must
dissect without a malformed-packet or error report, as the message type that
the case names, with the IE and extension ids of the value in their order,
and with the key values of the value: procedure code, cause, CN domain and
RAB ids.  The octets come from our own codec; the dissector
is independent of it, so an IE given the wrong type in an object set, or a
transcoder fault, shows here even where our own round trip agrees with
itself.

usage: ranap_aper_tshark_check.py <run-ttcn-test> <test executable> <config> <log directory>
"""
import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from tshark_frames import dissect, fields  # noqa: E402
from check_names import report  # noqa: E402

# RANAP directly on a user link type.
TSHARK_ARGS = ['-o', 'uat:user_dlts:"User 0 (DLT=147)","ranap","0","","0",""']


# tshark field -> the values a logged PDU value states for it.
KEYS = {
    'ranap.procedureCode': lambda v: re.findall(r'\bprocedureCode := (\d+)', v),
    'ranap.CN_DomainIndicator': lambda v: re.findall(r'\bcN_DomainIndicator := \w+ \((\d+)\)', v),
    'ranap.rAB_ID': lambda v: ['%02x' % int(b, 2) for b in re.findall(r"\brAB_ID := '([01]{8})'B", v)],
}
CAUSES = ['radioNetwork', 'transmissionNetwork', 'nAS', 'protocol', 'misc', 'non_Standard',
          'radioNetworkExtension']
for _kind in CAUSES:
    KEYS['ranap.' + _kind] = (lambda k: lambda v: re.findall(r'\bcause := \{ ' + k + r' := (\d+)', v))(_kind)


def key_values(cases):
    """Per message, the key fields where tshark and the value differ."""
    # The CN domain inside the relocation information containers is another
    # field of the dissector (the element's lower-case name there).
    shown = fields([bytes.fromhex(octets) for _, octets, _ in cases], ['-l', '147'], TSHARK_ARGS,
                   list(KEYS) + ['ranap.cN_DomainIndicator'])
    out = []
    for (_, _, value), got in zip(cases, shown):
        diff = []
        for field, want in KEYS.items():
            theirs = [x for x in got[field].split(',') if x]
            if field == 'ranap.CN_DomainIndicator':
                theirs += [x for x in got['ranap.cN_DomainIndicator'].split(',') if x]
            if theirs != want(value):
                diff.append('%s: tshark %s, value %s' % (field, theirs, want(value)))
        out.append(diff)
    return out


def main():
    runner, exe, cfg, logdir = sys.argv[1:5]
    if subprocess.run([runner, exe, cfg, logdir]).returncode != 0:
        sys.exit('the aligned-PER test case did not pass')
    logs = glob.glob(os.path.join(logdir, '*mtc.log'))
    if not logs:
        sys.exit('no MTC log in ' + logdir)
    with open(logs[0]) as fh:
        cases = re.findall(r'APER "?([^":]+)"?: \'([0-9A-F]*)\'O PDU (.*)', fh.read())
    if not cases:
        sys.exit('no APER lines in ' + logs[0])
    frames = dissect([bytes.fromhex(octets) for _, octets, _ in cases], ['-l', '147'], TSHARK_ARGS)
    failures = []
    keys = key_values(cases)
    compared = sum(len(k(v)) for _, _, v in cases for k in KEYS.values())
    for (name, octets, value), text, diff in zip(cases, frames, keys):
        if diff:
            failures.append(f'{name}: ' + '; '.join(diff))
        ours = re.findall(r'\bid := (\d+)', value)
        theirs = re.findall(r'^\s+id: .*\((\d+)\)$', text, re.M)
        message = name.split()[0]
        if re.search(r'Malformed|Expert Info \(Error|Dissector bug|Unknown PDU', text):
            failures.append(f'{name}: tshark reports a fault in {octets}:\n{text}')
        elif not re.search(r'^\s+' + re.escape(message) + r'$', text, re.M):
            failures.append(f'{name}: tshark does not read {octets} as {message}:\n{text}')
        elif ours != theirs:
            failures.append(f'{name}: tshark reads the ids {theirs}, the value holds {ours}')
    print(f'{len(cases)} messages read, {compared} key values compared')
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
