#!/usr/bin/env python3
"""The comparisons of the scripted MSC's frames with a real MSC's captures, one module with
three cases: test case by test case against the recordings of every test case (below, the
main one), the order of the messages against an older recording of one test case
(compare_sequences, which trace_sequence_check runs), and the A interface's messages
against real_msc_frames.txt (compare_a_messages, which check_scripted_msc.py runs).  All
three decode both sides with tshark, through the one reader of tshark's rows.

Compares, test case by test case, what the scripted MSC sent in CI's run with
what a real MSC sent in its recording of the same test case
(run-2027-01-01/<Module>.<TC>.pcapng and .mncc.txt of the traces).

Both sides are decoded by tshark (the scripted MSC's frames, which it logs with
--frames, wrapped into a capture with text2pcap) and brought to one form: per
interface (bssmap, dtap, ranap, sgsap, gsup including the E messages, mgcp,
smpp, mncc) the sequence of the messages the MSC sent, each as its type and
the set of elements present in it:
  bssmap  BSSMAP message type, element identifiers (48.008 3.2.2)
  dtap    protocol and message type (MM, CC, SS, SMS with the RP type inside,
          RR, GCC, BCC), identifiers of the optional elements (24.008 10.5)
  ranap   procedure code and PDU kind, protocol IE identifiers (25.413 9.3)
  sgsap   message type, element identifiers (29.118 9.2)
  gsup    message type, IE identifiers
  mgcp    verb or response code, parameter lines (RFC 3435 3.2.2), and SDP
  smpp    command, optional parameter tags (SMPP 3.4 5.3)
  mncc    message type (the recording's MNCC messages come from the suite's
          log, which names their type and call reference only)
A difference is one of: a message the real MSC sent that the scripted MSC did
not ("missing X"), one the scripted MSC sent that the real MSC did not
("extra X"), an element present in the one and not in the other
("X: element E only in the recording" / "... only in CI's run"), and a test
case that ran on one side only.  Each difference is a (test case, interface,
text) triple; the order of messages shows as a missing and an extra one.  The
test cases of PER_SUBSCRIBER, whose subscribers run their procedures at the
same time, are compared subscriber by subscriber (subscribers()): each
subscriber's sequence on an interface against the same IMSI's in the
recording, so that how the subscribers interleave makes no difference.  A TCP
segment to the HLR that the recording saw twice (a retransmission) is one
message; one that carries several GSUP messages is each of them.

The table of differences (recording_differences.txt) gives each known
difference its reason.  A row is
  <test case patterns> | <interface> | <difference pattern> | <kind> | <reason>
with shell patterns (fnmatch) for the test cases (Module.TC, several apart by
blanks) and the difference;
kind is one of KINDS.  The comparison fails on a difference no row explains,
and on a row that explains none (so the table stays honest), except a row of
kind "timing", whose difference comes and goes with the machine's load.

  recording_compare.py --recordings DIR --table FILE --run MODULE=LOGDIR...
                       [--only PATTERN]... [--counts] [--write-rows FILE]
                       [--write-pruned FILE] [--counters]

With --counters it compares the MSC's StatsD counters instead (the interface
"statsd"): per test case, the sum of each counter's increments that the real
MSC reported while it ran (the recording's <Module>.<TC>.counters.txt, set-up
included) against the sum of the increments the scripted MSC made in CI's run
(its frame log keeps each as the StatsD line of it, iface "statsd"), each
given to the test case of the frame the scripted MSC logged last before it (the
message it counted, or the one that led to the count: a call released after
the next test case began counts for its own), else to the test case in whose
window of the main component's log it came, or after whose end it came before
the next one started (a count made at the test case's teardown is that test
case's).  A difference is
  "<counter>: +N in the recording, +M in CI's run"
for each counter whose sums differ (a counter one side never moved is +0
there); gauges are not compared.  Its table (counter_differences.txt) has the
form of the messages' table, interface "statsd".
LOGDIR is an every-testcase run's logs folder (tests/msc/every-testcase keeps
each shard's frames there as shard-<n>.frames.jsonl, beside shard-<n>/ with
the main component's log).  The frames are cut into test cases by the test
case's own connections (assign): an SCCP connection, an MNCC call, a GSUP
session or request, an MGCP call that began within a test case's window of
that log keeps all its frames in that test case, also those that come after
its end (a released call's DLCX); a frame of no connection goes by time.
--counts prints how many test cases each difference touches, most first;
--write-rows writes a row for each difference no row explains, one per
difference with its test cases, kind not-aligned, for a reason to be given;
--write-pruned writes the table again with each row cut down to the test cases
whose differences it explained in this run (after an alignment: what is left)."""
import argparse
import concurrent.futures
import difflib
import fnmatch
import glob
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTED_MSC = os.path.join(HERE, '..', 'scripted_msc')
sys.path.insert(0, SCRIPTED_MSC)
sys.path.insert(0, os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tools'))

import bssmap  # noqa: E402
import ipa  # noqa: E402
import sccp  # noqa: E402
import tshark_frames  # noqa: E402
from suiterun import reader  # noqa: E402

# The recordings' ports: the MSC's own M3UA association (each M3UA message is
# seen a second time between the suite and the STP), the HLR's GSUP port, the
# media gateway's MGCP port, the MSC's SMPP and SGs ports.
MSC_ASP_PORT = '1905'
# Where a capture did not see the MSC's own association (on some of the machines a run is
# dealt over, the MSC talks to its STP on another host), the MSC's messages are those the STP
# passes on from its port to the RAN with the MSC's point code as origin.
STP_PORT = '2905'
MSC_PC = '187'
HLR_PORT = '4222'
MGW_PORTS = ('2427', '2437')
SMPP_PORT = '2775'
SGS_PORT = '29118'

KINDS = {
    'switch': "the scripted MSC plays a fault or a switch in CI's run for that test case",
    'ci-run': "CI's every-testcase run does not play the test case as far as the recording (its configuration: "
              "no SCTP, no StatsD, a shortened guard)",
    'timing': "a timing CI does not control (the message comes or not with the peers' timing)",
    'allocated': 'a value the MSC allocates',
    'recording': "the recording's run differs from CI's (its configuration, its peers, its MSC's deviation)",
    'other-branch': 'changed on another branch',
    'not-aligned': 'the scripted MSC does not play it yet (to be aligned)',
}

INTERFACES = ('bssmap', 'dtap', 'ranap', 'sgsap', 'gsup', 'mgcp', 'smpp', 'mncc', 'statsd')

MGCP_PARAMS = ['rspack', 'bearerinfo', 'callid', 'connectionid', 'secondconnectionid', 'notifiedentity',
               'requestid', 'localconnectionoptions', 'connectionmode', 'reqevents', 'signalreq',
               'restartmethod', 'restartdelay', 'digitmap', 'observedevents', 'connectionparam',
               'reasoncode', 'eventstates', 'specificendpointid', 'secondendpointid', 'reqinfo',
               'quarantinehandling', 'detectedevents', 'capabilities', 'extension', 'extensioncritical']
DTAP_TYPES = (('gsm_a.dtap.msg_mm_type', 'MM'), ('gsm_a.dtap.msg_cc_type', 'CC'),
              ('gsm_a.dtap.msg_ss_type', 'SS'), ('gsm_a.dtap.msg_sms_type', 'SMS'),
              ('gsm_a.dtap.msg_rr_type', 'RR'), ('gsm_a.dtap.msg_gcc_type', 'GCC'),
              ('gsm_a.dtap.msg_bcc_type', 'BCC'))
FIELDS = (['frame.number', 'sctp.srcport', 'sctp.dstport', 'tcp.srcport', 'tcp.dstport', 'udp.srcport',
           'udp.dstport', 'm3ua.protocol_data_opc', 'gsm_a.bssmap.msgtype', 'gsm_a.bssmap.elem_id'] +
          [f for f, _ in DTAP_TYPES] +
          ['gsm_a.rp.msg_type', 'gsm_a.dtap.elem_id', 'ranap.procedureCode', 'ranap.RANAP_PDU', 'ranap.id',
           'sgsap.msg_type', 'sgsap.elem_id', 'gsup.msg_type', 'gsup.ie.iei', 'mgcp.req.verb',
           'mgcp.rsp.rspcode'] + ['mgcp.param.' + p for p in MGCP_PARAMS] +
          ['sdp.version', 'smpp.command_id', 'smpp.opt_param_tag', '_ws.col.Info'] +
          # who a message is for, in the test cases compared subscriber by subscriber
          ['m3ua.protocol_data_dpc', 'sccp.message_type', 'sccp.slr', 'sccp.dlr', 'e212.imsi', 'gsm_a.tmsi',
           'tcp.seq', 'tcp.len'])
PDU_KIND = {'0': 'initiating', '1': 'successful', '2': 'unsuccessful', '3': 'outcome'}
DECODE_AS = ['-d', 'udp.port==2437,mgcp', '-d', 'tcp.port==4222,gsm_ipa', '-d', 'tcp.port==2775,smpp',
             '-d', 'sctp.port==29118,sgsap']

# MNCC message types of interface version 8 by the names the suite's log gives them.
MNCC_TYPES = {
    0x101: 'SETUP_REQ', 0x102: 'SETUP_IND', 0x103: 'SETUP_RSP', 0x104: 'SETUP_CNF', 0x105: 'SETUP_COMPL_REQ',
    0x106: 'SETUP_COMPL_IND', 0x107: 'CALL_CONF_IND', 0x108: 'CALL_PROC_REQ', 0x109: 'PROGRESS_REQ',
    0x10A: 'ALERT_REQ', 0x10B: 'ALERT_IND', 0x10C: 'NOTIFY_REQ', 0x10D: 'NOTIFY_IND', 0x10E: 'DISC_REQ',
    0x10F: 'DISC_IND', 0x110: 'REL_REQ', 0x111: 'REL_IND', 0x112: 'REL_CNF', 0x113: 'FACILITY_REQ',
    0x114: 'FACILITY_IND', 0x115: 'START_DTMF_IND', 0x116: 'START_DTMF_RSP', 0x117: 'START_DTMF_REJ',
    0x118: 'STOP_DTMF_IND', 0x119: 'STOP_DTMF_RSP', 0x11A: 'MODIFY_REQ', 0x11B: 'MODIFY_IND',
    0x11C: 'MODIFY_RSP', 0x11D: 'MODIFY_CNF', 0x11E: 'MODIFY_REJ', 0x11F: 'HOLD_IND', 0x120: 'HOLD_CNF',
    0x121: 'HOLD_REJ', 0x122: 'RETRIEVE_IND', 0x123: 'RETRIEVE_CNF', 0x124: 'RETRIEVE_REJ',
    0x125: 'USERINFO_REQ', 0x126: 'USERINFO_IND', 0x127: 'REJ_REQ', 0x128: 'REJ_IND',
    0x204: 'RTP_CREATE', 0x205: 'RTP_CONNECT', 0x206: 'RTP_FREE', 0x400: 'SOCKET_HELLO'}


def _values(row, field):
    v = row.get(field, '')
    return [x for x in v.split(',') if x] if v else []


def _tshark_rows(pcap, decode_as=()):
    return reader.tshark_rows(pcap, FIELDS, ['-o', 'tcp.analyze_sequence_numbers:FALSE'] + DECODE_AS +
                              list(decode_as), occurrence='a', aggregator=',', check=True)


def _info(row):
    info = row.get('_ws.col.Info', '')
    # "SACK (Ack=1, Arwnd=106496) DT1 (BSSMAP) ..." of an SCTP packet bundling both
    while info.startswith('SACK (') and ') ' in info:
        info = info.split(') ', 1)[1]
    return info.strip()


def messages(row, transport):
    """[(interface, type, elements)] of the MSC's messages in one decoded frame;
    transport: 'ran' (BSSAP or RANAP over SCCP), 'gsup', 'mgcp', 'smpp', 'sgs'.
    A frame that carries another protocol inside (an E message's BSSMAP, an
    SGs message's NAS PDU, a HANDOVER COMMAND's RR message) counts as its outer
    message only."""
    out = []
    if transport == 'ran':
        if row['gsm_a.bssmap.msgtype']:
            out.append(('bssmap', 'BSSMAP ' + _values(row, 'gsm_a.bssmap.msgtype')[0],
                        frozenset(_values(row, 'gsm_a.bssmap.elem_id'))))
        if row['ranap.procedureCode']:
            kind = _values(row, 'ranap.RANAP_PDU')
            out.append(('ranap', 'RANAP %s %s' % (_values(row, 'ranap.procedureCode')[0],
                                                  PDU_KIND.get(kind[0] if kind else '', '?')),
                        frozenset(_values(row, 'ranap.id'))))
        if not row['gsm_a.bssmap.msgtype']:
            for field, what in DTAP_TYPES:
                if row[field]:
                    name = '%s %s' % (what, _values(row, field)[0])
                    if row['gsm_a.rp.msg_type']:
                        name += ' / RP ' + _values(row, 'gsm_a.rp.msg_type')[0]
                    out.append(('dtap', name, frozenset(_values(row, 'gsm_a.dtap.elem_id'))))
                    break
    elif transport == 'gsup' and row['gsup.msg_type']:
        types, ieis = _values(row, 'gsup.msg_type'), _values(row, 'gsup.ie.iei')
        # Several messages in one TCP segment: each begins with its IMSI (IEI 1).
        starts = [i for i, iei in enumerate(ieis) if iei == '1']
        if len(types) > 1 and len(starts) == len(types) and starts[0] == 0:
            for t, a, b in zip(types, starts, starts[1:] + [len(ieis)]):
                out.append(('gsup', 'GSUP ' + t, frozenset(ieis[a:b])))
        else:
            out.append(('gsup', 'GSUP ' + types[0], frozenset(ieis)))
    elif transport == 'mgcp' and (row['mgcp.req.verb'] or row['mgcp.rsp.rspcode']):
        name = 'MGCP ' + (row['mgcp.req.verb'] or row['mgcp.rsp.rspcode'])
        elems = {p for p in MGCP_PARAMS if row['mgcp.param.' + p]}
        if row['sdp.version']:
            elems.add('sdp')
        out.append(('mgcp', name, frozenset(elems)))
    elif transport == 'smpp' and row['smpp.command_id']:
        for cmd in _values(row, 'smpp.command_id'):
            out.append(('smpp', 'SMPP ' + cmd, frozenset(_values(row, 'smpp.opt_param_tag'))))
    elif transport == 'sgs' and row['sgsap.msg_type']:
        out.append(('sgsap', 'SGsAP ' + _values(row, 'sgsap.msg_type')[0],
                    frozenset(_values(row, 'sgsap.elem_id'))))
    return [(i, n, e, _info(row)) for i, n, e in out]


def _add(seq, msgs, subscriber=''):
    """msgs with their subscriber, one for all or (a GSUP segment's) one each."""
    subs = subscriber if isinstance(subscriber, list) and len(subscriber) == len(msgs) else [subscriber] * len(msgs)
    for (iface, name, elems, info), sub in zip(msgs, subs):
        seq.setdefault(iface, []).append((name, elems, info, sub if isinstance(sub, str) else ''))


# Test cases whose subscribers each run their own procedures at the same time as the
# others (sixteen location updates, then each its USSD): how their messages interleave on
# an interface is the scheduling of the peers' components and of the MSC, no procedure's,
# and comes different in every run.  They are compared subscriber by subscriber: each
# subscriber's messages on an interface in their order, against the same subscriber's (its
# IMSI) in the recording; what belongs to no subscriber (a RESET) is a sequence of its own.
PER_SUBSCRIBER = ('MSC_Tests.TC_multi_lu_and_m?_ussd', 'MSC_Tests_Iu.TC_iu_multi_lu_and_m?_ussd')

_SCCP_CONN_STARTS = ('0x01', '0x02')   # CR and CC: the sender's reference starts a connection


def subscribers(frames):
    """The subscriber (its IMSI, '' for none) of each frame, frames being
    [(row, sender, receiver)] in their order: the decoded frame (both directions)
    and the sides whose SCCP references its source and destination local
    reference are.  A frame's IMSI, the TMSI the MSC gave that IMSI (a paging
    response by TMSI) and the SCCP connection that carried either make one
    subscriber, so a DTAP message without an identity is the subscriber's of its
    connection.  A reference goes to a new connection at each CR or CC that
    chooses it; a frame of several SCCP messages (SCTP bundling) joins none, and
    so does a GSUP segment of several subscribers' messages (each message of it
    is its IMSI's: recording())."""
    parent, version, nodes_of = {}, {}, []

    def find(n):
        parent.setdefault(n, n)
        while parent[n] != n:
            parent[n] = parent[parent[n]]
            n = parent[n]
        return n
    for row, sender, receiver in frames:
        types = _values(row, 'sccp.message_type')
        nodes = []
        if len(types) <= 1:
            slr, dlr = _values(row, 'sccp.slr'), _values(row, 'sccp.dlr')
            if types and types[0] in _SCCP_CONN_STARTS and slr:
                version[(sender, slr[0])] = version.get((sender, slr[0]), 0) + 1
            nodes += [(side, ref[0], version.get((side, ref[0]), 0)) for side, ref in ((sender, slr), (receiver, dlr))
                      if ref]
            imsis = sorted(set(_values(row, 'e212.imsi')))
            # GSUP messages of two subscribers in one TCP segment say nothing of either
            nodes += [('imsi', v) for v in imsis] if len(imsis) <= 1 else []
            nodes += [('tmsi', v) for v in sorted(set(_values(row, 'gsm_a.tmsi')))]
        for n in nodes[1:]:
            parent[find(n)] = find(nodes[0])
        nodes_of.append(nodes)
    imsi_of = {}
    for n in sorted(x for x in parent if x[0] == 'imsi'):
        imsi_of.setdefault(find(n), n[1])
    return [imsi_of.get(find(nodes[0]), '') if nodes else '' for nodes in nodes_of]


def per_subscriber(tc, patterns=PER_SUBSCRIBER):
    return any(fnmatch.fnmatchcase(tc, p) for p in patterns)


# tshark's rows of each recording read so far, by its path, size and time: a comparison over
# several sets of CI's runs (its self-test's) decodes each recording once, not once a set.
_RECORDING_ROWS = {}


def _recording_rows(pcap):
    st = os.stat(pcap)
    key = (os.path.abspath(pcap), st.st_size, st.st_mtime_ns)
    if key not in _RECORDING_ROWS:
        _RECORDING_ROWS[key] = _tshark_rows(pcap)
    return _RECORDING_ROWS[key]


def _point_codes(row):
    """(OPC, DPC) of an M3UA row's first message."""
    return tuple((_values(row, f) or [''])[0] for f in ('m3ua.protocol_data_opc', 'm3ua.protocol_data_dpc'))


def _msc_hop(rows):
    """(from_msc, at_msc): whether an M3UA row is the MSC's message, and whether it is one
    to or from the MSC, each counted once: at the MSC's own association where the capture saw
    it, else on the STP's hops to the RAN by the MSC's point code."""
    if any(row['sctp.srcport'] == MSC_ASP_PORT for row in rows):
        return (lambda row: row['sctp.srcport'] == MSC_ASP_PORT,
                lambda row: MSC_ASP_PORT in (row['sctp.srcport'], row['sctp.dstport']))

    def from_msc(row):
        return row['sctp.srcport'] == STP_PORT and _point_codes(row)[0] == MSC_PC
    return (from_msc,
            lambda row: from_msc(row) or (row['sctp.dstport'] == STP_PORT and _point_codes(row)[1] == MSC_PC))


def recording(pcap, by_subscriber=False):
    """{interface: [(type, elements, tshark's summary, subscriber)]} of what the
    real MSC sent in a recording, its MNCC messages from the .mncc.txt beside it;
    the subscriber '' unless by_subscriber."""
    seq = {}
    rows = _recording_rows(pcap)
    from_msc, at_msc = _msc_hop(rows)
    subs = [''] * len(rows)
    if by_subscriber:
        # The M3UA frames at the MSC's hop, both ways, and GSUP, both ways.
        mine = [n for n, row in enumerate(rows) if
                (row['m3ua.protocol_data_opc'] and at_msc(row)) or
                HLR_PORT in (row['tcp.srcport'], row['tcp.dstport'])]
        pcs = [_point_codes(rows[n]) for n in mine]
        for n, sub in zip(mine, subscribers([(rows[n], *pc) for n, pc in zip(mine, pcs)])):
            subs[n] = sub
    segments = set()
    for row, sub in zip(rows, subs):
        if row['tcp.dstport'] == HLR_PORT and row['tcp.len'] not in ('', '0'):
            # A TCP retransmission (the loopback under load) carries the same octets again:
            # one message of the MSC, however often the capture saw it.
            segment = (row['tcp.srcport'], row['tcp.seq'], row['tcp.len'])
            if segment in segments:
                continue
            segments.add(segment)
        if row['m3ua.protocol_data_opc']:
            # Each message once: the hop nearest the MSC, from the MSC.
            if from_msc(row):
                _add(seq, messages(row, 'ran'), sub)
        elif row['sctp.srcport'] == SGS_PORT:
            _add(seq, messages(row, 'sgs'))
        elif row['tcp.dstport'] == HLR_PORT:
            msgs = messages(row, 'gsup')
            _add(seq, msgs, _values(row, 'e212.imsi') if by_subscriber and len(msgs) > 1 else sub)
        elif row['tcp.srcport'] == SMPP_PORT:
            _add(seq, messages(row, 'smpp'))
        elif row['udp.dstport'] in MGW_PORTS:
            _add(seq, messages(row, 'mgcp'))
    mncc = pcap[:-len('.pcapng')] + '.mncc.txt'
    if os.path.exists(mncc):
        for line in open(mncc):
            parts = line.split()
            if len(parts) >= 3 and parts[1] == 'MSC->CC':
                seq.setdefault('mncc', []).append((parts[2], frozenset(), ' '.join(parts[2:]), ''))
    return seq


# text2pcap wrapping of the scripted MSC's frames per interface it logs them on:
# its own side and the peer's of a made-up connection.
_WRAP = {
    'a': (['-T', '5000,40000'], ['-d', 'tcp.port==5000,gsm_ipa'], 'ran'),
    'iu': (['-T', '5001,40001'], ['-d', 'tcp.port==5001,gsm_ipa'], 'ran'),
    'gsup': (['-T', '40002,4222'], [], 'gsup'),
    'mgcp': (['-u', '40003,2427'], [], 'mgcp'),
    'smpp': (['-T', '2775,40005'], [], 'smpp'),
    'sgs': (['-S', '29118,40006,0'], [], 'sgs'),
}


def _decode_frames(iface, frames):
    """tshark's rows of the logged frames of one interface."""
    t2p, decode_as, _ = _WRAP[iface]
    return _rows_of_frames(frames, t2p, lambda pcap: _tshark_rows(pcap, decode_as), iface)


def _rows_of_frames(frames, t2p, read, iface):
    """read's rows (one per frame) of the logged frames of one interface, written into a
    capture by text2pcap's options t2p."""
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'f.pcap')
        write_pcap(frames, t2p, pcap)
        rows = read(pcap)
    if len(rows) != len(frames):
        raise RuntimeError('tshark gave %d rows for %d %s frames' % (len(rows), len(frames), iface))
    return rows


