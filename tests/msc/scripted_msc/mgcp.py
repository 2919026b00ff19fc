"""The MSC as MGCP call agent (RFC 3435) towards the media gateway: CRCX,
MDCX and DLCX over UDP, each answered by a response line with the same
transaction id, parameter lines and, after an empty line, the SDP.  A command
left unanswered is given up at the MSC's wait for the answer (--mgcp-response-timer,
as the real MSC of the recordings gave up a CRCX 4 s after it), which its faults
run early or late (timer_faults.py: mgcp_response_timer_early, _late) or at ten
times its value (mgcp_response_timer_tenfold, as an MSC whose wait was set to 40 s)."""
import asyncio
import ipaddress
import re

import timer_faults

# The fault that gives a command up at ten times the MSC's wait for the answer.
TENFOLD = 10.0


class MgcpClient(asyncio.DatagramProtocol):
    def __init__(self, mgw, log, msc=None):
        """msc: the MSC whose wait for the answer (mgcp_response_timer) and faults the
        commands take; without one a command waits 4 s."""
        self.mgw, self.log, self.msc = mgw, log, msc
        self.transport = None
        self.trid = 1000
        self.pending = {}

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, addr):
        self.log.record('mgcp', 'rx', data)
        text = data.decode(errors='replace')
        first = text.split('\n', 1)[0].split()
        if len(first) >= 2 and first[0].isdigit():
            fut = self.pending.pop(first[1], None)
            if fut and not fut.done():
                fut.set_result(parse_response(text))

    def response_timer(self):
        """How long a command waits for the gateway's answer before the MSC gives it up."""
        if self.msc is None:
            return 4.0
        secs = self.msc.mgcp_response_timer
        if self.msc.faults.on('mgcp_response_timer_tenfold'):
            print('MGCP: fault: the wait for the answer runs %g s instead of %g s' % (secs * TENFOLD, secs),
                  flush=True)
            return secs * TENFOLD
        return timer_faults.seconds(self.msc.faults, 'mgcp_response_timer', secs)

    async def command(self, verb, endpoint, params, sdp=None, timeout=None):
        if timeout is None:
            timeout = self.response_timer()
        self.trid += 1
        trid = str(self.trid)
        lines = ['%s %s %s MGCP 1.0' % (verb, trid, endpoint)]
        lines += ['%s: %s' % kv for kv in params]
        text = '\r\n'.join(lines) + '\r\n'
        if sdp:
            text += '\r\n' + sdp
        fut = asyncio.get_running_loop().create_future()
        self.pending[trid] = fut
        data = text.encode()
        self.log.record('mgcp', 'tx', data)
        self.transport.sendto(data, self.mgw)
        try:
            return await asyncio.wait_for(fut, timeout)
        except asyncio.TimeoutError:
            self.pending.pop(trid, None)
            return None


def parse_response(text):
    head, _, sdp = text.replace('\r\n', '\n').partition('\n\n')
    lines = head.split('\n')
    code, trid = lines[0].split()[:2]
    r = {'code': int(code), 'trid': trid, 'params': {}, 'sdp': sdp}
    for line in lines[1:]:
        if ':' in line:
            k, v = line.split(':', 1)
            r['params'][k.strip().upper()] = v.strip()
    c = re.search(r'^c=IN IP[46] (\S+)', sdp, re.M)
    m = re.search(r'^m=audio (\d+)', sdp, re.M)
    r['rtp'] = (c.group(1), int(m.group(1))) if c and m else None
    return r


# The longest connection id (RFC 3435 2.1.3: hexadecimal, at most 32 characters), the
# longest text of an address in a c= line (RFC 4291 2.2: x:x:x:x:x:x:d.d.d.d, 45 characters),
# the longest local name of an endpoint (RFC 3435 2.1.1: 255 characters) and the highest port
# of an m= line (RFC 4566 5.14), which the A interface and MNCC carry in 16 bits.
CONN_ID_MAX = 32
ADDRESS_MAX = 45
LOCAL_NAME_MAX = 255
# The longest local name the call agent keeps and names whole: RFC 3435 2.1.1 bounds the names a
# gateway gives, not what a call agent keeps; the MSC of the recordings kept and named one of
# 256 characters whole and refused the call of one of 1024.
LOCAL_NAME_KEPT = 256
PORT_MAX = 65535


