"""GSUP, the MSC's subscriber interface towards the HLR: a message-type octet,
then tag, length, value elements, carried in IPA stream 0xEE, extension 0x05.
The MSC is the client: it connects to the HLR's IPA server and answers the
server's identity request."""
import asyncio

import bcd
import ipa

# Message types
UL_REQ, UL_ERR, UL_RES = 0x04, 0x05, 0x06
SAI_REQ, SAI_ERR, SAI_RES = 0x08, 0x09, 0x0A
PURGE_REQ, PURGE_ERR, PURGE_RES = 0x0C, 0x0D, 0x0E
ISD_REQ, ISD_ERR, ISD_RES = 0x10, 0x11, 0x12
LOC_CANCEL_REQ, LOC_CANCEL_RES = 0x1C, 0x1E
NAMES = {UL_REQ: 'UpdateLocation Request', UL_ERR: 'UpdateLocation Error',
         UL_RES: 'UpdateLocation Result', SAI_REQ: 'SendAuthInfo Request',
         ISD_REQ: 'InsertSubscriberData Request', ISD_RES: 'InsertSubscriberData Result',
         LOC_CANCEL_REQ: 'LocationCancel Request', LOC_CANCEL_RES: 'LocationCancel Result',
         PURGE_REQ: 'PurgeMS Request', PURGE_ERR: 'PurgeMS Error', PURGE_RES: 'PurgeMS Result'}

# Element tags
IE_IMSI = 0x01
IE_CAUSE = 0x02
IE_MSISDN = 0x08
IE_HLR_NUMBER = 0x09
IE_MSG_CLASS = 0x0A
IE_CN_DOMAIN = 0x28
# Inside an authentication tuple
IE_AUTH_TUPLE = 0x03
AUTH_TUPLE_IES = {0x20: 'rand', 0x21: 'sres', 0x22: 'kc', 0x23: 'ik', 0x24: 'ck', 0x25: 'autn',
                  0x27: 'res'}

CN_DOMAIN_PS, CN_DOMAIN_CS = 1, 2
MSG_CLASS_SUBSCRIBER_MANAGEMENT = 1


def imsi_tbcd(digits):
    return bcd.encode(digits)


def tbcd_digits(v):
    return bcd.decode(v)


def msisdn_digits(v):
    """The digits of an MSISDN element: an HLR may put the length of the digits in
    front, as the LV of a called party BCD number, the digits alone behind it; else
    an ISDN-AddressString, the nature of address and numbering plan octet (extension
    bit set) before the digits."""
    if v and v[0] == len(v) - 1:
        return tbcd_digits(v[1:])
    return tbcd_digits(v[1:] if v and v[0] & 0x80 else v)


def encode(msg_type, elements):
    out = bytes([msg_type])
    for tag, value in elements:
        out += bytes([tag, len(value)]) + bytes(value)
    return out


def decode(buf):
    if not buf:
        raise ValueError('empty GSUP message')
    m = {'type': buf[0], 'ies': {}, 'tuples': []}
    i = 1
    while i + 2 <= len(buf):
        tag, n = buf[i], buf[i + 1]
        if i + 2 + n > len(buf):
            raise ValueError('GSUP element 0x%02x runs past the message' % tag)
        m['ies'].setdefault(tag, bytes(buf[i + 2:i + 2 + n]))
        if tag == IE_AUTH_TUPLE:
            m['tuples'].append(bytes(buf[i + 2:i + 2 + n]))
        i += 2 + n
    if IE_IMSI in m['ies']:
        m['imsi'] = tbcd_digits(m['ies'][IE_IMSI])
    if IE_CAUSE in m['ies']:
        m['cause'] = m['ies'][IE_CAUSE][0]
    return m


