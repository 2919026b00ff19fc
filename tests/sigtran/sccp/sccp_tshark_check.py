#!/usr/bin/env python3
"""Feed the Q.713 vectors of SCCP_Types_Test.ttcn to tshark inside M3UA DATA
over SCTP and require that every one is dissected as SCCP with the expected
message type, the field values the row's value gives (local references,
causes, hop counter, importance, credit, and the SSN and point code of the
party address constants the row names), and without a malformed-packet or
expert error.  Party addresses
of the ANSI and TTC layouts are checked inside a UDT under tshark's ANSI and
Japanese MTP3 settings.  (tshark has no MPT variant; that layout is covered
by the TTCN-3 test only.)"""
import re
import subprocess
import sys
import tempfile
import os

ttcn = open(sys.argv[1]).read()
body = ttcn[ttcn.index('function f_rows()'):ttcn.index('testcase TC_messages_encode_and_decode_as_q713')]
rows = re.findall(r'r\[sizeof\(r\)\] := \{ "([^"]+)",(.*?)\};\n', body, re.S)
if len(rows) < 20:
    sys.exit('found only %d message rows in %s' % (len(rows), sys.argv[1]))


def octets(expr):
    return bytes.fromhex(''.join(re.findall(r"'([0-9A-Fa-f ]*)'O", expr)).replace(' ', ''))


def m3ua_data(sccp, opc=185, dpc=186):
    pd = opc.to_bytes(4, 'big') + dpc.to_bytes(4, 'big') + bytes([3, 2, 0, 0]) + sccp
    plen = 4 + len(pd)
    param = (0x0210).to_bytes(2, 'big') + plen.to_bytes(2, 'big') + pd + b'\0' * ((4 - plen % 4) % 4)
    return bytes([1, 0, 1, 1]) + (8 + len(param)).to_bytes(4, 'big') + param


def udt_with_called(called, calling_hex='42FE'):
    calling = bytes.fromhex(calling_hex)
    data = bytes.fromhex('010203')
    p1 = 3
    p2 = p1 - 1 + 1 + len(called)
    p3 = p2 - 1 + 1 + len(calling)
    return bytes([9, 0, p1, p2, p3, len(called)]) + called + bytes([len(calling)]) + calling \
        + bytes([len(data)]) + data


MSG_CODES = {'CR': 1, 'CC': 2, 'CREF': 3, 'RLSD': 4, 'RLC': 5, 'DT1': 6, 'DT2': 7, 'AK': 8,
             'UDT': 9, 'UDTS': 10, 'ED': 11, 'EA': 12, 'RSR': 13, 'RSC': 14, 'ERR': 15, 'IT': 16,
             'XUDT': 17, 'XUDTS': 18, 'LUDT': 19, 'LUDTS': 20}

def row_fields(value):
    """The tshark fields and values that a row's TTCN-3 value states.  tshark
    shows a local reference as a number read least significant octet first."""
    want = {}
    for field, ref in re.findall(r'\b(sourceLocRef|destLocRef) := \'([0-9A-F]{6})\'O', value):
        want[{'sourceLocRef': 'slr', 'destLocRef': 'dlr'}[field]] = \
            '0x' + bytes.fromhex(ref)[::-1].hex()
    for field, n in re.findall(r'\b(refusal|release|return|reset|error)Cause := (\d+)', value):
        want[field + '_cause'] = '0x%02x' % int(n)
    for n in re.findall(r'\bcounter := (\d+)', value):
        want['hops'] = '0x%02x' % int(n)
    for n in re.findall(r'\bimportance := (\d+)', value):
        want['importance'] = '0x%02x' % int(n)
    for c in re.findall(r'\bcredit := \'([0-9A-F]{2})\'O', value):
        want['credit'] = '0x' + c.lower()
    # The address constants say in their names what they hold.
    for side, pc, ssn in re.findall(r'\bc_(cdpa|cgpa)(?:_pc(\d+))?_ssn(\d+)\b', value):
        party = {'cdpa': 'called', 'cgpa': 'calling'}[side]
        want[party + '.ssn'] = ssn
        if pc:
            want[party + '.pc'] = pc
    return want


cases = []
for name, rest in rows:
    lines = [l for l in rest.strip().splitlines() if l.strip()]
    cases.append((name, octets(lines[-1]), MSG_CODES[name.split()[0]], [], row_fields(rest)))

addr_rows = re.findall(r'\{ "((?:ITU|ANSI|TTC|MPT)[^"]*)",(?:(?!\{ ").)*?(\'[0-9A-F]+\'O), (?:true|false) \}', ttcn, re.S)
for name, expr in addr_rows:
    if name.startswith('MPT'):
        continue
    opts = {'ITU': [], 'ANSI': ['-o', 'mtp3.standard:ANSI'], 'TTC': ['-o', 'mtp3.standard:Japan']}[name.split()[0]]
    # ANSI networks set the national bit; the calling address follows suit.
    calling = 'C1FE' if name.startswith('ANSI') else '42FE'
    cases.append(('address ' + name, udt_with_called(octets(expr), calling), 9, opts, {}))

failed = 0
groups = {}
for case in cases:
    groups.setdefault(tuple(case[3]), []).append(case)
with tempfile.TemporaryDirectory() as tmp:
    for opts, group in groups.items():
        txt = os.path.join(tmp, 'in.txt')
        pcap = os.path.join(tmp, 'in.pcap')
        with open(txt, 'w') as f:
            for name, sccp, code, _, _ in group:
                msg = m3ua_data(sccp)
                for i in range(0, len(msg), 16):
                    f.write('%06x ' % i + ' '.join('%02x' % b for b in msg[i:i + 16]) + '\n')
                f.write('\n')
        subprocess.run(['text2pcap', '-q', '-S', '2905,2905,3', txt, pcap], check=True)
        verbose = subprocess.run(['tshark', '-n', '-r', pcap, '-V'] + list(opts),
                                 capture_output=True, text=True).stdout
        frames = re.split(r'^Frame \d+:', verbose, flags=re.M)[1:]
        types = subprocess.run(['tshark', '-n', '-r', pcap, '-T', 'fields', '-e', 'sccp.message_type']
                               + list(opts), capture_output=True, text=True).stdout.splitlines()
        if len(frames) != len(group) or len(types) != len(group):
            sys.exit('tshark saw %d frames, %d were written' % (len(frames), len(group)))
        pdml = subprocess.run(['tshark', '-n', '-r', pcap, '-T', 'pdml'] + list(opts),
                              capture_output=True, text=True).stdout.split('<packet>')[1:]
        for (name, sccp, code, _, want), out, mt, pk in zip(group, frames, types, pdml):
            problems = []
            shown = {}
            for f, v in re.findall(r'<field name="sccp\.([a-z_.]+)"[^>]*?show="([^"]*)"', pk):
                shown.setdefault(f, []).append(v)
            for f, v in want.items():
                if v not in shown.get(f, []):
                    problems.append('%s %s, expected %s' % (f, shown.get(f), v))
            if not mt.strip() or int(mt.strip(), 0) != code:
                problems.append('message type %r, expected %d' % (mt, code))
            bad = [l.strip() for l in out.splitlines()
                   if 'Malformed' in l or 'Expert Info' in l or 'Unknown parameter' in l]
            if bad:
                problems.append('tshark reports: ' + '; '.join(bad))
            if problems:
                failed += 1
                print('FAIL %s (%s): %s' % (name, sccp.hex(), ', '.join(problems)))
            else:
                print('ok   %s' % name)
print('%d of %d vectors rejected by tshark' % (failed, len(cases)))
sys.exit(1 if failed else 0)
