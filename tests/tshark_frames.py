"""Dissects octet vectors with tshark, one frame per vector, for the tshark
checks of the test folders (import it after putting tests/ on sys.path)."""
import os
import re
import subprocess
import sys
import tempfile


def write_pcap(messages, text2pcap_args, tmp):
    """Writes the messages, one frame each, to a pcap in the folder tmp and
    returns its path. text2pcap_args say how the octets are wrapped (a link
    type, or -S for SCTP)."""
    txt = os.path.join(tmp, 'in.txt')
    pcap = os.path.join(tmp, 'in.pcap')
    with open(txt, 'w') as f:
        for msg in messages:
            for i in range(0, len(msg), 16):
                f.write('%06x ' % i + ' '.join('%02x' % b for b in msg[i:i + 16]) + '\n')
            f.write('\n')
    subprocess.run(['text2pcap', '-q'] + list(text2pcap_args) + [txt, pcap], check=True)
    return pcap


def dissect(messages, text2pcap_args, tshark_args=()):
    """Returns tshark's verbose text of each message, in order. text2pcap_args
    say how the octets are wrapped (a link type, or -S for SCTP)."""
    with tempfile.TemporaryDirectory() as tmp:
        pcap = write_pcap(messages, text2pcap_args, tmp)
        verbose = subprocess.run(['tshark', '-n', '-r', pcap, '-V'] + list(tshark_args),
                                 capture_output=True, text=True).stdout
    frames = re.split(r'^Frame \d+:', verbose, flags=re.M)[1:]
    if len(frames) != len(messages):
        sys.exit('tshark dissected %d frames of %d' % (len(frames), len(messages)))
    return frames