def ul_req(imsi, domain=CN_DOMAIN_CS):
    return encode(UL_REQ, [(IE_IMSI, imsi_tbcd(imsi)), (IE_CN_DOMAIN, [domain]),
                           (IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def ul_req_undecodable(imsi):
    """An UpdateLocation request that no decoder reads: the IMSI whole, its CN Domain cut to no
    octets."""
    return encode(UL_REQ, [(IE_IMSI, imsi_tbcd(imsi)), (IE_CN_DOMAIN, b''),
                           (IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def sai_req(imsi, domain=CN_DOMAIN_CS):
    # The message class as in every request of subscriber management, as a real MSC sends it.
    return encode(SAI_REQ, [(IE_IMSI, imsi_tbcd(imsi)), (IE_CN_DOMAIN, [domain]),
                            (IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def auth_tuple(m, which=0):
    """The first authentication tuple of a SendAuthInfo result (which: the
    one at that place of the HLR's order), by the names of AUTH_TUPLE_IES,
    {} where the result has none there; its elements are tag, length, value
    as the message's are."""
    tuples = m.get('tuples') or [m['ies'].get(IE_AUTH_TUPLE, b'')]
    if which >= len(tuples):
        return {}
    inner = decode(bytes([0]) + tuples[which])['ies']
    return {name: inner[tag] for tag, name in AUTH_TUPLE_IES.items() if tag in inner}


def purge_ms_req(imsi, empty_hlr_number=False, domain=CN_DOMAIN_CS):
    """PURGE MS for the circuit-switched domain (domain, for the faulty variant that purges
    another); empty_hlr_number adds the HLR Number element without octets, as a release did
    that filled it from an HLR that never sent one."""
    ies = [(IE_IMSI, imsi_tbcd(imsi)), (IE_CN_DOMAIN, [domain])]
    if empty_hlr_number:
        ies.append((IE_HLR_NUMBER, b''))
    return encode(PURGE_REQ, ies + [(IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


# The longest MSISDN and HLR Number elements (29.002 17.7.8, ISDN-AddressString:
# maxISDN-AddressLength 9 octets), IMSI (29.002 17.7.8: 8 octets, 15 digits) and Cause (one
# octet, a 24.008 10.5.5.14 cause), and the cause that refuses a longer one (24.008 10.5.5.14:
# invalid mandatory information).
MSISDN_MAX = 9
HLR_NUMBER_MAX = 9
IMSI_MAX = 8
CAUSE_MAX = 1
CAUSE_INVALID_MANDATORY_INFO = 96


def isd_err(imsi, cause, imsi_element=None):
    """imsi_element: the IMSI element as the request gave it, where the MSC quotes it."""
    return encode(ISD_ERR, [(IE_IMSI, imsi_element or imsi_tbcd(imsi)), (IE_CAUSE, [cause]),
                            (IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def isd_res(imsi):
    return encode(ISD_RES, [(IE_IMSI, imsi_tbcd(imsi)),
                            (IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def loc_cancel_res(imsi):
    # A real MSC names the CN domain of the cancelled location (its VLR's: circuit switched).
    return encode(LOC_CANCEL_RES, [(IE_IMSI, imsi_tbcd(imsi)), (IE_CN_DOMAIN, [CN_DOMAIN_CS]),
                                   (IE_MSG_CLASS, [MSG_CLASS_SUBSCRIBER_MANAGEMENT])])


def closed_at_row(msc, m):
    """The fault gsup_link_closed_at_row: the HLR's InsertSubscriberData request for the
    scenario's subscriber left unanswered, the MSC's connection to the HLR closed; the client
    connects again as whenever its link ends (GsupClient.run).  True where the fault took m."""
    if m['type'] != ISD_REQ or not msc.faults.on('gsup_link_closed_at_row', m.get('imsi')):
        return False
    if msc.gsup is None or msc.gsup.link is None:
        return False
    print('GSUP: fault: the connection to the HLR closed at the InsertSubscriberData request for %s' %
          m.get('imsi'), flush=True)
    msc.gsup.link.close()
    return True


IDENTITY = {ipa.TAG_UNITNAME: 'MSC-00-00-00-00-00-00', ipa.TAG_UNIT: '0/0/0'}


class GsupClient:
    """Connects to the HLR (retrying, as an MSC does while its HLR is away),
    answers the connection management and hands each GSUP message to
    on_message(decoded)."""

    def __init__(self, host, port, log, on_message, on_count=None):
        self.host, self.port, self.log, self.on_message = host, port, log, on_message
        # on_count(direction, octets[, decoded]) for each GSUP message the MSC sent, and each it
        # received and decoded: the VLR's counters of them
        self.on_count = on_count or (lambda direction, octets, decoded=None: None)
        self.link = None
        # whether the texts of the MSC's ID_RESP end in their NUL (ipa.IpaLink.id_nul)
        self.id_nul = True
        # the asked tags the MSC's ID_RESP leaves out (ipa.IpaLink.id_left_out)
        self.id_left_out = ()

    async def run(self):
        while True:
            try:
                reader, writer = await asyncio.open_connection(self.host, self.port)
            except OSError:
                await asyncio.sleep(0.5)
                continue
            self.link = ipa.IpaLink(reader, writer, self.log, 'gsup', client=True)
            self.link.id_nul = self.id_nul
            self.link.id_left_out = self.id_left_out
            self.link.send_ccm(bytes([ipa.CCM_PING]))
            async for stream, ext, payload in self.link.frames(IDENTITY):
                if stream == ipa.STREAM_EXT and ext == ipa.EXT_GSUP:
                    try:
                        m = decode(payload)
                    except ValueError as e:
                        # as the real MSC's GSUP layer: what it cannot decode it drops uncounted
                        print('GSUP: dropped: %s' % e, flush=True)
                        continue
                    self.on_count('rx', payload, m)
                    await self.on_message(m)
            self.link = None
            await asyncio.sleep(0.5)

    def send(self, msg):
        if self.link is None:
            print('GSUP: no HLR connection; dropped %s' % msg.hex(), flush=True)
            return
        self.on_count('tx', msg)
        self.link.send(ipa.STREAM_EXT, msg, ipa.EXT_GSUP)