def mncc_name(octets):
    (kind,) = struct.unpack_from('<I', octets, 0)
    return 'MNCC_' + MNCC_TYPES.get(kind, '0x%x' % kind)


def scripted(frames, by_subscriber=PER_SUBSCRIBER):
    """{test case: {interface: [(type, elements, summary, subscriber)]}} of the
    scripted MSC's logged frames, each frame given to the test case named in its
    'tc'; the subscriber '' but in the test cases by_subscriber (patterns) names."""
    by_iface = {}
    for fr in frames:
        # What the MSC received only tells whose the messages of a test case compared by
        # subscriber are (the identity in a BSC's CONNECTION REQUEST).
        if fr['iface'] == 'mncc' or (fr['iface'] in _WRAP and (
                fr['dir'] == 'tx' or (fr['iface'] in ('a', 'iu', 'gsup') and per_subscriber(fr['tc'], by_subscriber)))):
            by_iface.setdefault(fr['iface'], []).append(fr)
    decoded = []
    for iface, mine in by_iface.items():
        if iface == 'mncc':
            decoded += [(fr, [('mncc', mncc_name(bytes.fromhex(fr['hex'])), frozenset(), '')], None)
                        for fr in mine if fr['dir'] == 'tx']
        else:
            decoded += [(fr, messages(row, _WRAP[iface][2]) if fr['dir'] == 'tx' else [], row)
                        for fr, row in zip(mine, _decode_frames(iface, mine))]
    decoded.sort(key=lambda x: x[0]['t'])
    subs = {}
    for tc in {fr['tc'] for fr, _, _ in decoded if per_subscriber(fr['tc'], by_subscriber)}:
        theirs = [(fr, row) for fr, _, row in decoded if fr['tc'] == tc and row is not None]
        sides = [('msc', ('peer', fr['iface'], fr.get('link', 0))) for fr, _ in theirs]
        found = subscribers([(row, *(side if fr['dir'] == 'tx' else side[::-1]))
                             for (fr, row), side in zip(theirs, sides)])
        subs.update({id(fr): sub for (fr, _), sub in zip(theirs, found)})
    out = {}
    for fr, msgs, _ in decoded:
        _add(out.setdefault(fr['tc'], {}), msgs, subs.get(id(fr), ''))
    return out