def endpoint_over(r, local_max=LOCAL_NAME_KEPT):
    """Whether the endpoint a CRCX answer r names in its Z: line has a local name longer than
    local_max: by default longer than the call agent keeps, with LOCAL_NAME_MAX longer than
    RFC 3435 2.1.1 lets a gateway give."""
    return len(r['params'].get('Z', '').rpartition('@')[0]) > local_max


def over_limit(r, local_max=LOCAL_NAME_KEPT):
    """What of a CRCX answer r (parse_response) the call agent cannot use whole, as text, or
    None: a connection id that is not hexadecimal of at most 32 characters, an endpoint's local
    name longer than local_max (endpoint_over), a c= address that is neither an IPv4 nor an IPv6
    address, a port beyond 16 bits."""
    cid = r['params'].get('I', '')
    if cid and (len(cid) > CONN_ID_MAX or not re.fullmatch(r'[0-9A-Fa-f]+', cid)):
        return 'a connection id of %d characters' % len(cid)
    if endpoint_over(r, local_max):
        return 'an endpoint local name of %d characters' % len(r['params']['Z'].rpartition('@')[0])
    if r['rtp'] is not None:
        try:
            ipaddress.ip_address(r['rtp'][0])
        except ValueError:
            return 'a c= address of %d characters' % len(r['rtp'][0])
        if r['rtp'][1] > PORT_MAX:
            return 'an m= port of %d digits, %s' % (len(str(r['rtp'][1])), str(r['rtp'][1])[:12])
    return None


def cut_to_limit(r):
    """The values of a CRCX answer r as a call agent with fixed buffers keeps them: the
    connection id's first 32 characters, the endpoint's local name's first 255, the address's
    first 45, the port in 16 bits."""
    r['params']['I'] = r['params'].get('I', '')[:CONN_ID_MAX]
    if endpoint_over(r, LOCAL_NAME_MAX):
        local, _, domain = r['params']['Z'].rpartition('@')
        r['params']['Z'] = local[:LOCAL_NAME_MAX] + '@' + domain
    if r['rtp'] is not None:
        r['rtp'] = (r['rtp'][0][:ADDRESS_MAX], r['rtp'][1] & 0xFFFF)


def as_recorded(r):
    """Whether the real MSC of the recordings used a CRCX answer r that over_limit refuses, r's
    address and port as it read them: the c= address cut to the 45 characters an IPv6 text has
    at most, where that leaves an address, and a port of more digits than any saturated at
    65535; a connection id or endpoint name beyond its bound, or a port of five digits beyond
    65535, it did not use (the fault mgcp_limit_as_recorded)."""
    if r['rtp'] is None:
        return False
    cid = r['params'].get('I', '')
    if (cid and len(cid) > CONN_ID_MAX) or endpoint_over(r):
        return False
    addr, port = r['rtp']
    try:
        ipaddress.ip_address(addr)
    except ValueError:
        addr = addr[:ADDRESS_MAX]
        try:
            ipaddress.ip_address(addr)
        except ValueError:
            return False
    if port > PORT_MAX:
        if len(str(port)) <= 5:
            return False
        port = PORT_MAX
    r['rtp'] = (addr, port)
    return True


def usable(rtp):
    """An RTP address (ip, port) that media can be sent to: not the
    unspecified address of RFC 4566 6 (a held stream), not port 0."""
    try:
        return not ipaddress.ip_address(rtp[0]).is_unspecified and 0 < rtp[1] < 65536
    except ValueError:
        return False


# The extension parameter of RTP multiplexing on A ("kermux on" of the msc node): its CID.
KERMUX = 'X-KERMUX'

