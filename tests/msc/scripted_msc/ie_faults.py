"""Faulty variants of single information elements (scenarios_ies.py): each
changes one element of a message that the MSC otherwise builds as 3GPP
fixes it, so that the suite's check of that element must name it.  A
BSSMAP message is taken apart into its elements, in order, and put back
together with the one element changed, left out or swapped."""
import bssmap
import scenarios
from scenarios_ies import ELEMENTS

# Encryption Information permitting A5/0 and A5/1, with a key (48.008 3.2.2.10)
A5_1_WITH_KEY = bytes([0x03]) + bytes(range(1, 9))
# A5/3 alone with a key that is no vector's Kc
A5_3_WITH_KEY = bytes([0x08]) + bytes(range(1, 9))
# Speech, full rate, full rate version 5 (AMR-WB), which the suite's mobiles do not name
SPEECH_FR5 = bytes([0x01, 0x08, 0x41])
# Data on a full-rate channel, transparent 9.6 kbit/s
DATA_CHANNEL = bytes([0x02, 0x08, 0x10])
# The MSC preferred codec list naming FR AMR-WB alone (FI set, type 9, one S octet)
CODECS_AMR_WB = bytes([0x89, 0x01])
# The Kermux CID, the MSC's RTP multiplexing element of its own beyond 48.008's
IE_KERMUX_CID = 0xF1
# A Group Call Reference: a voice group call of the suite's
IE_GROUP_CALL_REF = 0x37
GROUP_CALL_REF = bytes([0x00, 0x00, 0x64, 0x20, 0x00])
# A voice group call talker's Talker Priority element (48.008 3.2.2.89)
IE_TALKER_PRIORITY = 0x6A
# The elements of a HANDOVER REQUEST that its table puts after the Group Call Reference
GROUP_CALL_REF_BEFORE = (0x35, 0x63, 0x21, 0x3A, bssmap.IE_IMSI, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC,
                         bssmap.IE_CALL_ID)
# The classmark 2 the MSC once sent whatever the mobile had given: A5/1 and A5/3, revision
# level 1 (24.008 10.5.1.6), and the element that carries it (48.008 3.2.2.19)
IE_CLASSMARK_2 = 0x12
FIXED_CM2 = bytes([0x33, 0x19, 0xA2])
# A classmark 3 naming A5/4 to A5/7 (24.008 10.5.1.7)
CM3_A5_4_TO_7 = bytes([0x0F])
# The elements a serving BSS that told nothing of them leaves nothing to relay into the
# HANDOVER REQUEST (scenario, what, element, value, the elements its table puts after it,
# the element it follows: the circuit comes between the serving and the target cell).
_HO_REQUEST_UNRELAYED = (
    ('ies_ho_request_cic', 'a Circuit Identity Code on AoIP', 0x01, bytes([0x00, 0x21]), (0x19, bssmap.IE_CELL_ID),
     bssmap.IE_CELL_ID),
    ('ies_ho_request_current_channel', 'a Current Channel Type 1 nobody named', 0x31, bytes([0x98]),
     (0x40, 0x37, 0x35, 0x63, 0x2C, 0x3A, bssmap.IE_IMSI, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC,
      bssmap.IE_CALL_ID), None),
    ('ies_ho_request_speech_version', 'a Speech Version (Used) nobody named', 0x40, bytes([0x21]),
     (0x37, 0x35, 0x63, 0x2C, 0x3A, bssmap.IE_IMSI, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC,
      bssmap.IE_CALL_ID), None),
    ('ies_ho_request_old_to_new', 'Old BSS to New BSS Information the HANDOVER REQUIRED did not carry', 0x3A,
     bytes([0x01, 0x01, 0x00]), (bssmap.IE_IMSI, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC, bssmap.IE_CALL_ID), None),
    ('ies_ho_request_chosen_alg', 'a Chosen Encryption Algorithm A5/1 although ciphering is off', 0x2C,
     bytes([0x02]), (0x3A, bssmap.IE_IMSI, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC, bssmap.IE_CALL_ID), None),
)


def split(msg):
    """A BSSMAP PDU (0x00, length, message) as its message type and its
    elements [(iei, value)], in order, each of its form in bssmap.py's tables."""
    body = bytes(msg[2:2 + msg[1]])
    els, i = [], 1
    while i < len(body):
        el = bssmap.element_at(body, i)
        if el is None:
            break
        els.append(el[:2])
        i = el[2]
    return body[0], els


def join(msg_type, els):
    out = bytes([msg_type])
    for iei, v in els:
        if iei in bssmap.FIXED_VALUE:
            out += bytes([iei]) + v
        elif iei in bssmap.TL16:
            out += bytes([iei, len(v) >> 8, len(v) & 0xFF]) + v
        else:
            out += bssmap.tlv(iei, v)
    return bssmap.bssmap(out)