_TC_LINE = re.compile(r'^(\d\d):(\d\d):(\d\d\.\d+) .*?Test case (\w+) (started|finished)')


def windows(shard_dir, module):
    """[(Module.TC, start, end)] of the test cases in a shard's logs, in
    seconds of the day (the log's local time)."""
    out, started = [], {}
    for path in sorted(glob.glob(os.path.join(shard_dir, '*MTC*.log')) +
                       glob.glob(os.path.join(shard_dir, '*mtc*.log'))):
        # The log's times are of the day: a run past midnight goes on from 24:00.
        day, last = 0, None
        for line in open(path, errors='replace'):
            m = _TC_LINE.match(line)
            if not m:
                continue
            t = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
            if last is not None and t < last - _HALF_DAY:
                day += 86400
            last = t
            t += day
            if m.group(5) == 'started':
                started[m.group(4)] = t
            elif m.group(4) in started:
                out.append(('%s.%s' % (module, m.group(4)), started.pop(m.group(4)), t))
    return sorted(set(out), key=lambda w: w[1])


_HALF_DAY = 43200


def _day_seconds(epoch):
    lt = time.localtime(epoch)
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (epoch % 1)


# The connections a frame belongs to, by what identifies them on its interface:
# (starts, uses, ends), each a list of keys.  A frame that starts a connection
# gives it to the test case the frame's time falls in; a frame of a connection
# already started belongs to that connection's test case, whenever it comes (a
# released call's DLCX after its test case's end, a clear at the MSC's guard in
# the next one); a frame of no connection (a paging, a RESET, SMPP) goes by time.
_SCCP_CR, _SCCP_CC, _SCCP_CREF, _SCCP_RLSD, _SCCP_RLC, _SCCP_DT1 = 0x01, 0x02, 0x03, 0x04, 0x05, 0x06
_MNCC_CALL_STARTS = (0x101, 0x102)   # SETUP_REQ of an MT call, SETUP_IND of an MO call
_MNCC_HELLO = 0x400
_GSUP_IMSI, _GSUP_SESSION_ID, _GSUP_SESSION_STATE = 0x01, 0x30, 0x31
_GSUP_SESSION_BEGIN, _GSUP_SESSION_END = 1, 3
_MGCP_CALL_ID = re.compile(r'^\s*[Cc]\s*:\s*(\S+)', re.M)


