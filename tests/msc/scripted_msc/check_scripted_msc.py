#!/usr/bin/env python3
"""Starts the scripted MSC, drives each of its interfaces with a small
client that plays the suite's side (a BSC and its mobile over SCCPlite, the
HLR, call control over MNCC, the media gateway, the VTY, CTRL and SMPP
users), then hands every frame the MSC sent to tshark and compares the field
values tshark decodes: no frame may be malformed or carry an expert error.
The faulty variants run after the good scripts, each showing the one fault
its test case must catch.

  check_scripted_msc.py <workdir>"""
import json
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..'))

import bssmap  # noqa: E402
import dtap  # noqa: E402
import framelog  # noqa: E402
import gsup  # noqa: E402
import ipa  # noqa: E402
import mgcp  # noqa: E402
import mncc  # noqa: E402
import scenarios  # noqa: E402
import sccp  # noqa: E402
import smpp  # noqa: E402
import tshark_frames  # noqa: E402
sys.path.insert(0, os.path.join(HERE, '..', 'traces'))
import recording_compare  # noqa: E402

WAIT = 10.0
# The scripted MSC's start, until it names its ports: a process of its own, its modules loaded,
# which on a fully loaded machine took longer than an answer's WAIT.  The bound only ends a
# start that hangs.
START_WAIT = 60.0
PLMN = bytes.fromhex('62f224')      # MCC 262, MNC 42
CGI = PLMN + struct.pack('>HH', 23, 42)
BSC_ADDR = sccp.address(pc=185)
MSC_ADDR = sccp.address(pc=187)
# The cause of the HLR's refusal of an update, #2 IMSI unknown in HLR: one the reject relays (a cause no
# network's reject carries the MSC maps, dtap.in_network_reject).
HLR_REFUSAL_CAUSE = 2
failures = []


def check(cond, what):
    print(('ok    ' if cond else 'FAIL  ') + what, flush=True)
    if not cond:
        failures.append(what)
    return cond


class Stream:
    """A TCP peer of the MSC reading IPA frames."""

    def __init__(self, sock):
        self.sock, self.buf = sock, b''

    def _fill(self, n, timeout):
        end = time.time() + timeout
        while len(self.buf) < n:
            left = end - time.time()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                raise TimeoutError('nothing from the MSC within %.0f s' % timeout)
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError('the MSC closed the connection')
            self.buf += data

    def recv_ipa(self, timeout=WAIT):
        self._fill(3, timeout)
        n, stream = struct.unpack('>HB', self.buf[:3])
        self._fill(3 + n, timeout)
        body, self.buf = self.buf[3:3 + n], self.buf[3 + n:]
        if stream == ipa.STREAM_EXT:
            return stream, body[0], body[1:]
        return stream, None, body

    def send_ipa(self, stream, payload, ext=None):
        self.sock.sendall(ipa.frame(stream, payload, ext))


class Bsc(Stream):
    """The BSC side of one SCCPlite link, with its mobile."""

    def __init__(self, port):
        super().__init__(socket.create_connection(('127.0.0.1', port), WAIT))
        self.ref = 0x10

    def ccm(self, answer_ack=True):
        stream, _, payload = self.recv_ipa()
        check(stream == ipa.STREAM_CCM and payload[:1] == bytes([ipa.CCM_ID_GET]),
              'A: the MSC asks for the identity first')
        self.send_ipa(ipa.STREAM_CCM, ipa.id_resp([(ipa.TAG_UNITNAME, 'bsc-0')]))
        stream, _, payload = self.recv_ipa()
        check(payload == bytes([ipa.CCM_ID_ACK]), 'A: ID_ACK after the identity')
        if answer_ack:
            # As a real BSC does; the STP in front of a real MSC waits for it.
            self.send_ipa(ipa.STREAM_CCM, bytes([ipa.CCM_ID_ACK]))

    def recv_sccp(self, timeout=WAIT):
        while True:
            stream, _, payload = self.recv_ipa(timeout)
            if stream == ipa.STREAM_SCCP:
                return sccp.decode(payload)
            if stream == ipa.STREAM_CCM and payload[:1] == bytes([ipa.CCM_PING]):
                self.send_ipa(ipa.STREAM_CCM, bytes([ipa.CCM_PONG]))

    def send_sccp(self, msg):
        self.send_ipa(ipa.STREAM_SCCP, msg)

    def reset(self, calling=BSC_ADDR):
        self.send_sccp(sccp.udt(MSC_ADDR, calling, bssmap.reset()))
        m = self.recv_sccp()
        return m['type'] == sccp.UDT and bssmap.decode_bssap(m['data']) == ('bssmap', bytes([bssmap.RESET_ACK]))

    def connect(self, l3, codecs=None):
        """CR with the COMPLETE LAYER 3 INFORMATION (with codecs its Codec List (BSS
        Supported)); returns the Conn."""
        self.ref += 1
        ours = struct.pack('>I', self.ref)[1:]
        self.send_sccp(sccp.cr(ours, MSC_ADDR, bssmap.complete_layer3(CGI, l3, codecs), BSC_ADDR))
        m = self.recv_sccp()
        check(m['type'] == sccp.CC and m['dst'] == ours, 'A: CONNECTION CONFIRM for the request')
        return Conn(self, ours, m['src'])


class Conn:
    def __init__(self, bsc, ours, theirs):
        self.bsc, self.ours, self.theirs = bsc, ours, theirs
        # The request in the CONNECTION REQUEST went with N(SD) 0.
        self.nsd = 1

    def recv(self, timeout=WAIT):
        """('bssmap', msg), ('dtap', dlci, l3) or ('rlsd',)."""
        m = self.bsc.recv_sccp(timeout)
        if m['type'] == sccp.RLSD:
            self.bsc.send_sccp(sccp.rlc(m['src'], m['dst']))
            return ('rlsd',)
        assert m['type'] == sccp.DT1 and m['dst'] == self.ours, m
        return bssmap.decode_bssap(m['data'])

    def recv_dtap(self):
        item = self.recv()
        assert item[0] == 'dtap', item
        return dtap.decode(item[2])

    def send(self, pdu):
        self.bsc.send_sccp(sccp.dt1(self.theirs, pdu))

    def send_dtap(self, l3):
        # N(SD) of 24.007 11.2.3.2.3 in the uplink MM and CC messages
        l3 = bytearray(l3)
        l3[1] |= (self.nsd & 3) << 6
        self.nsd += 1
        self.send(bssmap.dtap(bytes(l3)))

    def expect_clear(self):
        item = self.recv()
        ok = check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.CLEAR_COMMAND]),
                   'A: CLEAR COMMAND')
        self.send(bssmap.clear_complete())
        ok &= check(self.recv() == ('rlsd',), 'A: RLSD after CLEAR COMPLETE')
        return ok


class Hlr:
    def __init__(self):
        self.srv = socket.socket()
        self.srv.bind(('127.0.0.1', 0))
        self.srv.listen(1)
        self.port = self.srv.getsockname()[1]
        self.s = None

    def accept(self):
        self.srv.settimeout(WAIT)
        sock, _ = self.srv.accept()
        self.s = Stream(sock)
        self.s.send_ipa(ipa.STREAM_CCM, ipa.id_get([ipa.TAG_UNITNAME, ipa.TAG_UNIT]))
        while True:
            stream, _, payload = self.s.recv_ipa()
            if payload[:1] == bytes([ipa.CCM_PING]):
                self.s.send_ipa(ipa.STREAM_CCM, bytes([ipa.CCM_PONG]))
            elif payload[:1] == bytes([ipa.CCM_ID_RESP]):
                ident = ipa.parse_id_resp(payload)
                check(ident.get(ipa.TAG_UNITNAME, '').startswith('MSC-'), 'GSUP: the MSC names itself')
                self.s.send_ipa(ipa.STREAM_CCM, bytes([ipa.CCM_ID_ACK]))
                break
        while True:
            stream, _, payload = self.s.recv_ipa()
            if payload[:1] == bytes([ipa.CCM_PING]):
                self.s.send_ipa(ipa.STREAM_CCM, bytes([ipa.CCM_PONG]))
            else:
                check(stream == ipa.STREAM_CCM and payload == bytes([ipa.CCM_ID_ACK]),
                      'GSUP: the MSC acknowledges with an ID_ACK of its own')
                return

    def recv(self):
        while True:
            stream, ext, payload = self.s.recv_ipa()
            if stream == ipa.STREAM_EXT and ext == ipa.EXT_GSUP:
                return gsup.decode(payload)

    def send(self, msg):
        self.s.send_ipa(ipa.STREAM_EXT, msg, ipa.EXT_GSUP)

    def update_location(self, imsi, accept=True):
        m = self.recv()
        check(m['type'] == gsup.UL_REQ and m.get('imsi') == imsi, 'GSUP: UpdateLocation for %s' % imsi)
        if not accept:
            self.send(gsup.encode(gsup.UL_ERR, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)),
                                                (gsup.IE_CAUSE, [HLR_REFUSAL_CAUSE])]))
            return
        msisdn = bytes([0x91]) + gsup.imsi_tbcd('4900000001')
        self.send(gsup.encode(gsup.ISD_REQ, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi)), (gsup.IE_MSISDN, msisdn)]))
        m = self.recv()
        check(m['type'] == gsup.ISD_RES, 'GSUP: InsertSubscriberData answered')
        self.send(gsup.encode(gsup.UL_RES, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi))]))


