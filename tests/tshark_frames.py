"""Dissects octet vectors with tshark, one frame per vector, for the tshark
checks of the test folders (import it after putting tests/ on sys.path)."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))
from suiterun import reader  # noqa: E402

_OCTETS = r"'[0-9A-Fa-f]*'O|c_\w+"
_WIRE = r"(?:%s)(?:\s*&\s*(?:%s))*" % (_OCTETS, _OCTETS)


def octet_rows(ttcn, func):
    """(name, octets) of each row that the TTCN-3 function func of the module
    text ttcn appends to its table r ("r[lengthof(r)] := { "name", ..., wire }"):
    the wire is the row's last field, literals and octetstring constants joined
    by "&"."""
    consts = dict(re.findall(r"const octetstring (\w+) := '([0-9A-Fa-f]*)'O;", ttcn))
    body = ttcn[ttcn.index('function ' + func):]
    body = body[:body.index('\n}\n')]
    out = []
    for name, rest in re.findall(r'r\[(?:sizeof|lengthof)\(r\)\] := \{ "([^"]+)",(.*?)\};\n', body, re.S):
        wires = re.findall(_WIRE + r"\s*$", rest.strip())
        if not wires:
            sys.exit('no octets in row ' + name)
        hexs = ''.join(consts[t] if t.startswith('c_') else t[1:-2]
                       for t in re.findall(_OCTETS, wires[-1]))
        out.append((name, bytes.fromhex(hexs)))
    return out


def write_pcap(messages, text2pcap_args, pcap, tmp, outgoing=None):
    """Writes the messages as one frame each into pcap (a hex dump in the
    folder tmp on the way), wrapped as text2pcap_args say; outgoing, one
    boolean per message, gives each its direction (text2pcap's O or I in front
    of its dump: the sender is the first side of the wrapping's ports)."""
    txt = os.path.join(tmp, 'in.txt')
    with open(txt, 'w') as f:
        for k, msg in enumerate(messages):
            if outgoing is not None:
                f.write('O\n' if outgoing[k] else 'I\n')
            for i in range(0, len(msg), 16):
                f.write('%06x ' % i + ' '.join('%02x' % b for b in msg[i:i + 16]) + '\n')
            f.write('\n')
    # (text2pcap writes a ruler of dashes to stderr for each frame even with -q.)
    subprocess.run(['text2pcap', '-q'] + (['-D'] if outgoing is not None else []) + list(text2pcap_args) +
                   [txt, pcap], check=True, capture_output=True)


def dissect(messages, text2pcap_args, tshark_args=()):
    """Returns tshark's verbose text of each message, in order. text2pcap_args
    say how the octets are wrapped (a link type, or -S for SCTP)."""
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'in.pcap')
        write_pcap(messages, text2pcap_args, pcap, tmp)
        verbose = subprocess.run(['tshark', '-n', '-r', pcap, '-V'] + list(tshark_args),
                                 capture_output=True, text=True).stdout
    frames = re.split(r'^Frame \d+:', verbose, flags=re.M)[1:]
    if len(frames) != len(messages):
        sys.exit('tshark dissected %d frames of %d' % (len(frames), len(messages)))
    return frames


def fields(messages, text2pcap_args, tshark_args, names):
    """For each message, a dict of the named tshark fields (occurrences joined
    by commas, empty when absent), with _ws.malformed and _ws.expert.severity
    beside them."""
    names = ['_ws.malformed', '_ws.expert.severity'] + list(names)
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'in.pcap')
        write_pcap(messages, text2pcap_args, pcap, tmp)
        rows = reader.tshark_rows(pcap, names, tshark_args, occurrence='a', aggregator=',', check=True)
    if len(rows) != len(messages):
        sys.exit('tshark gave %d lines for %d messages' % (len(rows), len(messages)))
    return rows


def frame_errors(frame, wants):
    """What is wrong with one dissected frame: a malformed packet or an expert
    error or warning, and each expected text that it lacks."""
    errs = []
    if 'Malformed' in frame or 'Expert Info (Error' in frame or 'Expert Info (Warn' in frame:
        errs.append('malformed or expert error')
    errs += ['missing ' + repr(want) for want in wants if want not in frame]
    return errs


def report(name, errs, frame):
    """Prints the outcome of one vector; returns 1 when it failed."""
    if errs:
        print('FAIL %s: %s\n%s' % (name, '; '.join(errs), frame))
        return 1
    print('ok   %s' % name)
    return 0