def replaced(msg, iei, value):
    """msg with the first element iei given value, or left out for None."""
    t, els = split(msg)
    for k, (e, _) in enumerate(els):
        if e == iei:
            if value is None:
                del els[k]
            else:
                els[k] = (e, value)
            break
    return join(t, els)


def inserted(msg, iei, value, before, after=None):
    """msg with element iei of value put where its message's table has it: before the
    first of the elements before that follows the element after (None: from the start),
    else last."""
    t, els = split(msg)
    start = next((k + 1 for k, (e, _) in enumerate(els) if e == after), 0)
    at = next((k for k, (e, _) in enumerate(els) if k >= start and e in before), len(els))
    els.insert(at, (iei, value))
    return join(t, els)


def placed(msg, iei, value):
    """msg with element iei of value where its message's record declares it (the element
    registry's order of the message's elements), in place of the one there; left out for None."""
    t, els = split(msg)
    if value is None:
        return join(t, [(e, v) for e, v in els if e != iei])
    if any(e == iei for e, _ in els):
        return replaced(msg, iei, value)
    order = bssmap.REGISTRY.messages[t].order() if t in bssmap.REGISTRY.messages else []
    later = order[order.index(iei) + 1:] if iei in order else []
    at = next((k for k, (e, _) in enumerate(els) if e in later), len(els))
    els.insert(at, (iei, value))
    return join(t, els)


def element_faults(faults, pdu, imsi=None):
    """A BSSMAP PDU the MSC sends with the element that a scenario of scenarios_ies.ELEMENTS
    changes in its message type (a value in its place, or the element left out), where that
    scenario's fault is on: the fault of an element that any part of the MSC sends, declared
    beside its scenario and nowhere else."""
    if not ELEMENTS or len(pdu) < 3 or pdu[0] != bssmap.DISC_BSSMAP:
        return pdu
    for name, (msg_type, iei, value) in ELEMENTS.items():
        if pdu[2] == msg_type and faults.on(name, imsi):
            print('A: fault: %s (%s): element 0x%02X %s' % (
                name, scenarios.BY_NAME[name].fault, iei, 'left out' if value is None else 'as ' + value.hex()),
                flush=True)
            pdu = placed(pdu, iei, value)
    return pdu


def half_rate_preferred(msg, what):
    """msg with a speech Channel Type's "full rate preferred" (0x0A) turned into "half
    rate preferred" (0x0B), the permitted speech versions left as they are: a full-rate
    one first."""
    t, els = split(msg)
    channel = dict(els).get(bssmap.IE_CHANNEL_TYPE, b'')
    if channel[:2] != bytes([0x01, bssmap.RATE_FULL_PREFERRED]):
        return msg
    print('%s: fault: %s with half rate preferred, a full-rate codec first' % (what.split()[0], what), flush=True)
    return replaced(msg, bssmap.IE_CHANNEL_TYPE, bytes([0x01, bssmap.RATE_HALF_PREFERRED]) + channel[2:])