class Mgw:
    def __init__(self):
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.bind(('127.0.0.1', 0))
        self.port = self.s.getsockname()[1]
        self.n = 0

    def serve(self, verb, refuse=False):
        """Answers the next command, which must be verb, or with refuse
        refuses it (510); returns its lines."""
        self.s.settimeout(WAIT)
        data, addr = self.s.recvfrom(65536)
        lines = data.decode().replace('\r\n', '\n').split('\n')
        words = lines[0].split()
        check(words[0] == verb, 'MGCP: %s from the MSC (%s)' % (verb, lines[0]))
        if refuse:
            resp = '510 %s FAIL\r\n' % words[1]
        elif verb == 'CRCX':
            self.n += 1
            body = mgcp.sdp('1.1.1.%d' % self.n, 10000 + self.n)
            resp = '200 %s OK\r\nI: %d\r\nZ: rtpbridge/1@mgw\r\n\r\n%s' % (words[1], self.n, body)
        elif verb == 'MDCX':
            resp = '200 %s OK\r\nI: 1\r\n\r\n%s' % (words[1], mgcp.sdp('1.1.1.1', 10001))
        else:
            resp = '250 %s OK\r\n' % words[1]
        self.s.sendto(resp.encode(), addr)
        return lines


class Cc:
    """Call control on the MNCC socket."""

    def __init__(self, path):
        self.s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        self.s.connect(path)
        self.s.settimeout(WAIT)

    def recv(self):
        return self.s.recv(65536)

    def send(self, msg):
        self.s.send(msg)


def last_line(path):
    with open(path, errors='replace') as f:
        lines = [line.strip() for line in f if line.strip()]
    return lines[-1] if lines else 'no output'


def start_msc(work, hlr, mgw, faults=(), extra=()):
    # The MNCC socket goes into the MSC's own short folder ("auto"): beside the
    # logs its path would outgrow a Unix socket address in a deep checkout.
    ports_file = os.path.join(work, 'ports.json')
    if os.path.exists(ports_file):
        os.unlink(ports_file)
    args = [sys.executable, os.path.join(HERE, 'scripted_msc.py'), '--hlr', '127.0.0.1:%d' % hlr.port,
            '--mgw', '127.0.0.1:%d' % mgw.port, '--mncc-path', 'auto',
            '--ports-file', ports_file, '--frames', os.path.join(work, 'frames.jsonl'),
            '--lifetime', '120']
    for f in faults:
        args += ['--fault', f]
    args += list(extra)
    p = subprocess.Popen(args, stdout=open(os.path.join(work, 'msc.log'), 'a'), stderr=subprocess.STDOUT)
    end = time.time() + START_WAIT
    while not os.path.exists(ports_file):
        if p.poll() is not None or time.time() > end:
            sys.exit('the scripted MSC did not start%s: %s (see %s)' %
                     (' within %g s' % START_WAIT if p.poll() is None else '',
                      last_line(os.path.join(work, 'msc.log')), os.path.join(work, 'msc.log')))
        time.sleep(0.05)
    return p, json.load(open(ports_file))


class Vty:
    def __init__(self, port):
        self.s = socket.create_connection(('127.0.0.1', port), WAIT)
        self.buf = b''
        self.read_prompt()

    def read_prompt(self):
        end = time.time() + WAIT
        while not (self.buf.endswith(b'> ') or self.buf.endswith(b'# ')):
            if time.time() > end or not select.select([self.s], [], [], end - time.time())[0]:
                raise TimeoutError('no VTY prompt: %r' % self.buf)
            self.buf += self.s.recv(4096)
        text = self.buf.replace(b'\r\n', b'\n').decode(errors='replace')
        self.buf = b''
        lines = text.split('\n')
        return lines[:-1], lines[-1]

    def _read_ready(self):
        while select.select([self.s], [], [], 0)[0]:
            data = self.s.recv(4096)
            if not data:
                return
            self.buf += data

    def unasked(self, want):
        """Waits for a line that the MSC prints between commands."""
        end = time.time() + WAIT
        while want.encode() + b'\r\n' not in self.buf:
            if time.time() > end or not select.select([self.s], [], [], end - time.time())[0]:
                raise TimeoutError('no %r from the VTY: %r' % (want, self.buf))
            self.buf += self.s.recv(4096)
        self.buf = self.buf.replace(want.encode() + b'\r\n', b'', 1)

    def cmd(self, line):
        # One LF: the VTY takes CR and LF each as an Enter.  What the MSC
        # printed unasked since the last prompt answers nothing.
        self._read_ready()
        if self.buf:
            print('VTY: unasked output %r' % self.buf, flush=True)
            self.buf = b''
        self.s.sendall(line.encode() + b'\n')
        lines, prompt = self.read_prompt()
        if line in lines:
            lines = lines[lines.index(line) + 1:]
        return '\n'.join(lines), prompt


def drive_vty(ports):
    v = Vty(ports['vty'])
    steps = [('enable', 'KervMSC# '), ('configure terminal', 'KervMSC(config)# '),
             ('network', 'KervMSC(config-net)# '), ('authentication optional', 'KervMSC(config-net)# '),
             ('msc', 'KervMSC(config-msc)# '), ('assign-tmsi', 'KervMSC(config-msc)# '),
             ('exit', 'KervMSC(config)# '), ('cs7 instance 0', 'KervMSC(config-cs7)# '),
             ('sccp-timer ias 420', 'KervMSC(config-cs7)# '), ('end', 'KervMSC# ')]
    for line, want in steps:
        answer, prompt = v.cmd(line)
        check(prompt == want and '%' not in answer, 'VTY: %r gives the prompt %r' % (line, want))
    answer, _ = v.cmd('no such command')
    check(answer.startswith('% Unknown command.'), 'VTY: an unknown command is refused')
    # CR and LF each end a line, as on a real VTY: CR LF is a command and an empty one.
    v.s.sendall(b'enable\r\n')
    end = time.time() + WAIT
    while v.buf.count(b'KervMSC# ') < 2 and time.time() < end:
        if select.select([v.s], [], [], end - time.time())[0]:
            v.buf += v.s.recv(4096)
    check(v.buf == b'enable\r\nKervMSC# \r\nKervMSC# ', 'VTY: CR LF taken as two line ends: %r' % v.buf)
    v.buf = b''
    return v


def drive_ctrl(ports):
    s = Stream(socket.create_connection(('127.0.0.1', ports['ctrl']), WAIT))
    s.send_ipa(ipa.STREAM_EXT, b'GET 7 subscriber-list-active-v1', ipa.EXT_CTRL)
    _, _, payload = s.recv_ipa()
    check(payload.startswith(b'GET_REPLY 7 subscriber-list-active-v1'), 'CTRL: GET answered')
    s.send_ipa(ipa.STREAM_EXT, b'SET 8 a.b 3', ipa.EXT_CTRL)
    _, _, payload = s.recv_ipa()
    check(payload == b'SET_REPLY 8 a.b 3', 'CTRL: SET answered')


def drive_smpp(ports):
    s = socket.create_connection(('127.0.0.1', ports['smpp']), WAIT)
    body = b'msc_tester\0secret\0MSC_Tests\0' + bytes([0x34, 0, 0]) + b'\0'
    s.sendall(smpp.pdu(smpp.BIND_TRANSCEIVER, 0, 1, body) + smpp.pdu(smpp.ENQUIRE_LINK, 0, 2))
    got = b''
    end = time.time() + WAIT
    while len(got) < 16 + 13 + 16 and time.time() < end:
        got += s.recv(4096)
    cid, status, seq = struct.unpack('>III', got[4:16])
    check((cid, status, seq) == (0x80000009, 0, 1), 'SMPP: bind_transceiver_resp with status 0')
    n = struct.unpack('>I', got[:4])[0]
    cid, status, seq = struct.unpack('>III', got[n + 4:n + 16])
    check((cid, status, seq) == (0x80000015, 0, 2), 'SMPP: enquire_link_resp')