def _sccp_keys(fr, octets):
    """An SCCP connection over IPA: both references, each by the side that
    chose it (the MSC's and the peer's may be equal) and the IPA link (two BSCs
    choose theirs alike).  A message carries the receiver's reference as its
    destination and the sender's as its source (Q.713 4)."""
    if len(octets) < 4 or octets[2] != 0xFD:
        return [], [], []
    body = octets[3:]
    t = body[0]
    me, peer = ('msc', 'peer') if fr['dir'] == 'tx' else ('peer', 'msc')
    link = fr.get('link', 0)

    def key(side, ref):
        return ('sccp', fr['iface'], link, side, bytes(ref))
    if t == _SCCP_CR and len(body) >= 4:
        return [key(me, body[1:4])], [], []
    if t == _SCCP_CC and len(body) >= 7:
        return [], [key(peer, body[1:4]), key(me, body[4:7])], []
    if t in (_SCCP_RLSD, _SCCP_RLC) and len(body) >= 7:
        keys = [key(peer, body[1:4]), key(me, body[4:7])]
        return [], keys, keys if t == _SCCP_RLC else []
    if t in (_SCCP_DT1, _SCCP_CREF) and len(body) >= 4:
        keys = [key(peer, body[1:4])]
        return [], keys, keys if t == _SCCP_CREF else []
    return [], [], []


def _gsup_keys(octets):
    """A GSUP session (its Session ID, from BEGIN to END), else a request and
    its result or error (the message type's two low bits: 0 request, 1 error,
    2 result), by the subscriber's IMSI."""
    if len(octets) < 5 or octets[2] != 0xEE or octets[3] != 0x05:
        return [], [], []
    msg = octets[4:]
    ies, i = {}, 1
    while i + 2 <= len(msg) and i + 2 + msg[i + 1] <= len(msg):
        ies.setdefault(msg[i], bytes(msg[i + 2:i + 2 + msg[i + 1]]))
        i += 2 + msg[i + 1]
    if _GSUP_SESSION_ID in ies:
        k = ('gsup-session', ies[_GSUP_SESSION_ID])
        state = ies.get(_GSUP_SESSION_STATE, b'\0')[:1]
        if state == bytes([_GSUP_SESSION_BEGIN]):
            return [k], [], []
        return [], [k], [k] if state == bytes([_GSUP_SESSION_END]) else []
    if _GSUP_IMSI not in ies:
        return [], [], []
    k = ('gsup', ies[_GSUP_IMSI], msg[0] & ~3)
    kind = msg[0] & 3
    if kind == 0:
        return [k], [], []
    if kind in (1, 2):
        return [], [k], [k]
    return [], [k], []