def handover_request(faults, msg, inter_msc=False):
    """HANDOVER REQUEST (48.008 3.2.1.8): a cause other than the HANDOVER
    REQUIRED's, or none; the serving and target cells swapped; a data
    channel for a speech call; a key and A5/1 although ciphering is off; no
    AoIP address to a BSC, UDP port 0 in the one relayed to another MSC
    (inter_msc), or half rate preferred where a full-rate codec comes first,
    to either."""
    kind = 'ho_inter_msc_request' if inter_msc else 'ho_request'
    if not inter_msc and faults.on('ho_request_no_aoip'):
        print('handover: fault: HANDOVER REQUEST without AoIP address', flush=True)
        return replaced(msg, bssmap.IE_AOIP_TLA, None)
    tla = dict(split(msg)[1]).get(bssmap.IE_AOIP_TLA)
    if inter_msc and tla and faults.on('ho_inter_msc_request_aoip_port_zero'):
        print('handover: fault: relayed HANDOVER REQUEST with AoIP address port 0', flush=True)
        return replaced(msg, bssmap.IE_AOIP_TLA, tla[:-2] + b'\0\0')
    if faults.on(kind + '_half_rate'):
        return half_rate_preferred(msg, 'handover HANDOVER REQUEST')
    if faults.on('ies_ho_request_cause'):
        print('handover: fault: HANDOVER REQUEST cause 0x00', flush=True)
        return replaced(msg, bssmap.IE_CAUSE, b'\x00')
    if faults.on('ies_ho_request_no_cause'):
        print('handover: fault: HANDOVER REQUEST without cause', flush=True)
        return replaced(msg, bssmap.IE_CAUSE, None)
    if faults.on('ies_ho_request_cells_swapped'):
        print('handover: fault: HANDOVER REQUEST with serving and target cell swapped', flush=True)
        t, els = split(msg)
        cells = [k for k, (e, _) in enumerate(els) if e == bssmap.IE_CELL_ID]
        a, b = cells[0], cells[1]
        els[a], els[b] = els[b], els[a]
        return join(t, els)
    if faults.on('ies_ho_request_data_channel'):
        print('handover: fault: HANDOVER REQUEST with a data channel type', flush=True)
        return replaced(msg, bssmap.IE_CHANNEL_TYPE, DATA_CHANNEL)
    if faults.on('ies_ho_request_key'):
        print('handover: fault: HANDOVER REQUEST permitting A5/1 with a key', flush=True)
        return replaced(msg, 0x0A, A5_1_WITH_KEY)
    if faults.on('ies_ho_request_codec_wb'):
        print('handover: fault: HANDOVER REQUEST naming FR AMR-WB', flush=True)
        return replaced(msg, bssmap.IE_CODEC_LIST_MSC, CODECS_AMR_WB)
    if faults.on('ies_ho_request_group_call_ref'):
        print('handover: fault: HANDOVER REQUEST of a point-to-point call with a Group Call Reference', flush=True)
        # in the order of the table: after the cause, before the IMSI and the AoIP elements
        return inserted(msg, IE_GROUP_CALL_REF, GROUP_CALL_REF, GROUP_CALL_REF_BEFORE)
    if faults.on('ies_ho_request_classmark_fixed'):
        print('handover: fault: HANDOVER REQUEST with a fixed classmark 2, not the mobile\'s', flush=True)
        return replaced(msg, IE_CLASSMARK_2, FIXED_CM2)
    if faults.on('ies_ho_request_classmark3'):
        print('handover: fault: HANDOVER REQUEST with a classmark 3 other than the mobile\'s', flush=True)
        return replaced(msg, 0x13, CM3_A5_4_TO_7)
    for name, what, iei, value, before, after in _HO_REQUEST_UNRELAYED:
        if faults.on(name):
            print('handover: fault: HANDOVER REQUEST with %s' % what, flush=True)
            return inserted(msg, iei, value, before, after)
    return msg


def handover_succeeded(faults, msg, fault='ies_ho_succeeded_talker_priority'):
    """HANDOVER SUCCEEDED (48.008 3.2.1.13) of a point-to-point call with a voice group
    call's Talker Priority, where fault is on."""
    if faults.on(fault):
        print('handover: fault: HANDOVER SUCCEEDED with a Talker Priority (%s)' % fault, flush=True)
        # a TV element: no length octet
        return bssmap.bssmap(bytes(msg[2:2 + msg[1]]) + bytes([IE_TALKER_PRIORITY, 0x01]))
    return msg


def classmark_request(faults):
    """CLASSMARK REQUEST (48.008 3.2.1.29), with a voice group call's Talker Priority where the
    fault classmark_request_talker_priority is on."""
    msg = bytes([0x58])
    if faults.on('classmark_request_talker_priority'):
        print('A: fault: CLASSMARK REQUEST with a Talker Priority', flush=True)
        msg += bytes([IE_TALKER_PRIORITY, 0x01])
    return bssmap.bssmap(msg)


def handover_command_l3(faults, l3):
    """The target's RR HANDOVER COMMAND for the old BSC, one octet changed."""
    if faults.on('ies_ho_command_l3') and l3:
        print('handover: fault: HANDOVER COMMAND layer 3 information changed', flush=True)
        return bytes(l3[:-1]) + bytes([l3[-1] ^ 0xFF])
    return l3


def handover_command(faults, msg, serving):
    """HANDOVER COMMAND (48.008 3.2.1.11) whose Cell Identifier names the
    serving cell (its CGI), not the target the HANDOVER REQUIRED asked for;
    or, as a real MSC's, a CGI of zeros (MCC 000, MNC 00, LAC 0, CI 0)."""
    for fault, cell, text in (('ies_ho_command_cell', serving, 'the serving cell'),
                              ('ies_ho_command_cell_zero', bytes(7), 'a CGI of zeros')):
        if faults.on(fault):
            print('handover: fault: HANDOVER COMMAND naming %s' % text, flush=True)
            t, els = split(msg)
            els = [(i, v) for i, v in els if i != bssmap.IE_CELL_ID] + [(bssmap.IE_CELL_ID, b'\x00' + cell)]
            return join(t, els)
    return msg