def drive_lu(bsc, hlr, vty, imsi, expect_tmsi=True, hlr_accepts=True, repeat_n_sd=False):
    """Location update by IMSI; returns the TMSI allocated (or None).
    repeat_n_sd: the TMSI REALLOCATION COMPLETE goes first with the N(SD) of
    the request, which the MSC must drop, then as it should."""
    c = bsc.connect(dtap.lu_request(PLMN, 23, imsi))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.COMMON_ID]), 'A: COMMON ID')
    answer, _ = vty.cmd('show subscriber imsi %s conn' % imsi)
    check('Connection:' in answer and 'LAC / cell ID: 23 / 42' in answer.split('Connection:')[1],
          'VTY: the active connection shows the cell')
    hlr.update_location(imsi, hlr_accepts)
    m = c.recv_dtap()
    if not hlr_accepts:
        check(m['type'] == dtap.MM_LU_REJECT and m['raw'][2] == HLR_REFUSAL_CAUSE,
              'A: LU REJECT with the HLR\'s cause %d' % HLR_REFUSAL_CAUSE)
        c.expect_clear()
        return None
    check(m['type'] == dtap.MM_LU_ACCEPT, 'A: LU ACCEPT')
    tmsi = None
    if len(m['raw']) > 7 and m['raw'][7] == dtap.IEI_MOBILE_ID:
        tmsi = dtap.parse_mi(m['raw'][9:9 + m['raw'][8] - 0])[1]
    check((tmsi is not None) == expect_tmsi, 'A: LU ACCEPT %s a TMSI' % ('with' if expect_tmsi else 'without'))
    if tmsi:
        if repeat_n_sd:
            c.send(bssmap.dtap(dtap.tmsi_realloc_complete()))
        c.send_dtap(dtap.tmsi_realloc_complete())
    c.expect_clear()
    answer, _ = vty.cmd('show subscriber imsi %s conn' % imsi)
    check('LAC / cell ID: 23 / 42' in answer and 'Connection:' not in answer,
          'VTY: the VLR record shows the cell, no connection')
    return tmsi


def drive_cancel(bsc, hlr, vty, imsi):
    """The HLR's Cancel Location after a location update: answered with its
    result, the record deleted at once (no connection held it), and the
    subscriber's next CM SERVICE REQUEST rejected with #4 IMSI unknown in VLR
    (29.002 8.1.3, 24.008 4.5.1.1)."""
    drive_lu(bsc, hlr, vty, imsi)
    hlr.send(gsup.encode(gsup.LOC_CANCEL_REQ, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi))]))
    m = hlr.recv()
    check(m['type'] == gsup.LOC_CANCEL_RES and m.get('imsi') == imsi, 'GSUP: LocationCancel Result')
    answer, _ = vty.cmd('show subscriber imsi %s' % imsi)
    check(answer.startswith('% No subscriber found'),
          'VTY: the cancelled subscriber gone at once: %r' % answer)
    c = bsc.connect(dtap.cm_serv_request(dtap.imsi_mi(imsi)))
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_CM_SERV_REJECT and m['raw'][2] == dtap.CAUSE_IMSI_UNKNOWN_IN_VLR,
          'A: CM SERVICE REJECT "IMSI unknown in VLR" after the HLR\'s Cancel Location')
    c.expect_clear()


def drive_cancel_in_connection(bsc, hlr, vty, imsi):
    """The HLR's Cancel Location while the update's connection still holds the subscriber
    (its TMSI REALLOCATION COMPLETE not sent yet): answered at once; a CM SERVICE REQUEST
    on a second connection meanwhile is rejected with #4, as after a cancellation without
    a connection; once the first connection is cleared the VLR holds no record of it."""
    c = bsc.connect(dtap.lu_request(PLMN, 23, imsi))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.COMMON_ID]), 'A: COMMON ID')
    hlr.update_location(imsi, True)
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_LU_ACCEPT, 'A: LU ACCEPT, its TMSI not confirmed yet')
    hlr.send(gsup.encode(gsup.LOC_CANCEL_REQ, [(gsup.IE_IMSI, gsup.imsi_tbcd(imsi))]))
    m = hlr.recv()
    check(m['type'] == gsup.LOC_CANCEL_RES and m.get('imsi') == imsi,
          'GSUP: LocationCancel Result while a connection holds the subscriber')
    other = bsc.connect(dtap.cm_serv_request(dtap.imsi_mi(imsi)))
    m = other.recv_dtap()
    check(m['type'] == dtap.MM_CM_SERV_REJECT and m['raw'][2] == dtap.CAUSE_IMSI_UNKNOWN_IN_VLR,
          'A: CM SERVICE REJECT "IMSI unknown in VLR" on a second connection after the HLR\'s Cancel Location')
    other.expect_clear()
    c.send_dtap(dtap.tmsi_realloc_complete())
    c.expect_clear()
    answer, _ = vty.cmd('show subscriber imsi %s' % imsi)
    check(answer.startswith('% No subscriber found'),
          'VTY: the cancelled subscriber gone once its connection ended: %r' % answer)


def drive_paging(bsc, vty, imsi, tmsi):
    answer, _ = vty.cmd('subscriber imsi %s paging' % imsi)
    check(answer == '% paging subscriber', 'VTY: paging accepted')
    m = bsc.recv_sccp()
    kind = bssmap.decode_bssap(m['data']) if m['type'] == sccp.UDT else ('', b'')
    ies = bssmap.elements(kind[1]) if kind[0] == 'bssmap' else {}
    check(kind[1][:1] == bytes([bssmap.PAGING]) and ies.get(bssmap.IE_TMSI) == tmsi and
          m['called'] == BSC_ADDR, 'A: PAGING with the TMSI, in unit data to the BSC')
    c = bsc.connect(dtap.paging_response(dtap.tmsi_mi(tmsi)))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.COMMON_ID]), 'A: COMMON ID for the paged subscriber')
    c.expect_clear()


def drive_expire(vty, imsi, tmsi):
    """Once the subscriber's last connection is gone, the VLR forgets it."""
    end = time.time() + WAIT
    while 'Connection:' in vty.cmd('show subscriber imsi %s conn' % imsi)[0] and time.time() < end:
        time.sleep(0.05)
    answer, _ = vty.cmd('subscriber imsi %s expire' % imsi)
    check(answer.startswith('%% VLR released subscriber IMSI-%s:' % imsi) and
          answer.endswith(':TMSI-0x%s' % tmsi.hex().upper()), 'VTY: the idle subscriber expired')
    answer, _ = vty.cmd('subscriber imsi %s expire' % imsi)
    check(answer == '%% No subscriber found for imsi %s' % imsi, 'VTY: the expired subscriber is gone')


# A BSS of FR AMR in configuration S1 alone (48.008 3.2.2.103: S7-S0 0x02, S15-S8 0x00), GSM EFR
# and FR, and the ASSIGNMENT REQUEST the mobile's call then gets: its FR3, FR2 and FR1, FR AMR in
# the configuration it shares with the MSC's own (0xFF 0x57).
BSS_AMR_S1 = bytes.fromhex('8302008280')
BSS_AMR_S1_ASSIGNMENT = ('010aa19101', '8302008280')