def connection_keys(fr):
    """(starts, uses, ends) of a logged frame: the keys of the connections it
    belongs to (SCCP connections, MNCC call references, GSUP sessions and
    requests, MGCP call ids)."""
    try:
        octets = bytes.fromhex(fr['hex'])
    except (KeyError, ValueError):
        return [], [], []
    iface = fr['iface']
    if iface in ('a', 'iu'):
        return _sccp_keys(fr, octets)
    if iface == 'gsup':
        return _gsup_keys(octets)
    if iface == 'mncc' and len(octets) >= 8:
        kind, callref = struct.unpack_from('<II', octets, 0)
        if kind == _MNCC_HELLO or callref == 0:
            return [], [], []
        k = ('mncc', callref)
        return ([k], [], []) if kind in _MNCC_CALL_STARTS else ([], [k], [])
    if iface == 'mgcp':
        text = octets.decode('latin-1')
        m = _MGCP_CALL_ID.search(text)
        if not m:
            return [], [], []
        k = ('mgcp', m.group(1))
        return ([k], [], []) if text.startswith('CRCX') else ([], [k], [])
    return [], [], []


def assign(frames, wins):
    """Gives each frame ({'t': epoch, ...}) its test case ('tc') and returns
    those that have one: by the connection it belongs to where that connection
    started within a test case, else by the window (Module.TC, start, end) its
    time falls in; a frame of neither is left out."""
    owner, out = {}, []
    first = wins[0][1] if wins else 0
    for fr in sorted(frames, key=lambda f: f['t']):
        t = _day_seconds(fr['t'])
        if t < first - _HALF_DAY:
            # after midnight, as the windows of a run that went past it
            t += 86400
        by_time = next((tc for tc, start, end in wins if start <= t <= end), None)
        starts, uses, ends = connection_keys(fr)
        joined = next((owner[k] for k in uses if k in owner), None)
        tc = by_time if joined is None else joined
        # Only a start makes a connection the test case's; a use joins its other keys (the
        # SCCP CONNECTION CONFIRM's own reference) to one already started.
        for k in starts + (uses if joined is not None else []):
            if tc is not None and (k in starts or k not in owner):
                owner[k] = tc
        for k in ends:
            owner.pop(k, None)
        if tc is not None:
            fr['tc'] = tc
            out.append(fr)
    return out


def ci_runs(module, logdir, by_subscriber=PER_SUBSCRIBER):
    """{Module.TC: {interface: [...]}} of an every-testcase run's logs folder,
    the test cases by_subscriber names compared subscriber by subscriber."""
    def shard_runs(frames_path):
        shard = os.path.join(logdir, os.path.basename(frames_path).split('.')[0])
        wins = windows(shard, module)
        with open(frames_path) as f:
            frames = [json.loads(line) for line in f if line.strip()]
        seqs = scripted(assign(frames, wins), by_subscriber)
        return {tc: seqs.get(tc, {}) for tc, _, _ in wins}
    # Each shard's frames are decoded by tshark, one run per interface: the shards side by side,
    # as the recordings are (compare_all), most of the comparison's time being those runs.
    out = {}
    paths = sorted(glob.glob(os.path.join(logdir, 'shard-*.frames.jsonl')))
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for seqs in pool.map(shard_runs, paths):
            out.update(seqs)
    return out


_VERDICT_LINE = re.compile(r'^(?:ok|FAIL)\s+(\w+): (\w+)(?: \((.*)\))?\s*$', re.M)


def ci_verdicts(module, logdir):
    """{Module.TC: (verdict, reason)} of an every-testcase run's shards, as their
    runner printed them (shard-<n>.out)."""
    out = {}
    for path in sorted(glob.glob(os.path.join(logdir, 'shard-*.out'))):
        with open(path, errors='replace') as f:
            for tc, verdict, reason in _VERDICT_LINE.findall(f.read()):
                out['%s.%s' % (module, tc)] = (verdict, reason)
    return out


def recorded_verdicts(recordings):
    """{TC: verdict} of the recordings' run (verdicts.txt), without the module."""
    out = {}
    try:
        with open(os.path.join(recordings, 'verdicts.txt'), errors='replace') as f:
            for line in f:
                words = line.split()
                if len(words) >= 2:
                    out[words[0]] = words[1]
    except OSError:
        pass
    return out


def _diff_seq(real, ours):
    """The differences of one interface's two sequences of (type, elements, _)."""
    import difflib
    out = set()
    sm = difflib.SequenceMatcher(None, [m[0] for m in real], [m[0] for m in ours], autojunk=False)
    for op, a1, a2, b1, b2 in sm.get_opcodes():
        if op == 'equal':
            for (name, re_, *_), (_, oe, *_) in zip(real[a1:a2], ours[b1:b2]):
                for e in sorted(re_ - oe):
                    out.add('%s: element %s only in the recording' % (name, e))
                for e in sorted(oe - re_):
                    out.add("%s: element %s only in CI's run" % (name, e))
            continue
        for name, *_ in real[a1:a2]:
            out.add('missing ' + name)
        for name, *_ in ours[b1:b2]:
            out.add('extra ' + name)
    return out


def differences(real, ours):
    """{(interface, text)} between a recording's and a run's sequences, each
    subscriber's messages against the same subscriber's."""
    out = set()
    for iface in INTERFACES:
        theirs, mine = real.get(iface, []), ours.get(iface, [])
        for sub in sorted({m[3] for m in theirs + mine}):
            out |= {(iface, d) for d in _diff_seq([m for m in theirs if m[3] == sub],
                                                  [m for m in mine if m[3] == sub])}
    return out


# ---- the counters (--counters) ----

def recorded_counts(recordings):
    """{Module.TC: {counter: sum}} of the recordings' <Module>.<TC>.counters.txt:
    a line "<name> +N" is a counter and the sum of its increments, one with
    "gauge" the values a gauge took, which are left out."""
    out = {}
    for path in glob.glob(os.path.join(recordings, '*.counters.txt')):
        counts = {}
        for line in open(path, errors='replace'):
            words = line.split()
            if len(words) == 2 and re.fullmatch(r'[+-]\d+', words[1]):
                counts[words[0]] = counts.get(words[0], 0) + int(words[1])
        out[os.path.basename(path)[:-len('.counters.txt')]] = counts
    return out


_STATSD_LINE = re.compile(r'^([^:|]+):(-?\d+)\|c$')


def ci_counts(module, logdir):
    """{Module.TC: {counter: sum}} of an every-testcase run's logs folder: the
    increments its scripted MSCs logged (iface "statsd"), each given to the
    test case of the frame logged last before it that has one (assign): the
    MSC counts as it takes or sends a message, so a count that came after the
    next test case had started, for a message of a connection of the one
    before (a call released at its end), is the earlier one's.  A count before
    any such frame goes to the last test case of its shard that had started
    when it came."""
    out = {}
    for frames_path in sorted(glob.glob(os.path.join(logdir, 'shard-*.frames.jsonl'))):
        shard = os.path.join(logdir, os.path.basename(frames_path).split('.')[0])
        wins = windows(shard, module)
        for tc, _, _ in wins:
            out.setdefault(tc, {})
        if not wins:
            continue
        first = wins[0][1]
        frames = [json.loads(line) for line in open(frames_path) if line.strip()]
        assign([fr for fr in frames if fr.get('iface') != 'statsd'], wins)
        last = None
        for fr in sorted(frames, key=lambda f: f['t']):
            if fr.get('iface') != 'statsd':
                last = fr.get('tc', last)
                continue
            m = _STATSD_LINE.match(bytes.fromhex(fr['hex']).decode('latin-1'))
            if not m:
                continue
            tc = last
            if tc is None:
                t = _day_seconds(fr['t'])
                if t < first - _HALF_DAY:
                    t += 86400
                for name, start, _ in wins:
                    if start <= t:
                        tc = name
            if tc is not None:
                counts = out[tc]
                counts[m.group(1)] = counts.get(m.group(1), 0) + int(m.group(2))
    return out


def count_differences(real, ours):
    """{('statsd', text)} between two {counter: sum}."""
    out = set()
    for name in sorted(set(real) | set(ours)):
        a, b = real.get(name, 0), ours.get(name, 0)
        if a != b:
            out.add(('statsd', "%s: %+d in the recording, %+d in CI's run" % (name, a, b)))
    return out


