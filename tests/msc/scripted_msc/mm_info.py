"""The MM information procedure (24.008 4.3.6): with the MSC's MM information on (node
network, "mm info 1"; "mm info 0", as the MSC starts, switches it off) the network sends its
names and the time in an MM INFORMATION (9.2.15a) after the accept of each IMSI attach: over
A and Iu on the connection, over SGs in an SGsAP-MM-INFORMATION-REQUEST whose MM information
element holds the message without its header (29.118 9.4.12).  After a normal or periodic
update it sends none, as 24.008 4.3.6 leaves it to the network.

The faults: mm_info_not_at_attach sends it after the normal and periodic updates instead of
after the attach; sgs_mm_info_cut leaves the SGs element's last octet out (the time zone of
the universal time and local time zone)."""
import time

import dtap
import sms

# The network's names, the scripted MSC's own (a network's configuration gives them).
FULL_NAME = 'Kervane Mobile'
SHORT_NAME = 'Kervane'

IEI_FULL_NAME = 0x43
IEI_SHORT_NAME = 0x45
IEI_LOCAL_TIME_ZONE = 0x46
IEI_UNIVERSAL_TIME = 0x47

LU_TYPE_IMSI_ATTACH = 2


def configure(msc, node, line):
    """The command in node network; the refusal's text in another node, None for the rest."""
    words = line.split()
    if words[:2] != ['mm', 'info'] or len(words) != 3 or words[2] not in ('0', '1'):
        return None
    if node != 'config-net':
        return '% Unknown command.'
    msc.mm_info = words[2] == '1'
    return None


def network_name(text):
    """A network name's value (10.5.3.5a): octet 3 with the extension bit, the GSM default
    alphabet and the number of spare bits in the last octet, then the septets packed (23.038
    6.1.2.2; the names are of characters the alphabet has at their ASCII codes)."""
    used = 7 * len(text) % 8
    spare = 8 - used if used else 0
    return bytes([0x80 | spare]) + sms.pack_7bit(text)


def _swapped(v):
    """Two decimal semi-octets, the tens digit in bits 1 to 4 (23.040 9.2.3.11)."""
    return ((v % 10) << 4) | (v // 10 % 10)


def elements():
    """The MM INFORMATION's elements, the time universal time and the zone UTC."""
    t = time.gmtime()
    full, short = network_name(FULL_NAME), network_name(SHORT_NAME)
    zone = _swapped(0)
    return (bytes([IEI_FULL_NAME, len(full)]) + full + bytes([IEI_SHORT_NAME, len(short)]) + short +
            bytes([IEI_LOCAL_TIME_ZONE, zone]) +
            bytes([IEI_UNIVERSAL_TIME] + [_swapped(v) for v in (t.tm_year % 100, t.tm_mon, t.tm_mday,
                                                                 t.tm_hour, t.tm_min, t.tm_sec)] + [zone]))


def after_attach(msc, lu_type):
    """Whether the accept of an update of this type (10.5.3.5's two bits) is followed by the MM
    INFORMATION."""
    if not msc.mm_info:
        return False
    attach = lu_type & 0x03 == LU_TYPE_IMSI_ATTACH
    if msc.faults.on('mm_info_not_at_attach'):
        print('MM: fault: MM INFORMATION after %s' % ('no IMSI attach' if attach else 'a normal or periodic update'),
              flush=True)
        return not attach
    return attach


def send_after_update(msc, c, lu_type):
    """The MM INFORMATION on the connection after the accept, where the update asks for it."""
    if after_attach(msc, lu_type):
        c.send_dtap(dtap.mm(dtap.MM_INFO, elements()))


def sgs_element(msc):
    """The MM information element's value of an SGsAP-MM-INFORMATION-REQUEST."""
    value = elements()
    if msc.faults.on('sgs_mm_info_cut'):
        print('SGs: fault: the MM information element without its last octet', flush=True)
        value = value[:-1]
    return value