def drive_mo_call(bsc, mgw, cc, tmsi, in_call=None, bss_codecs=None):
    """A mobile-originated call to its end; in_call(connection) runs while it is active;
    bss_codecs: the Codec List (BSS Supported) of its COMPLETE LAYER 3, BSS_AMR_S1 or none."""
    c = bsc.connect(dtap.cm_serv_request(dtap.tmsi_mi(tmsi)), bss_codecs)
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.COMMON_ID]), 'A: COMMON ID before the accept')
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_CM_SERV_ACCEPT, 'A: CM SERVICE ACCEPT for the TMSI')
    # speech, dual rate with full rate preferred: FR3, FR2, FR1, HR3, HR1
    bcap = bytes([dtap.IEI_BEARER_CAP, 6, 0x60, 0x04, 0x02, 0x00, 0x05, 0x81])
    called = bytes([dtap.IEI_CALLED_BCD, 4, 0x81, 0x21, 0x43, 0xF5])
    c.send_dtap(bytes([0x03, dtap.CC_SETUP]) + bcap + called)
    setup = mncc.decode(cc.recv())
    check(setup['type'] == mncc.SETUP_IND and setup.get('called') == '12345', 'MNCC: SETUP indication for 12345')
    check(setup.get('bcap') == mncc.bearer_cap(0, mncc.RADIO_DUAL_FR, [4, 2, 0, 5, 1]),
          'MNCC: SETUP indication with the mobile\'s bearer capability (%s)' % setup.get('bcap'))
    callref = setup['callref']
    # Both connections as the assignment starts, the core network side first
    crcx = mgw.serve('CRCX')
    check(any(l.startswith('C: ') for l in crcx), 'MGCP: the CRCX names a call id')
    mgw.serve('CRCX')
    item = c.recv()
    ies = bssmap.elements(item[1]) if item[0] == 'bssmap' else {}
    check(item[0] == 'bssmap' and item[1][0] == bssmap.ASSIGNMENT_REQUEST and
          bssmap.parse_aoip_tla(ies.get(bssmap.IE_AOIP_TLA, b'\0' * 6)) == ('1.1.1.2', 10002),
          'A: ASSIGNMENT REQUEST with the RAN side connection, the second')
    if bss_codecs:
        check((ies.get(bssmap.IE_CHANNEL_TYPE), ies.get(bssmap.IE_CODEC_LIST_MSC)) ==
              tuple(bytes.fromhex(h) for h in BSS_AMR_S1_ASSIGNMENT),
              'A: ASSIGNMENT REQUEST of the mobile\'s versions the BSS supports, FR AMR within its '
              'configuration (%s)' % ies)
    else:
        check(ies.get(bssmap.IE_CHANNEL_TYPE) == bytes.fromhex('010aa19181a505') and
              ies.get(bssmap.IE_CODEC_LIST_MSC) == bytes.fromhex('83ff578280843f0781'),
              'A: ASSIGNMENT REQUEST full rate preferred, the mobile\'s versions in its order, as the real MSC')
    cc.send(mncc.rtp(mncc.RTP_CREATE, callref)[:mncc.RTP_SIZE])
    # Without a bearer capability from call control, as in the real MSC's recording
    cc.send(mncc.signal(mncc.CALL_PROC_REQ, callref))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_CALL_PROCEEDING and m['raw'][2:] == b'',
          'A: CALL PROCEEDING, without a bearer capability as call control gave none')
    c.send(bssmap.bssmap(bytes([bssmap.ASSIGNMENT_COMPLETE]) + bssmap.aoip_tla('9.8.7.6', 9000)))
    mdcx = mgw.serve('MDCX')
    check('c=IN IP4 9.8.7.6' in mdcx and 'm=audio 9000 RTP/AVP 112' in mdcx and 'I: 2' in mdcx,
          'MGCP: MDCX of the RAN side to the BSS address')
    raw = cc.recv()
    rtp = mncc.decode(raw)
    check(len(raw) == mncc.MSG_SIZE and rtp['type'] == mncc.RTP_CREATE and
          (rtp['ip'], rtp['port']) == ('1.1.1.1', 10001),
          'MNCC: RTP-CREATE answer at ASSIGNMENT COMPLETE with the first connection, padded to 1876 octets')
    check('o=- 1 1 IN IP4 1.1.1.1' in rtp['sdp'] and 'c=IN IP4 1.1.1.1' in rtp['sdp'] and
          'm=audio 10001 ' in rtp['sdp'] and 'a=ptime:20' in rtp['sdp'],
          'MNCC: the RTP-CREATE answer\'s SDP names the same connection')
    cc.send(mncc.signal(mncc.ALERT_REQ, callref))
    check(c.recv_dtap()['type'] == dtap.CC_ALERTING, 'A: ALERTING')
    cc.send(mncc.rtp(mncc.RTP_CONNECT, callref, '42.23.11.5', 423, 3)[:mncc.RTP_SIZE])
    mdcx = mgw.serve('MDCX')
    check('c=IN IP4 42.23.11.5' in mdcx and 'm=audio 423 RTP/AVP 112' in mdcx and 'I: 1' in mdcx,
          'MGCP: MDCX of the core network side to the RTP CONNECT address')
    cc.send(mncc.signal(mncc.SETUP_RSP, callref))
    check(c.recv_dtap()['type'] == dtap.CC_CONNECT, 'A: CONNECT')
    c.send_dtap(bytes([0x03, dtap.CC_CONNECT_ACK]))
    compl = mncc.decode(cc.recv())
    check(compl['type'] == mncc.SETUP_COMPL_IND and compl['fields'] == 0,
          'MNCC: SETUP COMPLETE indication, no optional element')
    if in_call is not None and in_call(c) is False:
        # the call ended in in_call
        return
    cc.send(mncc.signal(mncc.DISC_REQ, callref, cause=23))
    check(c.recv_dtap()['type'] == dtap.CC_DISCONNECT, 'A: DISCONNECT')
    released_by_cc(c, cc, mgw, callref, 42)


def released_by_cc(c, cc, mgw, callref, cause):
    """Call control releases the mobile-originated call: RELEASE, the
    mobile's RELEASE COMPLETE confirmed to call control, both connections
    deleted at the gateway, the clear."""
    cc.send(mncc.signal(mncc.REL_REQ, callref, cause=cause))
    check(c.recv_dtap()['type'] == dtap.CC_RELEASE, 'A: RELEASE')
    c.send_dtap(bytes([0x03, dtap.CC_RELEASE_COMPLETE]))
    check(mncc.decode(cc.recv())['type'] == mncc.REL_CNF, 'MNCC: RELEASE confirmation')
    mgw.serve('DLCX')
    mgw.serve('DLCX')
    c.expect_clear()


def drive_call_lost_at_tiar(bsc, mgw, cc, vty, statsd, tmsi):
    """An active call on which nothing more is sent: the MSC releases its connection at
    T(iar), tells call control and deletes both gateway connections, and the call counts
    incomplete at that release, also where the gateway leaves the DLCX unanswered (a count
    made only once the DLCX had waited out their answers lands in the next test case)."""
    for line in ('configure terminal', 'cs7 instance 0', 'sccp-timer iar 2', 'end'):
        vty.cmd(line)
    stats_report(vty, statsd)

    def lost(c):
        check(c.recv(timeout=WAIT) == ('rlsd',), 'A: RLSD at T(iar) of the call on which nothing was sent')
        rel = mncc.decode(cc.recv())
        check(rel['type'] == mncc.REL_IND and rel.get('cause') == 47,
              'MNCC: the call lost at T(iar) released towards call control, cause 47')
        mgw.s.settimeout(WAIT)
        for _ in range(2):
            data, _ = mgw.s.recvfrom(65536)
            check(data.startswith(b'DLCX '), 'MGCP: DLCX of the lost call, left unanswered (%r)' % data[:20])
        counts = stats_report(vty, statsd)
        check(counts.get('TTCN3.msc.0.call.incomplete') == 1 and counts.get('TTCN3.msc.0.call.complete') == 0,
              'StatsD: the call lost at T(iar) counted incomplete at its release, before the DLCX are answered '
              '(%s)' % {k: v for k, v in counts.items() if '.call.' in k})
        return False
    # the call's gateway connections numbered as drive_mo_call expects them, the first call's
    # deleted already
    n, mgw.n = mgw.n, 0
    drive_mo_call(bsc, mgw, cc, tmsi, in_call=lost)
    mgw.n = n
    for line in ('configure terminal', 'cs7 instance 0', 'sccp-timer iar 900', 'end'):
        vty.cmd(line)


def drive_status_cause_without_ext_bit(bsc, hlr, vty, mgw, cc):
    """--status-cause-without-ext-bit: the STATUS answering a STATUS ENQUIRY in an active call
    carries #30 as a recent release writes it, 02 60 9E (octet 3's extension bit at 0), and the
    call state 10; tshark, which knows no octet 3a, reads the octet after octet 3 as #30."""
    got = []

    def enquire(c):
        c.send_dtap(bytes([0x03, dtap.CC_STATUS_ENQUIRY]))
        got.append(c.recv_dtap()['raw'])

    tmsi = drive_lu(bsc, hlr, vty, scenarios.imsi_of(1))
    if not tmsi:
        return
    drive_mo_call(bsc, mgw, cc, tmsi, in_call=enquire)
    check(got == [bytes.fromhex('833d02609eca')],
          'A: STATUS with the cause 02 60 9E and call state 10 (%s)' % [g.hex() for g in got])
    rows = tshark_fields(got, ['-l', '147'],
                         ['-o', 'uat:user_dlts:"User 0 (DLT=147)","gsm_a_dtap","0","","0",""'],
                         ['gsm_a.dtap.msg_cc_type', 'gsm_a.dtap.cause', 'gsm_a.dtap.location',
                          'gsm_a.dtap.call_state'])
    check([(r['gsm_a.dtap.msg_cc_type'], r['gsm_a.dtap.cause'], r['gsm_a.dtap.location'],
            r['gsm_a.dtap.call_state'], r['bad']) for r in rows] == [('0x3d', '0x1e', '0x00', '10', False)],
          'tshark A: that STATUS, cause 30 from the octet after octet 3, location 0, call state 10 (%s)' % rows)


def drive_call_proceeding_bcap(bsc, mgw, cc, tmsi):
    """A mobile-originated call whose CALL PROCEEDING request carries call
    control's bearer capability: the CALL PROCEEDING carries it, coded
    towards the mobile (24.008 9.3.3); call control then releases the call."""
    c = bsc.connect(dtap.cm_serv_request(dtap.tmsi_mi(tmsi)))
    c.recv()
    c.recv_dtap()
    c.send_dtap(bytes([0x03, dtap.CC_SETUP, dtap.IEI_BEARER_CAP, 6, 0x60, 0x04, 0x02, 0x00, 0x05, 0x81,
                       dtap.IEI_CALLED_BCD, 4, 0x81, 0x21, 0x43, 0xF5]))
    callref = mncc.decode(cc.recv())['callref']
    mgw.serve('CRCX')
    mgw.serve('CRCX')
    c.recv()
    cc.send(mncc.signal(mncc.CALL_PROC_REQ, callref, bcap=mncc.bearer_cap(0, mncc.RADIO_DUAL_FR, [0, 2, 4, 1, 5])))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_CALL_PROCEEDING and m['raw'][2:] == bytes.fromhex('0406200002040185'),
          'A: CALL PROCEEDING with call control\'s bearer capability, coded towards the mobile')
    released_by_cc(c, cc, mgw, callref, 16)