def compare_counts(recordings, runs, only=()):
    """{(tc, 'statsd' or '*', text)} over every test case with recorded counts
    and every one that ran in CI of a module recorded, runs {Module.TC: {counter: sum}}."""
    recorded = recorded_counts(recordings)
    return _compared(_names(recorded, runs, only), recorded, runs, 'recorded counts',
                     lambda tc: count_differences(recorded[tc], runs[tc]))


class Row:
    def __init__(self, lineno, tc, iface, diff, kind, reason):
        self.lineno, self.tc, self.iface, self.diff, self.kind, self.reason = lineno, tc, iface, diff, kind, reason
        self.used = 0

    def explains(self, tc, iface, diff):
        return (any(fnmatch.fnmatchcase(tc, p) for p in self.tc.split()) and
                (self.iface == '*' or self.iface == iface) and fnmatch.fnmatchcase(diff, self.diff))


def read_table(path):
    rows, errors = [], []
    for n, line in enumerate(open(path), 1):
        line = line.rstrip('\n')
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        parts = [p.strip() for p in line.split('|')]
        if len(parts) != 5 or not all(parts):
            errors.append('%s:%d: a row has five fields, none empty: %s' % (path, n, line))
            continue
        if parts[3] not in KINDS:
            errors.append('%s:%d: kind %r is none of %s' % (path, n, parts[3], ', '.join(KINDS)))
            continue
        if parts[1] != '*' and parts[1] not in INTERFACES:
            errors.append('%s:%d: interface %r is none of %s' % (path, n, parts[1], ', '.join(INTERFACES)))
            continue
        rows.append(Row(n, *parts))
    return rows, errors


def judge(found, rows):
    """(unexplained differences, rows that explain none) of found
    {(tc, iface, text)}; each difference counts against the first row that
    explains it."""
    unexplained = []
    for tc, iface, diff in sorted(found):
        row = next((r for r in rows if r.explains(tc, iface, diff)), None)
        if row:
            row.used += 1
        else:
            unexplained.append((tc, iface, diff))
    stale = [r for r in rows if not r.used and r.kind != 'timing']
    return unexplained, stale


def write_pruned(table, found, rows, path):
    """The table again with each row's test cases cut down to those whose
    differences it explained (a pattern kept while it explains one), and a row
    that explains none left out: after an alignment, what remains to explain."""
    judge(found, rows)
    hits = {}
    for tc, iface, diff in sorted(found):
        row = next((r for r in rows if r.explains(tc, iface, diff)), None)
        if row:
            hits.setdefault(row.lineno, set()).add(tc)
    by_line = {r.lineno: r for r in rows}
    with open(path, 'w') as out:
        for n, line in enumerate(open(table), 1):
            r = by_line.get(n)
            if r is None:
                out.write(line)
                continue
            keep = [p for p in r.tc.split() if any(fnmatch.fnmatchcase(tc, p) for tc in hits.get(n, ()))]
            if keep:
                out.write(' | '.join([' '.join(keep), r.iface, r.diff, r.kind, r.reason]) + '\n')


def compare_all(recordings, runs, only=(), by_subscriber=PER_SUBSCRIBER):
    """{(tc, iface, text)} over every recorded test case (and every one that
    ran in CI of a module recorded), runs {Module.TC: sequences} (those of the
    test cases by_subscriber names by subscriber, as ci_runs gave them)."""
    pcaps = {os.path.basename(p)[:-len('.pcapng')]: p
             for p in glob.glob(os.path.join(recordings, '*.pcapng'))}
    names = _names(pcaps, runs, only)
    todo = [tc for tc in names if tc in pcaps and tc in runs]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        reals = dict(zip(todo, pool.map(lambda tc: recording(pcaps[tc], per_subscriber(tc, by_subscriber)), todo)))
    return _compared(names, pcaps, runs, 'recording', lambda tc: differences(reals[tc], runs[tc]))


def _names(recorded, runs, only):
    """The test cases to compare: those recorded or run in CI, of a module CI ran (and that
    --only names, where it names any)."""
    modules = {tc.split('.')[0] for tc in runs}
    return sorted(tc for tc in set(recorded) | set(runs)
                  if tc.split('.')[0] in modules and (not only or any(fnmatch.fnmatchcase(tc, o) for o in only)))


def _compared(names, recorded, runs, what, diff):
    """{(tc, iface, text)} of the test cases named: one that what of the recording
    lacks, one that CI's run lacks, the differences diff(tc) of one in both."""
    found = set()
    for tc in names:
        if tc not in recorded:
            found.add((tc, '*', 'no %s of the test case' % what))
        elif tc not in runs:
            found.add((tc, '*', "the test case did not run in CI's run"))
        else:
            found |= {(tc, i, d) for i, d in diff(tc)}
    return found