# The faults of the HANDOVER REQUIRED REJECT's cause (48.008 3.2.2.5): (scenario, the refusal
# it changes, the cause it sends instead).
_HO_REQUIRED_REJECT_FAULTS = (
    ('ies_ho_required_reject_cause', 'unknown cell', 0x0B),
    ('ies_ho_required_reject_equipment_failure', 'unknown cell', 0x20),
    ('ies_ho_required_reject_after_failure', 'target failure', 0x27),
)


def handover_required_reject_cause(faults, refusal, cause):
    """The cause of the HANDOVER REQUIRED REJECT for refusal ('unknown cell',
    'target failure', 'target silent'): handover successful or equipment
    failure for a cell the MSC has no neighbour for, invalid cell after the
    target's HANDOVER FAILURE."""
    for name, which, wrong in _HO_REQUIRED_REJECT_FAULTS:
        if which == refusal and faults.on(name):
            print('handover: fault: HANDOVER REQUIRED REJECT for %s with cause 0x%02x' % (refusal, wrong),
                  flush=True)
            return wrong
    return cause


# The faults of a speech call's ASSIGNMENT REQUEST: (scenario, what it does, element, its value
# or None to leave it out).
_SPEECH_ASSIGNMENT_FAULTS = (
    ('ies_ass_req_data_channel', 'a data channel type', bssmap.IE_CHANNEL_TYPE, DATA_CHANNEL),
    ('ies_ass_req_speech_version', 'speech version FR5', bssmap.IE_CHANNEL_TYPE, SPEECH_FR5),
    ('ies_ass_req_no_codec_list', 'no codec list', bssmap.IE_CODEC_LIST_MSC, None),
    ('ies_ass_req_codec_wb', 'the codec list naming FR AMR-WB', bssmap.IE_CODEC_LIST_MSC, CODECS_AMR_WB),
)


# Where the ASSIGNMENT REQUEST's table puts a Classmark Information 2 and an Encryption
# Information: before the elements that follow them.
ASSIGNMENT_CM2_BEFORE = (0x37, 0x21, 0x0A, 0x6A, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC, bssmap.IE_CALL_ID)
ASSIGNMENT_ENCRYPTION_BEFORE = (0x6A, bssmap.IE_AOIP_TLA, bssmap.IE_CODEC_LIST_MSC, bssmap.IE_CALL_ID)


def assignment_request(faults, msg):
    """ASSIGNMENT REQUEST of a call (48.008 3.2.1.1): a data channel or a
    speech version the mobile did not name for a speech call; no codec
    list, or a codec the mobile did not name; for a data call the other
    transparency."""
    t, els = split(msg)
    channel = dict(els).get(bssmap.IE_CHANNEL_TYPE, b'')
    if faults.on('ass_req_half_rate_preferred'):
        return half_rate_preferred(msg, 'A ASSIGNMENT REQUEST')
    if faults.on('ies_ass_req_classmark_fixed'):
        print('A: fault: ASSIGNMENT REQUEST with a fixed Classmark Information 2', flush=True)
        return inserted(msg, IE_CLASSMARK_2, FIXED_CM2, ASSIGNMENT_CM2_BEFORE)
    if faults.on('ies_ass_req_key'):
        print('A: fault: ASSIGNMENT REQUEST permitting A5/1 with a key although ciphering is off', flush=True)
        return inserted(msg, 0x0A, A5_1_WITH_KEY, ASSIGNMENT_ENCRYPTION_BEFORE)
    if faults.on('ies_ass_req_key_ciphered'):
        print('A: fault: ASSIGNMENT REQUEST of a ciphered call with a key that is not the connection\'s',
              flush=True)
        return inserted(msg, 0x0A, A5_3_WITH_KEY, ASSIGNMENT_ENCRYPTION_BEFORE)
    if faults.on('ies_ass_req_kermux_cid'):
        print('A: fault: ASSIGNMENT REQUEST with a multiplex CID on a call without RTP multiplexing', flush=True)
        # the MSC's own element: its identifier and the CID, no length, after every 48.008 element
        return bssmap.bssmap(msg[2:] + bytes([IE_KERMUX_CID, 0x00]))
    if channel[:1] == b'\x01':
        for name, what, iei, value in _SPEECH_ASSIGNMENT_FAULTS:
            if faults.on(name):
                print('A: fault: ASSIGNMENT REQUEST of a speech call with %s' % what, flush=True)
                return replaced(msg, iei, value)
    if channel[:1] == b'\x02' and len(channel) >= 3 and faults.on('ies_ass_req_csd_transparency'):
        print('A: fault: ASSIGNMENT REQUEST of a data call with the other transparency', flush=True)
        return replaced(msg, bssmap.IE_CHANNEL_TYPE, channel[:2] + bytes([channel[2] ^ 0x40]) + channel[3:])
    return msg