def drive_mt_setup(bsc, cc, imsi, tmsi):
    """A mobile-terminated call that the mobile refuses at once: the SETUP's
    bearer capability (dual rate offered, the radio channel requirement
    coded towards the mobile), the call's end towards call control."""
    cc.send(mncc.signal(mncc.SETUP_REQ, 0x4242, called='', calling='123', imsi=imsi))
    m = bsc.recv_sccp()
    check(m['type'] == sccp.UDT, 'A: PAGING for the call')
    c = bsc.connect(dtap.paging_response(dtap.tmsi_mi(tmsi)))
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][:1] == bytes([bssmap.COMMON_ID]), 'A: COMMON ID for the called subscriber')
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_SETUP and m['raw'][2:11] == bytes.fromhex('04072004050b020081'),
          'A: SETUP with the radio channel requirement 01 and the speech versions offered')
    c.send_dtap(bytes([0x83, dtap.CC_RELEASE_COMPLETE]))
    check(mncc.decode(cc.recv())['type'] in (mncc.REL_CNF, mncc.REJ_IND), 'MNCC: the refused call ended')
    c.expect_clear()


def drive_call_waiting(bsc, cc, vty, imsi, tmsi):
    """A second call for the subscriber whose connection carries a call: with
    call waiting on, a SETUP with the network's next transaction identifier
    on that connection, which the mobile refuses as busy; off ("no
    call-waiting"), refused towards call control with #17 user busy."""
    cc.send(mncc.signal(mncc.SETUP_REQ, 0x5151, called='', calling='123', imsi=imsi))
    bsc.recv_sccp()
    c = bsc.connect(dtap.paging_response(dtap.tmsi_mi(tmsi)))
    c.recv()
    check(c.recv_dtap()['type'] == dtap.CC_SETUP, 'A: SETUP of the first call')
    cc.send(mncc.signal(mncc.SETUP_REQ, 0x5152, called='', calling='456', imsi=imsi))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_SETUP and m['raw'][0] == 0x13,
          'A: the waiting call offered as a SETUP of transaction 1, the network\'s (%s)' % m['raw'][:1].hex())
    # RELEASE COMPLETE #17 user busy on the waiting call's transaction
    c.send_dtap(bytes([0x93, dtap.CC_RELEASE_COMPLETE, dtap.IEI_CC_CAUSE, 2, 0xE0, 0x80 | 17]))
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel['callref'] == 0x5152 and rel.get('cause') == 17,
          'MNCC: the waiting call the mobile refused released, cause 17')
    for line in ('configure terminal', 'network', 'no call-waiting', 'end'):
        vty.cmd(line)
    cc.send(mncc.signal(mncc.SETUP_REQ, 0x5153, called='', calling='789', imsi=imsi))
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel['callref'] == 0x5153 and rel.get('cause') == 17,
          'MNCC: with call waiting off the second call refused, cause 17 user busy')
    for line in ('configure terminal', 'network', 'call-waiting', 'end'):
        vty.cmd(line)
    c.send_dtap(bytes([0x83, dtap.CC_RELEASE_COMPLETE]))
    check(mncc.decode(cc.recv())['callref'] == 0x5151, 'MNCC: the first call ended')
    c.expect_clear()


def drive_mm_info(bsc, hlr, vty, imsi):
    """With the MSC's MM information on ("mm info 1" in node network) the IMSI attach's accept is
    followed by an MM INFORMATION (its wire form check_wire reads); off again after."""
    for line in ('configure terminal', 'network', 'mm info 1', 'end'):
        vty.cmd(line)
    c = bsc.connect(dtap.lu_request(PLMN, 23, imsi))
    c.recv()
    hlr.update_location(imsi, True)
    check(c.recv_dtap()['type'] == dtap.MM_LU_ACCEPT, 'A: LU ACCEPT of the IMSI attach, MM information on')
    c.send_dtap(dtap.tmsi_realloc_complete())
    check(c.recv_dtap()['type'] == dtap.MM_INFO, 'A: MM INFORMATION after the IMSI attach\'s accept')
    c.expect_clear()
    for line in ('configure terminal', 'network', 'mm info 0', 'end'):
        vty.cmd(line)


def stats_report(vty, statsd):
    """The counters of one "stats report": name -> value."""
    time.sleep(0.3)
    vty.cmd('stats report')
    data, _ = statsd.recvfrom(65536)
    out = {}
    for line in data.decode().splitlines():
        name, _, rest = line.partition(':')
        value, _, kind = rest.partition('|')
        if kind == 'c':
            out[name] = int(value)
    return out


def drive_ctrl_expire(ports, vty, imsi):
    """CTRL subscriber-expire: the attached subscriber expired, an unknown
    IMSI an error."""
    s = Stream(socket.create_connection(('127.0.0.1', ports['ctrl']), WAIT))
    s.send_ipa(ipa.STREAM_EXT, b'SET 9 subscriber-expire 262429999999999', ipa.EXT_CTRL)
    _, _, payload = s.recv_ipa()
    check(payload == b'ERROR 9 No such subscriber', 'CTRL: subscriber-expire of an unknown IMSI refused')
    s.send_ipa(ipa.STREAM_EXT, b'SET 10 subscriber-expire ' + imsi.encode(), ipa.EXT_CTRL)
    _, _, payload = s.recv_ipa()
    check(payload == b'SET_REPLY 10 subscriber-expire ' + imsi.encode(), 'CTRL: subscriber-expire answered')
    answer, _ = vty.cmd('show subscriber imsi %s' % imsi)
    check(answer == '%% No subscriber found for imsi %s' % imsi, 'VTY: the subscriber CTRL expired is gone')


def drive_data_call_refused(bsc, mgw, cc, tmsi):
    """A data call whose CALL PROCEEDING request from call control changes
    the information transfer capability the mobile asked for: the MSC
    refuses the change and releases the call with cause 47, as the real
    MSC does."""
    c = bsc.connect(dtap.cm_serv_request(dtap.tmsi_mi(tmsi)))
    c.recv()
    c.recv_dtap()
    # 10.5.4.5: 3.1 kHz audio on a full-rate channel; unstructured, full
    # duplex; V.110; asynchronous, 8 data bits, 4.8 kbit/s; 16 kbit/s
    # intermediate rate, odd parity; transparent, V.32.
    bcap = bytes([dtap.IEI_BEARER_CAP, 7, 0xA2, 0xB8, 0x89, 0x21, 0x14, 0x63, 0x86])
    called = bytes([dtap.IEI_CALLED_BCD, 4, 0x81, 0x21, 0x43, 0xF5])
    c.send_dtap(bytes([0x03, dtap.CC_SETUP]) + bcap + called)
    setup = mncc.decode(cc.recv())
    check(setup['type'] == mncc.SETUP_IND and setup.get('transfer') == 2,
          'MNCC: SETUP indication of the data call with the mobile\'s capability 3.1 kHz audio')
    mgw.serve('CRCX')
    mgw.serve('CRCX')
    item = c.recv()
    ies = bssmap.elements(item[1]) if item[0] == 'bssmap' else {}
    check(ies.get(bssmap.IE_CHANNEL_TYPE) == bytes([0x02, 0x08, 0x11]) and
          ies.get(bssmap.IE_CODEC_LIST_MSC) == bssmap.CSDATA_CODECS,
          'A: ASSIGNMENT REQUEST for data, transparent 4.8 kbit/s, with the CSData codec')
    cc.send(mncc.signal(mncc.CALL_PROC_REQ, setup['callref'], speech=True, transfer=1))
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE and m['raw'][-1] == 0x80 | 47,
          'A: RELEASE "resources unavailable" for the changed capability')
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel.get('cause') == 47, 'MNCC: RELEASE indication, cause 47')
    mgw.serve('DLCX')
    mgw.serve('DLCX')
    c.expect_clear()