def report(found, rows, errors, counts=False, out=sys.stdout, stale_check=True, verdicts=None,
           recorded=None):
    """Prints the unexplained differences and the stale rows (a partial
    comparison, stale_check False, cannot tell those); 1 when there are any.
    Each test case with unexplained differences is named once more with how it
    ended in CI's run (verdicts, from ci_verdicts) beside the recording's verdict
    (recorded): a test case that CI's run ended early misses the rest of its
    messages, which is no difference of the MSC's."""
    unexplained, stale = judge(found, rows)
    stale = stale if stale_check else []
    for e in errors:
        print('FAIL  ' + e, file=out)
    if counts:
        by = {}
        for tc, iface, diff in found:
            by.setdefault((iface, diff), set()).add(tc)
        for (iface, diff), tcs in sorted(by.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            print('%4d  %-7s %s   (%s)' % (len(tcs), iface, diff, ', '.join(sorted(tcs)[:3]) +
                                           (', ...' if len(tcs) > 3 else '')), file=out)
    for tc, iface, diff in unexplained:
        print('FAIL  %s | %s | %s: no row of the table explains it' % (tc, iface, diff), file=out)
    for tc in sorted({u[0] for u in unexplained}):
        if verdicts and tc in verdicts:
            verdict, reason = verdicts[tc]
            print("note  %s ended %s in CI's run%s; the recording's run: %s" %
                  (tc, verdict, ' (%s)' % reason if reason else '',
                   (recorded or {}).get(tc.split('.', 1)[-1], 'no verdict')), file=out)
    for r in stale:
        print('FAIL  row %d (%s | %s | %s) explains no difference any more: remove it' %
              (r.lineno, r.tc, r.iface, r.diff), file=out)
    kinds = {}
    for r in rows:
        kinds[r.kind] = kinds.get(r.kind, 0) + 1
    print('recording_compare: %d differences, %d explained by %d rows (%s), %d unexplained, %d rows stale' %
          (len(found), len(found) - len(unexplained), len(rows),
           ', '.join('%s %d' % kv for kv in sorted(kinds.items())), len(unexplained), len(stale)), file=out)
    return 1 if unexplained or stale or errors else 0



# --- the order of the MSC's messages against an older recording -------------------------
# The MSC's message sequence per interface as tshark decodes it, from a recording of a real
# MSC (SCTP/M3UA towards its STP, IPA to the HLR, MGCP) and from the frames the scripted MSC
# logged, compared message by message in order (tests/msc/traces/trace_sequence_check runs a
# test case and this).  A message is named by the codes tshark decodes in it: the SCCP message
# type and the BSSMAP or DTAP message type inside (A interface), the RANAP procedure and
# outcome and the NAS message carried (Iu-CS), the GSUP message type or IPA CCM message (the
# HLR link), the MGCP verb or response code.

SEQUENCE_FIELDS = ['frame.number', 'sctp.srcport', 'sctp.dstport', 'tcp.srcport', 'tcp.dstport', 'udp.srcport',
          'udp.dstport', 'm3ua.protocol_data_opc', 'm3ua.protocol_data_dpc', 'sccp.message_type',
          'sccp.called.pc', 'sccp.calling.pc',
          'gsm_a.bssmap.msgtype', 'gsm_a.dtap.msg_mm_type', 'gsm_a.dtap.msg_cc_type', 'gsm_a.dtap.msg_rr_type',
          'gsm_a.dtap.msg_gcc_type', 'gsm_a.dtap.msg_ss_type', 'gsm_a.dtap.msg_sms_type',
          'ranap.procedureCode', 'ranap.RANAP_PDU', 'gsup.msg_type', 'ipaccess.msg_type', 'mgcp.req.verb',
          'mgcp.rsp.rspcode', '_ws.col.Info']
# Keep-alives come and go with the timing of a run, not with the procedure.
IPA_PING_PONG = {'0x00', '0x01'}


def _sequence_rows(pcap, decode_as=()):
    return reader.tshark_rows(pcap, SEQUENCE_FIELDS, ['-o', 'tcp.analyze_sequence_numbers:FALSE'] + list(decode_as),
                              check=True)


def sequence_name(row):
    """The message's name by its codes, or None for a frame without one
    that counts (SCTP and M3UA management, TCP segments, keep-alives)."""
    parts = []
    if row['sccp.message_type']:
        parts.append('SCCP ' + row['sccp.message_type'])
    if row['gsm_a.bssmap.msgtype']:
        parts.append('BSSMAP ' + row['gsm_a.bssmap.msgtype'])
    if row['ranap.procedureCode']:
        parts.append('RANAP %s %s' % (row['ranap.procedureCode'],
                                      PDU_KIND.get(row['ranap.RANAP_PDU'], row['ranap.RANAP_PDU'])))
    for f, what in (('gsm_a.dtap.msg_mm_type', 'MM'), ('gsm_a.dtap.msg_cc_type', 'CC'),
                    ('gsm_a.dtap.msg_rr_type', 'RR'), ('gsm_a.dtap.msg_gcc_type', 'GCC'),
                    ('gsm_a.dtap.msg_ss_type', 'SS'), ('gsm_a.dtap.msg_sms_type', 'SMS')):
        if row[f]:
            parts.append('%s %s' % (what, row[f]))
    if row['gsup.msg_type']:
        parts.append('GSUP %s' % row['gsup.msg_type'])
    elif row['ipaccess.msg_type'] and row['ipaccess.msg_type'] not in IPA_PING_PONG:
        parts.append('IPA CCM %s' % row['ipaccess.msg_type'])
    if row['mgcp.req.verb']:
        parts.append('MGCP ' + row['mgcp.req.verb'])
    elif row['mgcp.rsp.rspcode']:
        parts.append('MGCP ' + row['mgcp.rsp.rspcode'])
    return ' / '.join(parts) or None


def sequence_of_recording(pcap):
    """{interface: [(direction, name, tshark's summary)]} of the MSC in a
    recording; direction 'tx' for what the MSC sent, 'rx' for what it got.
    Each M3UA message crosses the STP: only the hop at the MSC's own
    association counts.  A peer point code that carried RANAP is an RNC,
    so its SCCP messages are Iu-CS ones."""
    rows = _sequence_rows(pcap, ['-d', 'udp.port==2437,mgcp'])
    rncs = set()
    for row in rows:
        if row['ranap.procedureCode'] and row['m3ua.protocol_data_opc']:
            rncs |= {row['m3ua.protocol_data_opc'], row['m3ua.protocol_data_dpc']}
    seq = {}
    for row in rows:
        name = sequence_name(row)
        if not name:
            continue
        if row['m3ua.protocol_data_opc']:
            if row['sctp.srcport'] == MSC_ASP_PORT:
                d, peer = 'tx', row['m3ua.protocol_data_dpc']
            elif row['sctp.dstport'] == MSC_ASP_PORT:
                d, peer = 'rx', row['m3ua.protocol_data_opc']
            else:
                continue
            iface = 'iu' if peer in rncs else 'a'
        elif HLR_PORT in (row['tcp.dstport'], row['tcp.srcport']):
            d, iface = ('tx' if row['tcp.dstport'] == HLR_PORT else 'rx'), 'gsup'
        elif row['udp.dstport']:
            d, iface = ('tx' if row['udp.dstport'] in MGW_PORTS else 'rx'), 'mgcp'
        else:
            continue
        seq.setdefault(iface, []).append((d, name, _info(row)))
    return seq


# text2pcap wrapping of the scripted MSC's frames per interface: the MSC's
# side and the peer's side of a made-up connection, and the dissector.
_SEQUENCE_WRAP = {
    'a': (['-T', '5000,40000'], ['-d', 'tcp.port==5000,gsm_ipa']),
    'iu': (['-T', '5001,40001'], ['-d', 'tcp.port==5001,gsm_ipa']),
    'gsup': (['-T', '40002,%s' % HLR_PORT], []),
    'mgcp': (['-u', '40003,2427'], []),
}


def write_pcap(frames, t2p, pcap):
    """The logged frames as a capture, wrapped by text2pcap's options t2p, each in the
    direction it went (what the MSC sent from the first side of the wrapping)."""
    tshark_frames.write_pcap([bytes.fromhex(fr['hex']) for fr in frames], t2p, pcap, os.path.dirname(pcap),
                             outgoing=[fr['dir'] == 'tx' for fr in frames])


def sequence_of_frames(frames):
    """The same of the scripted MSC's logged frames (both directions)."""
    seq = {}
    for iface, (t2p, decode_as) in _SEQUENCE_WRAP.items():
        mine = [f for f in frames if f['iface'] == iface]
        if not mine:
            continue
        rows = _rows_of_frames(mine, t2p, lambda pcap: _sequence_rows(pcap, decode_as), iface)
        for fr, row in zip(mine, rows):
            name = sequence_name(row)
            # SCCPlite's own IPA messages on the RAN links have no part in
            # the M3UA recordings.
            if name and (iface not in ('a', 'iu') or row['sccp.message_type']):
                seq.setdefault(iface, []).append((fr['dir'], name, _info(row)))
    return seq


# Left out of the comparison: the MSC's own RESET towards a RAN, which the
# same MSC sends or not depending on whether the RAN's route came up before
# the RAN reset (both occur in the recordings), and SCCP inactivity tests,
# which come with the time a connection lasts.
SEQUENCE_IGNORED = {'SCCP 0x09 / BSSMAP 0x30', 'SCCP 0x09 / RANAP 9 initiating', 'SCCP 0x10'}


def sent(seq):
    return [(n, i) for d, n, i in seq if d == 'tx' and n not in SEQUENCE_IGNORED]


def compare_sequences(real_seq, ours, prefix=False, until=None, peer_timed=None, unasked=None):
    """[(interface, diff lines)] for each interface on which the scripted
    MSC's sequence of sent messages differs from the real MSC's; empty when
    they agree.  prefix: the recording ended early (the suite's side broke
    off), so only as many of the scripted MSC's messages count as the real
    MSC sent; until {interface: name}: the recording counts up to the first
    message of that name only (where the suite broke off, what follows on
    that interface came of its fault); peer_timed {interface: names}: each
    of these messages goes out when a peer on another interface asks for it
    (a CALL PROCEEDING when call control sends its request), so that its
    place among the others follows the peers' timing: it must be sent as
    often as the real MSC sent it, wherever it stands; unasked {interface:
    names}: messages the MSC sends when a peer asks for them that the
    recording's peer never asked for (the CONNECT ACKNOWLEDGE of a call to
    the mobile, after call control's SETUP COMPLETE request): the recording
    must hold none, and the scripted MSC's are left out."""
    out = []
    until = until or {}
    peer_timed = peer_timed or {}
    unasked = unasked or {}
    for iface in sorted(set(real_seq) | set(ours)):
        r, o = sent(real_seq.get(iface, [])), sent(ours.get(iface, []))
        skipped = unasked.get(iface, ())
        held = sorted({n for n, _ in r if n in skipped})
        if held:
            out.append((iface, ['%s: the real MSC sent it, where the recording was said to ask for none' % n
                                for n in held]))
            continue
        o = [x for x in o if x[0] not in skipped]
        if iface in until:
            names = [n for n, _ in r]
            if until[iface] not in names:
                out.append((iface, ['the real MSC sent no %s' % until[iface]]))
                continue
            r = r[:names.index(until[iface]) + 1]
        if prefix or iface in until:
            o = o[:len(r)]
        free = peer_timed.get(iface, ())
        counts = ['%s: the real MSC sent it %d times, the scripted MSC %d' % (n, rn, on)
                  for n, rn, on in ((n, [m for m, _ in r].count(n), [m for m, _ in o].count(n))
                                    for n in sorted(free)) if rn != on]
        if counts:
            out.append((iface, counts))
            continue
        r, o = [x for x in r if x[0] not in free], [x for x in o if x[0] not in free]
        if [n for n, _ in r] == [n for n, _ in o]:
            continue
        info = {}
        for n, i in r + o:
            info.setdefault(n, i)
        diff = difflib.unified_diff([n for n, _ in r], [n for n, _ in o], 'real MSC', 'scripted MSC',
                                    n=2, lineterm='')
        out.append((iface, ['%s  (%s)' % (line, info[line[1:]])
                            if line[:1] in '+- ' and line[1:] in info else line for line in diff]))
    return out



# --- the A interface's messages against the real MSC's of real_msc_frames.txt ---------------
# For each message type there, the message of the same type that the scripted MSC sent must
# decode in tshark to the same elements (check_scripted_msc.py): BSSMAP messages compared by
# their element identifiers (their contents differ: the real MSC offered more codecs), layer 3
# and SCCP messages by the names of all fields tshark decodes in them.

A_PORT = 5000
LOCAL_REF = b'\x00\x00\x01'


def real_a_frames(path=os.path.join(SCRIPTED_MSC, 'real_msc_frames.txt')):
    rows = []
    for line in open(path):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        layer, rest = line.split(' ', 1)
        name, hexs = rest.rsplit(' ', 1)
        rows.append((layer, name.strip(), bytes.fromhex(hexs)))
    return rows


def key_of_sccp(msg):
    return ('sccp', msg[0])


def key_of_bssap(pdu):
    kind = bssmap.decode_bssap(pdu)
    if kind[0] == 'bssmap':
        return ('bssmap', kind[1][0])
    l3 = kind[2]
    return ('dtap', l3[0] & 0x0F, l3[1] & 0x3F)


def _wrap(layer, octets):
    """An IPA frame around a real message, as the scripted MSC's frames are."""
    if layer == 'sccp':
        return ipa.frame(ipa.STREAM_SCCP, octets)
    kind = bssmap.decode_bssap(octets)
    if kind[0] == 'bssmap' and kind[1][0] == bssmap.RESET_ACK:
        return ipa.frame(ipa.STREAM_SCCP, sccp.udt(sccp.address(), sccp.address(), octets))
    return ipa.frame(ipa.STREAM_SCCP, sccp.dt1(LOCAL_REF, octets))


def _a_names(frames):
    """Per frame: the field names tshark decodes in its SCCP and BSSAP
    layers, and the element identifiers of its BSSMAP message."""
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'c.pcap')
        tshark_frames.write_pcap(frames, ['-T', '%d,40000' % A_PORT], pcap, tmp)
        pdml = subprocess.run(['tshark', '-n', '-r', pcap, '-d', 'tcp.port==%d,gsm_ipa' % A_PORT,
                               '-T', 'pdml'], capture_output=True, text=True).stdout
    out = []
    for packet in pdml.split('<packet>')[1:]:
        body = packet[packet.find('<proto name="sccp"'):]
        names = set(re.findall(r'<field name="((?:sccp|gsm_a)\.[\w.]+)"', body))
        # local references and pointers say nothing about the message's content
        names -= {'sccp.dlr', 'sccp.slr', 'sccp.lr', 'sccp.variable_pointer1',
                  'sccp.optional_pointer', 'sccp.ssn', 'sccp.called.pc', 'sccp.calling.pc'}
        elems = set(re.findall(r'<field name="gsm_a\.bssmap\.elem_id"[^>]*show="(0x[0-9a-f]+)"', body))
        out.append((names, elems))
    return out