# The domain of the media gateway's endpoint names, "rtpbridge/*@<domain>", as the MSC is
# configured (the suite's BSC_ConnectionHandler.mp_mgw_domain).
DOMAIN = 'mgw'


# The packetisation period of GSM and AMR speech (RFC 3551 4.5: 20 ms frames), which the
# local connection options (RFC 3435 3.2.2.2) and the SDP (RFC 4566 6) of a call name.
PTIME = 20


def lco(faults=None, codec='AMR'):
    """The local connection options of a call's CRCX."""
    ptime = PTIME
    if faults is not None and faults.on('mgcp_lco_p40'):
        print('MGCP: fault: CRCX with packetisation period 40 ms', flush=True)
        ptime = 40
    return 'p:%d, a:%s, nt:IN' % (ptime, codec)


def sdp(ip, port, pt=112, fmt='AMR/8000', faults=None, fmtp=None):
    """An SDP (RFC 4566) for the media at ip:port: o= and c= of the address's own
    type (5.2, 5.7), a=ptime of the call's packetisation period; fmtp the format
    parameters of the encoding (6), None for none."""
    return offer(ip, port, [(pt, fmt, fmtp)], faults)


def formats_of(text):
    """The formats of an SDP's first audio line, in its order: (payload type, the encoding
    as its a=rtpmap names it, its a=fmtp parameters or None), a static payload type without
    a=rtpmap as RFC 3551 names it (RFC 4566 6)."""
    order, rtpmap, fmtp = [], {}, {}
    for line in text.replace('\r', '').split('\n'):
        if line.startswith('m=audio ') and not order:
            order = [int(p) for p in line.split()[3:] if p.isdigit()]
        elif line.startswith('a=rtpmap:') or line.startswith('a=fmtp:'):
            pt, _, value = line.partition(':')[2].partition(' ')
            if pt.isdigit():
                (rtpmap if line.startswith('a=rtpmap:') else fmtp)[int(pt)] = value.strip()
    static = {3: 'GSM/8000'}
    return [(pt, rtpmap.get(pt, static.get(pt)), fmtp.get(pt)) for pt in order if rtpmap.get(pt, static.get(pt))]


def encoding_name(fmt):
    """The encoding name of an a=rtpmap's encoding ('AMR/8000/1': 'AMR'), compared without
    regard to case (RFC 4566 6)."""
    return fmt.split('/')[0].upper()


def relayed_fmtp(params, faults):
    """Format parameters relayed from one side's SDP into the other's, as they came; the
    fault sdp_fmtp_last_char_lost loses the last character of each (the mode-set's last
    mode, the octet-align's value)."""
    if params and faults is not None and faults.on('sdp_fmtp_last_char_lost'):
        print('SDP: fault: a=fmtp %s relayed as %s' % (params, params[:-1]), flush=True)
        return params[:-1]
    return params


def offer(ip, port, formats, faults=None):
    """The same SDP offering each (payload type, encoding) of formats, in their order, with
    the a=fmtp parameters of a format that gives them third ((pt, encoding, fmtp))."""
    fam = 'IP6' if ':' in ip else 'IP4'
    ptime = PTIME
    if faults is not None and faults.on('sdp_ip6_for_ipv4') and fam == 'IP4':
        print('SDP: fault: IN IP6 with the IPv4 address %s' % ip, flush=True)
        fam = 'IP6'
    if faults is not None and faults.on('mgcp_sdp_ptime_40'):
        print('SDP: fault: a=ptime:40', flush=True)
        ptime = 40
    lines = ''.join('a=rtpmap:%d %s\r\n' % f[:2] + ('a=fmtp:%d %s\r\n' % (f[0], f[2]) if f[2:] and f[2] else '')
                    for f in formats)
    return ('v=0\r\no=- 1 1 IN %s %s\r\ns=-\r\nc=IN %s %s\r\nt=0 0\r\nm=audio %d RTP/AVP %s\r\n%sa=ptime:%d\r\n'
            % (fam, ip, fam, ip, port, ' '.join(str(f[0]) for f in formats), lines, ptime))