def drive_early_rtp_connect(bsc, hlr, vty, mgw, cc):
    """An older MSC release, which creates the core network side's connection
    only after the RAN side's MDCX: an RTP CONNECT from call control before its
    RTP CREATE was answered would make the gateway see an MDCX before that
    connection's CRCX, so the MSC releases the call, cause 47."""
    tmsi = drive_lu(bsc, hlr, vty, scenarios.imsi_of(1))
    c = bsc.connect(dtap.cm_serv_request(dtap.tmsi_mi(tmsi)))
    c.recv()
    c.recv_dtap()
    c.send_dtap(bytes([0x03, dtap.CC_SETUP, 0x04, 0x01, 0xA0, dtap.IEI_CALLED_BCD, 4, 0x81, 0x21, 0x43, 0xF5]))
    callref = mncc.decode(cc.recv())['callref']
    mgw.serve('CRCX')
    item = c.recv()
    check(item[0] == 'bssmap' and item[1][0] == bssmap.ASSIGNMENT_REQUEST,
          'A (RAN side first): ASSIGNMENT REQUEST after the one CRCX')
    cc.send(mncc.rtp(mncc.RTP_CREATE, callref)[:mncc.RTP_SIZE])
    cc.send(mncc.rtp(mncc.RTP_CONNECT, callref, '42.23.11.5', 423, 3)[:mncc.RTP_SIZE])
    m = c.recv_dtap()
    check(m['type'] == dtap.CC_RELEASE and m['raw'][-1] == 0x80 | 47,
          'A (RAN side first): RELEASE "resources unavailable" for the RTP CONNECT before the RTP CREATE '
          'was answered')
    rel = mncc.decode(cc.recv())
    check(rel['type'] == mncc.REL_IND and rel.get('cause') == 47,
          'MNCC (RAN side first): RELEASE indication, cause 47, for the early RTP CONNECT')
    mgw.serve('DLCX')
    c.expect_clear()


def fault_runs(work, hlr, mgw):
    """Each faulty variant that this client can show, with what it shows."""
    def noauth_tmsi(ports, bsc, vty, cc):
        drive_lu(bsc, hlr, vty, scenarios.imsi_of(1), expect_tmsi=False)

    def lu_reject(ports, bsc, vty, cc):
        imsi = scenarios.imsi_of(3)
        c = bsc.connect(dtap.lu_request(PLMN, 23, imsi))
        c.recv()
        hlr.update_location(imsi, accept=False)
        check(c.recv_dtap()['type'] == dtap.MM_LU_ACCEPT, 'fault: LU ACCEPT after the HLR refused')

    def cmserv_unknown(ports, bsc, vty, cc):
        imsi = scenarios.imsi_of(6)
        c = bsc.connect(dtap.cm_serv_request(dtap.imsi_mi(imsi)))
        m = hlr.recv()
        check(m['type'] == gsup.UL_REQ and m['imsi'] == imsi, 'fault: UpdateLocation for the unknown IMSI')
        check(c.recv_dtap()['type'] == dtap.MM_CM_SERV_REJECT, 'fault: CM SERVICE REJECT after it')

    def cl3_keep(ports, bsc, vty, cc):
        bsc.connect(b'')
        bsc.send_sccp(sccp.cr(b'\x00\x00\x99', MSC_ADDR, None, BSC_ADDR))
        check(bsc.recv_sccp()['type'] == sccp.CREF, 'fault: no CLEAR COMMAND for the empty request')

    def mo_call_no_aoip(ports, bsc, vty, cc):
        tmsi = drive_lu(bsc, hlr, vty, scenarios.imsi_of(7))
        c = bsc.connect(dtap.cm_serv_request(dtap.tmsi_mi(tmsi)))
        c.recv()
        c.recv_dtap()
        c.send_dtap(bytes([0x03, dtap.CC_SETUP, 0x04, 0x01, 0xA0, dtap.IEI_CALLED_BCD, 4, 0x81, 0x21, 0x43, 0xF5]))
        cc.recv()
        mgw.serve('CRCX')
        mgw.serve('CRCX')
        item = c.recv()
        check(item[0] == 'bssmap' and item[1][0] == bssmap.ASSIGNMENT_REQUEST and
              bssmap.IE_AOIP_TLA not in bssmap.elements(item[1]),
              'fault: ASSIGNMENT REQUEST without AoIP transport layer address')

    def two_resets(ports, bsc, vty, cc):
        second = Bsc(ports['a'])
        second.ccm()
        second.send_sccp(sccp.udt(MSC_ADDR, BSC_ADDR, bssmap.reset()))
        second.send_sccp(sccp.cr(b'\x00\x00\x98', MSC_ADDR, None, BSC_ADDR))
        check(second.recv_sccp()['type'] == sccp.CREF, 'fault: the second link\'s RESET unanswered')

    def reset_after_cr(ports, bsc, vty, cc):
        early = Bsc(ports['a'])
        early.ccm()
        early.send_sccp(sccp.cr(b'\x00\x00\x96', MSC_ADDR, None, BSC_ADDR))
        check(early.recv_sccp()['type'] == sccp.CREF, 'fault: CR before RESET refused')
        early.send_sccp(sccp.udt(MSC_ADDR, BSC_ADDR, bssmap.reset()))
        early.send_sccp(sccp.cr(b'\x00\x00\x95', MSC_ADDR, None, BSC_ADDR))
        check(early.recv_sccp()['type'] == sccp.CREF, 'fault: the RESET after it unanswered')

    return [('cr_before_reset', reset_after_cr), ('lu_imsi_noauth_tmsi', noauth_tmsi), ('lu_imsi_reject', lu_reject),
            ('cmserv_imsi_unknown', cmserv_unknown), ('cl3_no_payload', cl3_keep),
            ('lu_and_mo_call', mo_call_no_aoip), ('reset_two', two_resets)]


def session(work, hlr, mgw, faults, body, reset=True, extra=()):
    p, ports = start_msc(work, hlr, mgw, faults, extra)
    try:
        hlr.accept()
        cc = Cc(ports['mncc'])
        hello = cc.recv()
        vty = Vty(ports['vty'])
        vty.cmd('enable')
        bsc = Bsc(ports['a'])
        bsc.ccm()
        if reset:
            check(bsc.reset(), 'A: RESET ACKNOWLEDGE to the RESET')
        body(ports, bsc, vty, cc)
        return ports, hello
    except (TimeoutError, ConnectionError, AssertionError, OSError) as e:
        check(False, 'script broke off: %r' % (e,))
        return ports, b''
    finally:
        p.terminate()
        p.wait(WAIT)


def drive_mute_bsc(ports):
    """A BSC that leaves the MSC's ID_ACK unanswered is dropped within the
    bound, as the STP in front of a real MSC drops it."""
    mute = Bsc(ports['a'])
    mute.ccm(answer_ack=False)
    try:
        mute._fill(1, ipa.ID_ACK_WAIT + WAIT)
        dropped = False
    except ConnectionError:
        dropped = True
    check(dropped, 'A: a BSC that does not answer the ID_ACK is dropped')
    mute.sock.close()


def good_run(ports, bsc, vty, cc, hlr, mgw, statsd):
    drive_ctrl(ports)
    drive_mute_bsc(ports)
    drive_smpp(ports)
    drive_vty(ports)
    # A CONNECTION REQUEST before any RESET is refused, and the RESET
    # acknowledged all the same.
    early = Bsc(ports['a'])
    early.ccm()
    early.send_sccp(sccp.cr(b'\x00\x00\x97', MSC_ADDR, None, BSC_ADDR))
    check(early.recv_sccp()['type'] == sccp.CREF, 'A: CR before RESET refused')
    check(early.reset(), 'A: RESET after that CR acknowledged')
    # Two links reset; each gets its own acknowledgement.
    second = Bsc(ports['a'])
    second.ccm()
    check(second.reset(), 'A: a second link\'s RESET acknowledged')
    c = bsc.connect(b'')
    check(c.expect_clear(), 'A: a request without layer 3 message is cleared')
    tmsi = drive_lu(bsc, hlr, vty, scenarios.imsi_of(1), repeat_n_sd=True)
    if tmsi:
        drive_paging(bsc, vty, scenarios.imsi_of(1), tmsi)
    drive_lu(bsc, hlr, vty, scenarios.imsi_of(3), hlr_accepts=False)
    c = bsc.connect(dtap.cm_serv_request(dtap.imsi_mi(scenarios.imsi_of(6))))
    m = c.recv_dtap()
    check(m['type'] == dtap.MM_CM_SERV_REJECT and m['raw'][2] == dtap.CAUSE_IMSI_UNKNOWN_IN_VLR,
          'A: CM SERVICE REJECT "IMSI unknown in VLR" for an unknown IMSI')
    c.expect_clear()
    # a connection's first message with N(SD) 1 (bit 7 of the CM SERVICE REQUEST's type) is no
    # request: dropped, and the connection cleared at once, as a real MSC does
    first = bytearray(dtap.cm_serv_request(dtap.imsi_mi(scenarios.imsi_of(1))))
    first[1] |= 0x40
    c = bsc.connect(bytes(first))
    check(c.expect_clear(), 'A: a first message with N(SD) 1 cleared before anything else')
    if tmsi:
        stats_report(vty, statsd)
        drive_mo_call(bsc, mgw, cc, tmsi)
        counts = stats_report(vty, statsd)
        calls = {k[len('TTCN3.msc.0.call.'):]: v for k, v in counts.items() if k.startswith('TTCN3.msc.0.call.')}
        check(calls == {'mo_setup': 1, 'mo_connect_ack': 1, 'mt_setup': 0, 'mt_connect': 0, 'active': 1,
                        'complete': 1, 'incomplete': 0},
              'StatsD: the call counters after a completed mobile-originated call (%s)' % calls)
        # the same call where the BSS names its codecs, the gateway's connections numbered anew
        mgw.n = 0
        drive_mo_call(bsc, mgw, cc, tmsi, bss_codecs=BSS_AMR_S1)
        drive_call_lost_at_tiar(bsc, mgw, cc, vty, statsd, tmsi)
        drive_data_call_refused(bsc, mgw, cc, tmsi)
        drive_call_proceeding_bcap(bsc, mgw, cc, tmsi)
        drive_mt_setup(bsc, cc, scenarios.imsi_of(1), tmsi)
        drive_call_waiting(bsc, cc, vty, scenarios.imsi_of(1), tmsi)
        drive_expire(vty, scenarios.imsi_of(1), tmsi)
        drive_mm_info(bsc, hlr, vty, scenarios.imsi_of(1))
    tmsi = drive_lu(bsc, hlr, vty, scenarios.imsi_of(1))
    drive_ctrl_expire(ports, vty, scenarios.imsi_of(1))
    drive_cancel(bsc, hlr, vty, scenarios.imsi_of(33))
    drive_cancel_in_connection(bsc, hlr, vty, scenarios.imsi_of(33))