def compare_a_messages(ours_by_key):
    """ours_by_key: key -> the scripted MSC's IPA frame of that type.
    Returns (name, ok, explanation) per real message."""
    results, pairs = [], []
    for layer, name, octets in real_a_frames():
        key = key_of_sccp(octets) if layer == 'sccp' else key_of_bssap(octets)
        if key not in ours_by_key:
            results.append((name, False, 'the scripted MSC sent no such message'))
            continue
        pairs.append((name, key, _wrap(layer, octets), ours_by_key[key]))
    decoded = _a_names([f for p in pairs for f in (p[2], p[3])])
    for i, (name, key, _, _) in enumerate(pairs):
        (real_names, real_elems), (our_names, our_elems) = decoded[2 * i], decoded[2 * i + 1]
        if key[0] == 'bssmap':
            ok = real_elems == our_elems
            why = 'elements %s, the real MSC\'s %s' % (sorted(our_elems), sorted(real_elems))
        else:
            ok = real_names == our_names
            why = 'fields only ours: %s; only the real MSC\'s: %s' % (
                sorted(our_names - real_names), sorted(real_names - our_names))
        results.append((name, ok, why))
    return results


def index_frames(ipa_frames):
    """The first frame of each message type among the scripted MSC's A
    interface frames."""
    out = {}
    for f in ipa_frames:
        if len(f) < 4 or f[2] != ipa.STREAM_SCCP:
            continue
        msg = f[3:]
        out.setdefault(key_of_sccp(msg), f)
        try:
            m = sccp.decode(msg)
            if m.get('data'):
                out.setdefault(key_of_bssap(m['data']), f)
        except (ValueError, IndexError):
            pass
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--recordings', required=True)
    ap.add_argument('--table', required=True)
    ap.add_argument('--run', action='append', default=[], help='MODULE=LOGDIR of an every-testcase run')
    ap.add_argument('--only', action='append', default=[])
    ap.add_argument('--counts', action='store_true')
    ap.add_argument('--write-rows')
    ap.add_argument('--write-pruned')
    ap.add_argument('--counters', action='store_true', help="compare the MSC's StatsD counters, not its messages")
    args = ap.parse_args(argv)
    runs, verdicts = {}, {}
    for r in args.run:
        module, _, logdir = r.partition('=')
        if not glob.glob(os.path.join(logdir, 'shard-*.frames.jsonl')):
            print('FAIL  %s: no frames of the scripted MSC in %s (run its every-testcase CTest first)' %
                  (module, logdir))
            return 1
        runs.update(ci_counts(module, logdir) if args.counters else ci_runs(module, logdir))
        verdicts.update(ci_verdicts(module, logdir))
    rows, errors = read_table(args.table)
    found = (compare_counts if args.counters else compare_all)(args.recordings, runs, args.only)
    if args.write_rows:
        by = {}
        for tc, iface, diff in judge(found, rows)[0]:
            by.setdefault((iface, diff), []).append(tc)
        with open(args.write_rows, 'w') as f:
            for (iface, diff), tcs in sorted(by.items(), key=lambda kv: (-len(kv[1]), kv[0])):
                f.write('%s | %s | %s | not-aligned | (%d test cases)\n' % (' '.join(sorted(tcs)), iface, diff, len(tcs)))
    if args.write_pruned:
        write_pruned(args.table, found, rows, args.write_pruned)
    return report(found, rows, errors, args.counts, stale_check=not args.only, verdicts=verdicts,
                  recorded=recorded_verdicts(args.recordings))


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