def tshark_fields(msgs, t2p, decode_as, fields):
    """One dict per message: the tshark fields named, every occurrence
    joined by '|'; plus 'bad' for a malformed frame or an expert error."""
    with tempfile.TemporaryDirectory() as tmp:
        pcap = os.path.join(tmp, 'f.pcap')
        tshark_frames.write_pcap(msgs, t2p, pcap, tmp)
        base = ['tshark', '-n', '-r', pcap, '-o', 'tcp.analyze_sequence_numbers:FALSE'] + decode_as
        cols = ['frame.number'] + fields
        out = subprocess.run(base + ['-T', 'fields', '-E', 'occurrence=a', '-E', 'aggregator=|'] +
                             sum([['-e', f] for f in cols], []), capture_output=True, text=True).stdout
        bad = subprocess.run(base + ['-Y', '_ws.malformed || _ws.expert.severity >= 0x00600000',
                                     '-T', 'fields', '-e', 'frame.number'],
                             capture_output=True, text=True).stdout.split()
    rows = []
    for line in out.splitlines():
        vals = line.split('\t')
        row = dict(zip(cols, vals + [''] * (len(cols) - len(vals))))
        row['bad'] = row['frame.number'] in bad
        rows.append(row)
    if len(rows) != len(msgs):
        check(False, 'tshark dissected %d of %d frames' % (len(rows), len(msgs)))
    return rows


def check_wire(frames, ports):
    tx = {}
    for f in frames:
        if f['dir'] == 'tx':
            tx.setdefault(f['iface'], []).append(bytes.fromhex(f['hex']))
    a = tshark_fields(tx.get('a', []), ['-T', '%d,40000' % ports['a']],
                      ['-d', 'tcp.port==%d,gsm_ipa' % ports['a']],
                      ['ipaccess.msg_type', 'sccp.message_type', 'sccp.refusal_cause',
                       'gsm_a.bssmap.msgtype', 'gsm_a.bssmap.cause', 'gsm_a.dtap.msg_mm_type',
                       'gsm_a.dtap.msg_cc_type', 'gsm_a.dtap.rej_cause', '3gpp.tmsi', 'gsm_a.tmsi', 'gsm_a.lac',
                       'e212.imsi', 'gsm_a.bssmap.aoip_trans_ipv4', 'gsm_a.bssmap.aoip_trans_port',
                       'gsm_a.dtap.cause', 'gsm_a.bssmap.rate_and_type', 'gsm_a.bssmap.perm_speech_v_ind',
                       'gsm_a.dtap.radio_channel_requirement', 'gsm_a.dtap.speech_vers_ind', 'gsm_a.dtap.itc',
                       'gsm_a.bssmap.speech_codec', 'gsm_a_bssmap.s0_s15', 'gsm_a.dtap.text_string',
                       'gsm_a.dtap.coding_scheme', 'gsm_a.dtap.number_of_spare_bits', 'gsm_a.dtap.timezone'])
    check(not [r for r in a if r['bad']], 'tshark: no A interface frame malformed or with an expert error')

    def seen(what, **want):
        ok = any(all(r.get(k) == v for k, v in want.items()) for r in a)
        check(ok, 'tshark A: %s (%s)' % (what, ', '.join('%s=%s' % kv for kv in want.items())))

    seen('IPA ID_GET', **{'ipaccess.msg_type': '0x04'})
    seen('IPA ID_ACK', **{'ipaccess.msg_type': '0x06'})
    seen('UDT RESET ACKNOWLEDGE', **{'sccp.message_type': '0x09', 'gsm_a.bssmap.msgtype': '0x31'})
    seen('CREF', **{'sccp.message_type': '0x03'})
    seen('CC', **{'sccp.message_type': '0x02'})
    seen('COMMON ID with the IMSI', **{'gsm_a.bssmap.msgtype': '0x2f', 'e212.imsi': scenarios.imsi_of(1)})
    seen('LOCATION UPDATING ACCEPT with TMSI and LAC 23',
         **{'gsm_a.dtap.msg_mm_type': '0x02', 'gsm_a.lac': '0x0017', '3gpp.tmsi': '4098'})
    seen('LOCATION UPDATING REJECT with the HLR\'s cause', **{'gsm_a.dtap.msg_mm_type': '0x04',
                                                         'gsm_a.dtap.rej_cause': str(HLR_REFUSAL_CAUSE)})
    seen('CM SERVICE REJECT IMSI unknown in VLR', **{'gsm_a.dtap.msg_mm_type': '0x22', 'gsm_a.dtap.rej_cause': '4'})
    seen('CM SERVICE ACCEPT', **{'gsm_a.dtap.msg_mm_type': '0x21'})
    seen('PAGING with the TMSI and the IMSI', **{'sccp.message_type': '0x09', 'gsm_a.bssmap.msgtype': '0x52',
                                                 'gsm_a.tmsi': '4098', 'e212.imsi': scenarios.imsi_of(1)})
    seen('CLEAR COMMAND', **{'gsm_a.bssmap.msgtype': '0x20'})
    seen('RLSD', **{'sccp.message_type': '0x04'})
    seen('ASSIGNMENT REQUEST to the RAN side 1.1.1.2:10002', **{'gsm_a.bssmap.msgtype': '0x01',
         'gsm_a.bssmap.aoip_trans_ipv4': '1.1.1.2', 'gsm_a.bssmap.aoip_trans_port': '10002'})
    seen('ASSIGNMENT REQUEST of the dual-rate mobile, full rate preferred, FR3 first',
         **{'gsm_a.bssmap.msgtype': '0x01', 'gsm_a.bssmap.rate_and_type': '10',
            'gsm_a.bssmap.perm_speech_v_ind': '0x21|0x11|0x01|0x25|0x05'})
    seen('ASSIGNMENT REQUEST for a BSS of FR AMR in configuration S1 alone: FR3, FR2, FR1, FR AMR in S1',
         **{'gsm_a.bssmap.msgtype': '0x01', 'gsm_a.bssmap.perm_speech_v_ind': '0x21|0x11|0x01',
            'gsm_a.bssmap.speech_codec': '3|2|0', 'gsm_a_bssmap.s0_s15': '0x0200'})
    seen('CALL PROCEEDING with call control\'s bearer capability, radio channel requirement 01',
         **{'gsm_a.dtap.msg_cc_type': '0x02', 'gsm_a.dtap.itc': '0x00', 'gsm_a.dtap.radio_channel_requirement': '1',
            'gsm_a.dtap.speech_vers_ind': '0x00|0x02|0x04|0x01|0x05'})
    seen('SETUP to the called mobile, radio channel requirement 01',
         **{'gsm_a.dtap.msg_cc_type': '0x05', 'gsm_a.dtap.itc': '0x00', 'gsm_a.dtap.radio_channel_requirement': '1',
            'gsm_a.dtap.speech_vers_ind': '0x04|0x05|0x0b|0x02|0x00|0x01'})
    seen('RELEASE "resources unavailable" of the refused data call',
         **{'gsm_a.dtap.msg_cc_type': '0x2d', 'gsm_a.dtap.cause': '0x2f'})
    seen('MM INFORMATION with the full and short name in the GSM default alphabet, their spare bits, and the '
         'time zone UTC in the local time zone and in the universal time and local time zone',
         **{'gsm_a.dtap.msg_mm_type': '0x32', 'gsm_a.dtap.text_string': 'Kervane Mobile|Kervane',
            'gsm_a.dtap.coding_scheme': '0|0', 'gsm_a.dtap.number_of_spare_bits': '6|7',
            'gsm_a.dtap.timezone': '0x00|0x00'})
    for name, t in (('CALL PROCEEDING', '0x02'), ('ALERTING', '0x01'), ('CONNECT', '0x07'),
                    ('DISCONNECT', '0x25'), ('RELEASE', '0x2d')):
        seen(name, **{'gsm_a.dtap.msg_cc_type': t})

    g = tshark_fields(tx.get('gsup', []), ['-T', '40001,4222'], [],
                      ['ipaccess.msg_type', 'gsup.msg_type', 'e212.imsi', 'gsup.cn_domain'])
    check(not [r for r in g if r['bad']], 'tshark: no GSUP frame malformed or with an expert error')
    check(any(r['gsup.msg_type'] == '4' and r['e212.imsi'] == scenarios.imsi_of(1) and
              r['gsup.cn_domain'] == '2' for r in g), 'tshark GSUP: UpdateLocation Request, CS domain')
    check(any(r['gsup.msg_type'] == '18' for r in g), 'tshark GSUP: InsertSubscriberData Result')
    check(any(r['gsup.msg_type'] == '30' and r['e212.imsi'] == scenarios.imsi_of(33) for r in g),
          'tshark GSUP: LocationCancel Result with the IMSI')
    check(any(r['ipaccess.msg_type'] == '0x05' for r in g), 'tshark GSUP: IPA ID_RESP')

    ct = tshark_fields(tx.get('ctrl', []), ['-T', '%d,40002' % ports['ctrl']],
                       ['-d', 'tcp.port==%d,gsm_ipa' % ports['ctrl']], ['gsm_ipa.ctrl.data'])
    check(not [r for r in ct if r['bad']], 'tshark: no CTRL frame malformed')
    check(any(r['gsm_ipa.ctrl.data'] == 'SET_REPLY 8 a.b 3' for r in ct), 'tshark CTRL: SET_REPLY')
    check(any(r['gsm_ipa.ctrl.data'] == 'ERROR 9 No such subscriber' for r in ct),
          'tshark CTRL: subscriber-expire of an unknown IMSI answered ERROR')

    sm = tshark_fields(tx.get('smpp', []), ['-T', '%d,40003' % ports['smpp']],
                       ['-d', 'tcp.port==%d,smpp' % ports['smpp']],
                       ['smpp.command_id', 'smpp.command_status', 'smpp.system_id'])
    check(not [r for r in sm if r['bad']], 'tshark: no SMPP frame malformed')
    check(any(r['smpp.command_id'] == '0x80000009' and r['smpp.command_status'] == '0x00000000' and
              r['smpp.system_id'] == 'scripted-msc' for r in sm), 'tshark SMPP: bind_transceiver_resp')
    check(any(r['smpp.command_id'] == '0x80000015' for r in sm), 'tshark SMPP: enquire_link_resp')

    mg = tshark_fields(tx.get('mgcp', []), ['-u', '%d,2427' % ports['mgcp']], [],
                       ['mgcp.req.verb', 'mgcp.req.endpoint', 'mgcp.param.callid', 'mgcp.param.connectionid',
                        'mgcp.param.localconnectionoptions.p', 'sdp.owner.address_type',
                        'sdp.connection_info.address_type', 'sdp.connection_info.address', 'sdp.media_attr'])
    check(not [r for r in mg if r['bad']], 'tshark: no MGCP frame malformed')
    verbs = [r['mgcp.req.verb'] for r in mg]
    check(verbs[:6] == ['CRCX', 'CRCX', 'MDCX', 'MDCX', 'DLCX', 'DLCX'],
          'tshark MGCP: CRCX, CRCX, MDCX, MDCX, DLCX, DLCX (%s)' % verbs)
    check([r['mgcp.param.connectionid'] for r in mg[2:6]] == ['2', '1', '2', '1'],
          'tshark MGCP: the RAN side (created second) modified and deleted first (%s)' %
          [r['mgcp.param.connectionid'] for r in mg[2:6]])
    check(len({r['mgcp.param.callid'] for r in mg[:6]}) == 1, 'tshark MGCP: one call id for the call')
    check(mg and mg[0]['mgcp.req.endpoint'] == 'rtpbridge/*@mgw' and
          mg[1]['mgcp.req.endpoint'] == 'rtpbridge/1@mgw', 'tshark MGCP: wildcard, then the endpoint named')
    check(all(r['mgcp.param.localconnectionoptions.p'] == '20' for r in mg if r['mgcp.req.verb'] == 'CRCX'),
          'tshark MGCP: every CRCX with the packetisation period p:20 (%s)' %
          [r['mgcp.param.localconnectionoptions.p'] for r in mg if r['mgcp.req.verb'] == 'CRCX'])
    mdcx = [r for r in mg if r['mgcp.req.verb'] == 'MDCX']
    check(mdcx and all(r['sdp.owner.address_type'] == r['sdp.connection_info.address_type'] == 'IP4' and
                       'ptime:20' in r['sdp.media_attr'].split('|') for r in mdcx),
          'tshark MGCP: every MDCX\'s SDP IN IP4 for its IPv4 address, a=ptime:20 (%s)' %
          [(r['sdp.connection_info.address_type'], r['sdp.connection_info.address'], r['sdp.media_attr'])
           for r in mdcx])

    for name, ok, why in recording_compare.compare_a_messages(recording_compare.index_frames(tx.get('a', []))):
        check(ok, 'as the real MSC: %s (%s)' % (name, why))

    # MNCC runs on a Unix socket, for which tshark has no dissector: its
    # frames are checked here by size, as the call-control peer reads them.
    mn = tx.get('mncc', [])
    check(mn and all(len(m) == mncc.MSG_SIZE for m in mn),
          'MNCC: every message the MSC sent is %d octets' % mncc.MSG_SIZE)


def work_dir(path):
    """The check's work folder, made if missing, and its frame log and the
    MSC's output log, emptied."""
    work = os.path.abspath(path)
    os.makedirs(work, exist_ok=True)
    frames_path = os.path.join(work, 'frames.jsonl')
    for old in (frames_path, os.path.join(work, 'msc.log')):
        if os.path.exists(old):
            os.unlink(old)
    return work, frames_path


def finish():
    """The summary line of the check, and its exit status."""
    print('%d passed, %d failed' % (0 if failures else 1, 1 if failures else 0))
    if failures:
        print('failed checks:\n  ' + '\n  '.join(failures))
        sys.exit(1)


def main():
    work, frames_path = work_dir(sys.argv[1])
    hlr, mgw = Hlr(), Mgw()
    msc_log = os.path.join(work, 'msc.log')
    log_start = os.path.getsize(msc_log) if os.path.exists(msc_log) else 0
    statsd = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    statsd.bind(('127.0.0.1', 0))
    statsd.settimeout(WAIT)
    ports, hello = session(work, hlr, mgw, [], lambda p, b, v, c: good_run(p, b, v, c, hlr, mgw, statsd),
                           extra=('--statsd', '127.0.0.1:%d' % statsd.getsockname()[1]))
    check(len(hello) == mncc.MSG_SIZE and mncc.decode(hello)['type'] == mncc.SOCKET_HELLO and
          struct.unpack_from('<I', hello, 8)[0] == mncc.MSG_SIZE,
          'MNCC: HELLO announcing the 1876-octet message size, itself padded to it')
    with open(msc_log, errors='replace') as f:
        f.seek(log_start)
        check('sent no ID_ACK within' in f.read(), 'A: the dropped BSC is logged')
    check_wire(framelog.read(frames_path), ports)
    with open(os.path.join(work, 'msc.log')) as f:
        dropped = [line.strip() for line in f if line.startswith('dropped an uplink message')]
    check(dropped == ['dropped an uplink message with the N(SD) 0 of the one before: %s' %
                      dtap.tmsi_realloc_complete().hex()],
          'A: the TMSI REALLOCATION COMPLETE with the request\'s N(SD) dropped as a repeat, no other (%s)' % dropped)
    with open(os.path.join(work, 'msc.log')) as f:
        first_dropped = [line.strip() for line in f if line.startswith('dropped the connection\'s first message')]
    check(len(first_dropped) == 1 and 'its N(SD) 1 not 0' in first_dropped[0],
          'A: the CM SERVICE REQUEST with N(SD) 1 dropped as the first message, no other (%s)' % first_dropped)
    print('--- an older release: the RAN side\'s CRCX first', flush=True)
    session(work, hlr, mgw, [], lambda p, b, v, c: drive_early_rtp_connect(b, hlr, v, mgw, c),
            extra=('--crcx-order', 'ran-first'))
    print('--- a recent release: the STATUS cause without octet 3\'s extension bit', flush=True)
    fresh_mgw = Mgw()  # the call's connection ids from 1 again
    session(work, hlr, fresh_mgw, [],
            lambda p, b, v, c: drive_status_cause_without_ext_bit(b, hlr, v, fresh_mgw, c),
            extra=('--status-cause-without-ext-bit',))
    for name, body in fault_runs(work, hlr, mgw):
        print('--- faulty variant %s: %s' % (name, scenarios.BY_NAME[name].fault), flush=True)
        session(work, hlr, mgw, [name], body)
    finish()


if __name__ == '__main__':
    main()
