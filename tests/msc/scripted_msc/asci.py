"""Voice group and broadcast calls (ASCI): the MSC's register of group call
references, kept from its VTY configuration

    asci / enable | disable
    asci / gcr / vgc N | vbc N / cell <point code a.b.c> <cell identity>
    asci / gcr / no vgc N | no vbc N

and the calling subscriber's side of a call: after the CM SERVICE ACCEPT for
a voice group call (service type 9) or broadcast call (10), which this
module gives, the mobile sends
the SETUP of group call control (GCC, 3GPP TS 44.068) or broadcast call
control (BCC, TS 44.069); any other group call message first (a STATUS)
clears the connection, as a real MSC does.  A reference that is not configured is refused
with a TERMINATION (cause 33, requested service option not subscribed) and
the connection is cleared.  For a configured one the MSC opens the VGCS/VBS
control connection towards the BSC of the call's cell with a VGCS/VBS SETUP
(TS 48.008) and, once the BSC acknowledged it, seizes the uplink for the
calling subscriber, creates the group channel's connection at the media
gateway and opens the channel connection with a VGCS/VBS ASSIGNMENT REQUEST
for the cell.  After the assignment's result the call goes on as a real
MSC's does: the calling subscriber moved to the group channel, the call
connected in the cell, the subscriber's own connection cleared and, in a
group call, the BSC's uplink procedures, the gateway's connection following
the uplink; it ends on the control link's TERMINATION REQUEST.  That is as
far as this MSC plays a group call: after the BSC's refusal, the
assignment's failure or the end of the call it terminates the call towards
the subscriber (cause 17, network failure) where the call did not come up,
clears every connection and deletes the gateway's connection."""
import asyncio
import struct

import a_link
import bssmap
import dtap
import handover
import mgcp
import sccp
import switches
import vty

PD_GCC = 0x0
PD_BCC = 0x1

# GCC and BCC message types (44.068 9.3, 44.069 9.3)
SETUP = 0x32
CONNECT = 0x33
TERMINATION = 0x34
TERMINATION_REQUEST = 0x35
SET_PARAMETER = 0x3A

# GCC/BCC cause values (44.068)
CAUSE_NETWORK_FAILURE = 17
CAUSE_SERVICE_NOT_SUBSCRIBED = 33

# CM service types of the two calls (24.008 10.5.3.3)
CM_VGCS = 9
CM_VBS = 10

# CM SERVICE REJECT cause #32 (24.008 10.5.3.6)
CAUSE_SERVICE_OPTION_NOT_SUPPORTED = 0x20

# BSSMAP message types and elements (48.008)
VGCS_VBS_SETUP = 0x04
VGCS_VBS_SETUP_ACK = 0x05
VGCS_VBS_SETUP_REFUSE = 0x06
VGCS_VBS_ASSIGNMENT_REQUEST = 0x07
VGCS_VBS_ASSIGNMENT_RESULT = 0x1C
VGCS_VBS_ASSIGNMENT_FAILURE = 0x1D
UPLINK_REQUEST = 0x1F
UPLINK_REQUEST_ACK = 0x27
UPLINK_RELEASE_INDICATION = 0x4A
UPLINK_REQUEST_CONFIRMATION = 0x49
UPLINK_SEIZED_COMMAND = 0x4D
IE_ASSIGNMENT_REQUIREMENT = 0x33
IE_GROUP_CALL_REF = 0x37
IE_VGCS_FEATURE_FLAGS = 0x69
IE_TALKER_PRIORITY = 0x6A
IE_EMERGENCY_SET_INDICATION = 0x6B

# Talker Priority "emergency" (48.008 3.2.2.89)
TALKER_PRIORITY_EMERGENCY = 0x02

# RR TALKER INDICATION (44.018)
RR_TALKER_INDICATION = 0x11

# GCC/BCC cause "normal call clearing" (44.068)
CAUSE_NORMAL = 16

# The configuration nodes of the group call register, for the VTY.
NODES = {
    ('config', 'asci'): 'config-asci',
    ('config-asci', 'gcr'): 'config-gcr',
    ('config-gcr', 'vgc'): 'config-vgc',
    ('config-gcr', 'vbc'): 'config-vbc',
}
PARENT = {'config-asci': 'config', 'config-gcr': 'config-asci',
          'config-vgc': 'config-gcr', 'config-vbc': 'config-gcr'}
vty.NODES.update(NODES)
vty.PARENT.update(PARENT)


def point_code(text):
    """A 3-8-3 point code "a.b.c" as its 14-bit integer."""
    a, b, c = (int(x) for x in text.split('.'))
    return (a << 11) | (b << 3) | c


def call_ref(body):
    """The group or broadcast call reference of a GCC/BCC message body (the
    octets after the message type): the leading 27 bits of the call
    reference (44.068)."""
    if len(body) < 4:
        raise ValueError('call reference of %d octets' % len(body))
    return struct.unpack('>I', bytes(body[:4]))[0] >> 5


def descriptive_gcr(ref, sf, af=0, prio=0, ciph=0):
    """Descriptive group or broadcast call reference (24.008 10.5.1.9): the
    27-bit reference, the service flag (1 for a group call), the
    acknowledgement flag and the call priority in four octets, then the
    ciphering information."""
    return struct.pack('>I', (ref << 5) | (sf << 4) | (af << 3) | prio) + bytes([ciph << 4])


def vgcs_vbs_setup(gcr):
    """VGCS/VBS SETUP (48.008) with its Group Call Reference and, as a real
    MSC sends it, the VGCS Feature Flags with none of them set (3.2.2.88:
    no talker channel parameter, no re-establishment by the BSS, no
    A-interface resource sharing, talker priority supported)."""
    return bssmap.bssmap(bytes([VGCS_VBS_SETUP]) + bssmap.tlv(IE_GROUP_CALL_REF, gcr) +
                         bssmap.tlv(IE_VGCS_FEATURE_FLAGS, [0x00]))


def vgcs_vbs_assignment_request(gcr, ci, rtp=None, call_id=None, channel=(0x01, 0x08, 0x01), requirement=0x01,
                                codecs=(0x80,)):
    """VGCS/VBS ASSIGNMENT REQUEST (48.008) for the group channel of
    one cell: speech on a full-rate channel, full-rate version 1 (3.2.2.11),
    assignment requirement 1, immediate and kept until the end of the call
    (3.2.2.52), the cell by its
    identity (3.2.2.17, discriminator 2) and the group call reference; with
    the media gateway's RTP address (ip, port) for the group channel, as a
    real MSC sends it, also that address (3.2.2.102), the call identifier
    (3.2.2.105, least significant octet first) and the full-rate codec in
    the MSC preferred list (3.2.2.103).  A faulty variant gives another
    channel, requirement or codec list (channel_faults)."""
    body = (bytes([VGCS_VBS_ASSIGNMENT_REQUEST]) +
            bssmap.tlv(bssmap.IE_CHANNEL_TYPE, channel) +
            bytes([IE_ASSIGNMENT_REQUIREMENT, requirement]) +
            bssmap.tlv(bssmap.IE_CELL_ID, bytes([0x02]) + struct.pack('>H', ci)) +
            bssmap.tlv(IE_GROUP_CALL_REF, gcr))
    if rtp is not None:
        body += (bssmap.aoip_tla(rtp[0], rtp[1]) + bytes([bssmap.IE_CALL_ID]) +
                 struct.pack('<I', call_id) + bssmap.tlv(bssmap.IE_CODEC_LIST_MSC, codecs))
    return bssmap.bssmap(body)


# The faults of the group channel's VGCS/VBS ASSIGNMENT REQUEST (scenarios_ies.py): (scenario,
# what it does, the argument of vgcs_vbs_assignment_request it changes, its value).  The cell
# and the port are moved by the value.
_CHANNEL_FAULTS = (
    ('ies_asci_channel_half_rate', 'a half-rate channel, HR1', 'channel', (0x01, 0x09, 0x05)),
    ('ies_asci_channel_delay_allowed', 'assignment requirement delay allowed', 'requirement', 0x00),
    ('ies_asci_channel_other_cell', 'the next cell', 'ci', 1),
    ('ies_asci_channel_other_port', 'the next port of the gateway', 'port', 1),
    ('ies_asci_channel_codec_efr', 'the codec list naming GSM EFR', 'codecs', (0x82,)),
)


def channel_faults(faults):
    """The arguments of the faulty VGCS/VBS ASSIGNMENT REQUEST switched on, {} for none."""
    for name, what, arg, value in _CHANNEL_FAULTS:
        if faults.on(name):
            print('A: fault: VGCS/VBS ASSIGNMENT REQUEST with %s' % what, flush=True)
            return {arg: value}
    return {}


def caller_assignment_request(gcr, after_codecs=False):
    """ASSIGNMENT REQUEST (48.008 3.2.1.1) that moves the calling subscriber
    to the group channel: speech on a full-rate channel, full-rate version
    1, the call's Group Call Reference and the full-rate codec in the MSC
    preferred list, in the order of 3.2.1.1; after_codecs puts the
    reference after the codec list, as a newer MSC does."""
    channel = bssmap.tlv(bssmap.IE_CHANNEL_TYPE, [0x01, 0x08, 0x01])
    codecs = bssmap.tlv(bssmap.IE_CODEC_LIST_MSC, [0x80])
    ref = bssmap.tlv(IE_GROUP_CALL_REF, gcr)
    body = channel + codecs + ref if after_codecs else channel + ref + codecs
    return bssmap.bssmap(bytes([bssmap.ASSIGNMENT_REQUEST]) + body)


def talker_imsi(l3):
    """The IMSI of an RR TALKER INDICATION: after the classmark 2 (length
    and value) the mobile identity (length and value); None for another
    message or identity."""
    if len(l3) < 3 or l3[0] & 0x0F != dtap.PD_RR or l3[1] != RR_TALKER_INDICATION:
        return None
    i = 3 + l3[2]
    if i >= len(l3):
        return None
    kind, digits = dtap.parse_mi(l3[i + 1:i + 1 + l3[i]])
    return digits if kind == 'imsi' else None


def gcc_mt(pd, ti, msg_type, body=b''):
    """Network to the mobile that originated the transaction: TI flag 1."""
    return bytes([0x80 | ((ti & 0x07) << 4) | pd, msg_type]) + bytes(body)


def connect(pd, ti, ref):
    """CONNECT (44.068, 44.069) of the call in the cell: the call reference,
    then the originator indication set (the calling subscriber is in the
    cell)."""
    return gcc_mt(pd, ti, CONNECT, struct.pack('>I', ref << 5) + b'\x01')


def set_parameter(pd, ti):
    """SET PARAMETER (44.068, 44.069): the state attributes of the
    originator (uplink attached, communication, originator)."""
    return gcc_mt(pd, ti, SET_PARAMETER, b'\x07')


def _on(faults, name):
    """Whether the fault name is switched on; None is the MSC without faults."""
    return faults is not None and faults.on(name)


def uplink_seized_command(faults=None):
    """UPLINK SEIZED COMMAND (48.008) with its cause only; a faulty variant
    with another cause, or with the talker priority of an emergency
    (3.2.2.89)."""
    cause, extra = bssmap.CAUSE_CALL_CONTROL, b''
    if _on(faults, 'ies_asci_uplink_seized_cause'):
        print('A: fault: UPLINK SEIZED COMMAND with cause radio interface message failure', flush=True)
        cause = bssmap.CAUSE_RADIO_INTERFACE_MESSAGE_FAILURE
    if _on(faults, 'ies_asci_uplink_seized_priority'):
        print('A: fault: UPLINK SEIZED COMMAND with talker priority emergency', flush=True)
        extra = bytes([IE_TALKER_PRIORITY, TALKER_PRIORITY_EMERGENCY])
    return bssmap.bssmap(bytes([UPLINK_SEIZED_COMMAND]) + bssmap.tlv(bssmap.IE_CAUSE, [cause]) + extra)


def uplink_request_ack(faults=None):
    """UPLINK REQUEST ACKNOWLEDGE (48.008) without its optional elements; a
    faulty variant with the Emergency Set Indication (3.2.2.90)."""
    extra = b''
    if _on(faults, 'ies_asci_uplink_ack_emergency'):
        print('A: fault: UPLINK REQUEST ACKNOWLEDGE with emergency set indication', flush=True)
        extra = bytes([IE_EMERGENCY_SET_INDICATION])
    return bssmap.bssmap(bytes([UPLINK_REQUEST_ACK]) + extra)


def termination(pd, ti, cause):
    """TERMINATION (44.068) with its cause, length one."""
    return gcc_mt(pd, ti, TERMINATION, bytes([1, cause & 0x7F]))


class GroupCalls:
    """The group call register and the calls of the calling subscribers."""

    def __init__(self, msc):
        self.msc = msc
        self.enabled = False
        self.refs = {}         # ('vgc'|'vbc', ref) -> [(point code, cell identity)]
        self.current = None    # the reference whose node the VTY is in
        # Where real MSC releases differ: a newer one sends a second SET
        # PARAMETER once the uplink is confirmed (second_set_parameter), and names
        # the group call in the ASSIGNMENT REQUEST that moves the caller to the
        # group channel after the codec list (gcr_in_assignment 'after-codecs');
        # an older one leaves the reference out ('none'), by default it stands
        # where 48.008 puts it ('in-order'); a recent one points the group
        # channel's media at the caller's speech as soon as the caller, who holds
        # the uplink, is connected (talker_media_at_connect): switches.py.
        switches.set_defaults(self, 'asci')

    def vty_config(self, node, line):
        words = line.split()
        if node == 'config-asci' and line in ('enable', 'disable'):
            self.enabled = line == 'enable'
        elif node in ('config-vgc', 'config-vbc') and len(words) == 2 and words[0] in ('vgc', 'vbc'):
            self.current = (words[0], int(words[1]))
            self.refs.setdefault(self.current, [])
        elif node in ('config-vgc', 'config-vbc') and words[:1] == ['cell'] and len(words) == 3 \
                and self.current:
            self.refs[self.current].append((point_code(words[1]), int(words[2])))
        elif node == 'config-gcr' and len(words) == 3 and words[0] == 'no' and words[1] in ('vgc', 'vbc'):
            self.refs.pop((words[1], int(words[2])), None)

    def refusal_cause(self, sub, service):
        """The CM SERVICE REJECT cause for a CM SERVICE REQUEST of service,
        None when this module does not refuse it: with the group call
        service disabled ("asci / disable", as the MSC starts) a voice group
        or broadcast call is a service option the network does not support,
        #32 (24.008 4.5.1.1).  Enabled, every request is taken, and an
        unknown call reference refused by its TERMINATION."""
        if service not in (CM_VGCS, CM_VBS) or self.enabled:
            return None
        if service == CM_VGCS and self.msc.faults.on('vgcs_disabled_reject_cause', sub.imsi):
            print('A: fault: CM SERVICE REJECT #17 for a voice group call of %s' % sub.imsi,
                  flush=True)
            return dtap.CAUSE_NETWORK_FAILURE
        return CAUSE_SERVICE_OPTION_NOT_SUPPORTED

    def ciphers_set_up(self):
        """Whether the calling subscriber's connection is ciphered before the
        CM SERVICE ACCEPT: never by default (the explicit accept stands
        alone); the faults of scenarios_asci.py cipher it, as the other
        reading of the clauses (then the accept) or as its implicit accept
        (no CM SERVICE ACCEPT)."""
        faults = self.msc.faults
        return faults.on('cm_serv_group_call_ciphered') or faults.on('cm_serv_group_call_implicit_accept')

    async def serve(self, c, sub, service):
        """The calling subscriber's connection after its COMMON ID: the CM
        SERVICE ACCEPT, then the call."""
        if self.msc.faults.on('group_call_cm_unanswered'):
            print('A: fault: CM SERVICE REQUEST for a group call left unanswered', flush=True)
            return
        policy = self.msc.policy
        if self.msc.faults.on('group_call_cm_unanswered_a5_3') and not policy.auth_required and policy.a5 == {3}:
            print('A: fault: CM SERVICE REQUEST for a group call under A5/3 left unanswered', flush=True)
            return
        if c.ciphered and self.msc.faults.on('cm_serv_group_call_implicit_accept'):
            print('A: fault: the CIPHER MODE COMMAND stands for the accept of a group call', flush=True)
        else:
            if c.ciphered:
                print('A: fault: CIPHER MODE COMMAND before the CM SERVICE ACCEPT of a group call', flush=True)
            c.send_dtap(dtap.cm_serv_accept())
        want = PD_BCC if service == CM_VBS else PD_GCC
        first = await c.recv_first(lambda i: i if i[0] == 'dtap' and i[2][0] & 0x0F in (PD_GCC, PD_BCC) else None)
        setup = dtap.decode(first[2]) if first is not None else None
        if setup is not None and (setup['pd'] != want or setup['type'] != SETUP):
            # As a real MSC does: a group or broadcast call message of no transaction that is not
            # the SETUP of the call asked for is refused, and the connection cleared.
            print('A: the first group call message %s is no SETUP of the call asked for: connection cleared' %
                  bytes(first[2]).hex(), flush=True)
            setup = None
        if setup is None:
            await self.msc.clear(c)
            return
        pd, ti = setup['pd'], setup['ti'] & 0x07
        ref = call_ref(setup['raw'][2:])
        kind = 'vbc' if pd == PD_BCC else 'vgc'
        cells = self.refs.get((kind, ref)) if self.enabled else None
        faults = self.msc.faults
        if cells is None and faults.on('no_callref_setup_to_bsc'):
            print('A: fault: group call %d set up although not configured' % ref, flush=True)
            cells = [cell for refs in self.refs.values() for cell in refs][:1]
            setup_fault = True
        else:
            setup_fault = False
        if cells is None:
            if faults.on('no_callref', sub.imsi):
                print('A: fault: unknown group call %d cleared without TERMINATION' % ref, flush=True)
            else:
                cause = CAUSE_SERVICE_NOT_SUBSCRIBED
                if faults.on('ies_asci_no_callref_cause'):
                    print('A: fault: unknown group call %d terminated with network failure' % ref, flush=True)
                    cause = CAUSE_NETWORK_FAILURE
                c.send_dtap(termination(pd, ti, cause))
            await self.msc.clear(c)
            return
        gcr = descriptive_gcr(ref, 1 if kind == 'vgc' else 0)
        media = GroupMedia(self.msc)
        control = channel = result = None
        caller_clear = None
        for pc, ci in cells:
            link = handover.link_by_pc(self.msc, pc)
            if link is None:
                print('A: group call %d: no BSC at point code %d' % (ref, pc), flush=True)
                continue
            setup_gcr = gcr
            if faults.on('ies_asci_setup_gcr_wrong'):
                print('A: fault: VGCS/VBS SETUP names group call %d' % (ref + 1), flush=True)
                setup_gcr = descriptive_gcr(ref + 1, 1 if kind == 'vgc' else 0)
            setup = vgcs_vbs_setup(setup_gcr)
            if faults.on('ies_asci_setup_talker_priority'):
                print('A: fault: VGCS/VBS SETUP with a Talker Priority, which the message has not', flush=True)
                setup = bssmap.bssmap(setup[2:] + bytes([IE_TALKER_PRIORITY, 0x00]))
            control = await link.connect(sccp.address(pc=pc), setup)
            if control is None or setup_fault:
                break
            setup_answers = (bytes([VGCS_VBS_SETUP_ACK]), bytes([VGCS_VBS_SETUP_REFUSE]))
            if faults.on('asci_setup_refuse_ignored'):
                # as an MSC that takes the acknowledgement alone and gives the call up only
                # when its wait for it runs out
                print('A: fault: the VGCS/VBS SETUP REFUSE of call %d ignored' % ref, flush=True)
                setup_answers = setup_answers[:1]
            answer = await control.recv_first(
                lambda i: i[1][0] if i[0] == 'bssmap' and i[1][:1] in setup_answers else None)
            if answer == VGCS_VBS_SETUP_ACK:
                # As a real MSC does: the calling subscriber holds the uplink
                # from the start, and the group channel gets its media at the
                # gateway before the BSC is asked for it.
                control.send(uplink_seized_command(faults))
                if await media.create():
                    args = channel_faults(faults)
                    ci_ = ci + args.pop('ci', 0)
                    rtp = media.rtp
                    if rtp is not None and 'port' in args:
                        rtp = (rtp[0], rtp[1] + args.pop('port'))
                    channel = await link.connect(sccp.address(pc=pc), vgcs_vbs_assignment_request(
                        gcr, ci_, rtp, media.call_number, **args))
            if channel is not None:
                answers = (bytes([VGCS_VBS_ASSIGNMENT_RESULT]), bytes([VGCS_VBS_ASSIGNMENT_FAILURE]))
                if faults.on('asci_assign_fail_ignored'):
                    # as an MSC that takes the result alone and gives the call up only
                    # when its wait for it runs out
                    print('A: fault: the VGCS/VBS ASSIGNMENT FAILURE of call %d ignored' % ref, flush=True)
                    answers = answers[:1]
                result = await channel.recv_first(
                    lambda i: i[1] if i[0] == 'bssmap' and i[1][:1] in answers else None)
                if result is not None and result[0] == VGCS_VBS_ASSIGNMENT_RESULT:
                    caller_clear = await self.call(c, sub, control, pd, ref, media, result)
            break
        if channel is None or result is None or result[0] != VGCS_VBS_ASSIGNMENT_RESULT:
            # The reference of the faulty set-up is still one the subscriber has none of.
            cause = CAUSE_SERVICE_NOT_SUBSCRIBED if setup_fault else CAUSE_NETWORK_FAILURE
            if faults.on('ies_asci_assign_fail_cause'):
                print('A: fault: group call %d terminated with service not subscribed' % ref, flush=True)
                cause = CAUSE_SERVICE_NOT_SUBSCRIBED
            c.send_dtap(termination(pd, ti, cause))
        elif faults.on('asci_caller_terminated_after_call'):
            print('A: fault: the calling subscriber of group call %d sent a TERMINATION after the call' % ref,
                  flush=True)
            c.send_dtap(termination(pd, ti, CAUSE_NETWORK_FAILURE))
        if setup_fault:
            # The BSC side is left alone: its handler has ended on the SETUP.
            control = None
        elif control is not None and faults.on('asci_control_link_kept'):
            print('A: fault: the control link of group call %d left open after the call' % ref, flush=True)
            control = None
        # All at once: no BSC side answers its CLEAR COMMAND in the group call
        # tests, and each clearing waits for that answer.  The calling
        # subscriber's connection is cleared once, and already when it moved
        # to the group channel.
        clears = [caller_clear or self.clear_caller(c)]
        clears += [self.clear_link(x) for x in (control, channel) if x is not None]
        await asyncio.gather(*clears)
        await media.delete()

    async def clear_caller(self, c):
        """The calling subscriber's connection cleared; one that is gone
        with its BSC is gone."""
        try:
            await self.msc.clear(c)
        except a_link.Closed:
            pass

    async def clear_link(self, x):
        """A connection of the group call towards the BSC cleared; when the
        BSC goes away before its CLEAR COMPLETE, the MSC releases the SCCP
        connection from its side all the same, as a real MSC does when the
        BSC's point code becomes unavailable."""
        try:
            await self.msc.clear(x)
        except a_link.Closed:
            if not x.released:
                x.link.conns.pop(x.ours, None)
                x.link.send_sccp(sccp.rlsd(x.theirs, x.ours))
                x.released = True

    async def call(self, c, sub, control, pd, ref, media, result):
        """The call once the group channel is up: the calling subscriber
        moved to it and its own connection cleared, the call connected in
        the cell (CONNECT and SET PARAMETER on the control link); in a group
        call the uplink procedures of the BSC, the talker it confirms being
        the calling subscriber, and the group channel's media following the
        uplink (sent to the BSS only while the uplink is free, the talker's
        speech back to the cell while it is taken); the call ends on the
        control link's TERMINATION REQUEST.  Any other group call message of
        the talker there (a STATUS) is taken without action.  Returns the
        caller's clearing once started."""
        gcr = descriptive_gcr(ref, 1 if pd == PD_GCC else 0)
        if self.msc.faults.on('ies_asci_caller_gcr_wrong'):
            print('A: fault: the caller\'s ASSIGNMENT REQUEST names group call %d' % (ref + 1), flush=True)
            gcr = descriptive_gcr(ref + 1, 1 if pd == PD_GCC else 0)
        if self.gcr_in_assignment == 'none':
            c.send(bssmap.assignment_request('127.0.0.1', 4000, ref))
        else:
            c.send(caller_assignment_request(gcr, self.gcr_in_assignment == 'after-codecs'))
        media.modify('sendonly', bssmap.elements(result))
        if await c.recv_bssmap(bssmap.ASSIGNMENT_COMPLETE) is None:
            return None
        first, then = connect(pd, 0, ref), set_parameter(pd, 0)
        if self.msc.faults.on('asci_set_parameter_before_connect'):
            print('A: fault: the SET PARAMETER of group call %d before its CONNECT' % ref, flush=True)
            first, then = then, first
        control.send_dtap(first)
        control.send_dtap(then)
        caller_clear = asyncio.get_running_loop().create_task(self.clear_caller(c))
        if self.talker_media_at_connect:
            # The calling subscriber, who holds the uplink from the start, talks on the group
            # channel now: its speech goes back to the cell.
            media.modify('confecho')
        acknowledged = False
        while True:
            item = await control.recv()
            if item is None:
                return caller_clear
            if item[0] == 'dtap':
                m = dtap.decode(item[2])
                if m['pd'] == pd and m['type'] == TERMINATION_REQUEST:
                    break
                continue
            msg_type = item[1][:1]
            if pd != PD_GCC or not msg_type:
                continue
            if msg_type[0] == UPLINK_RELEASE_INDICATION:
                media.modify('sendonly')
            elif msg_type[0] == UPLINK_REQUEST:
                control.send(uplink_request_ack(self.msc.faults))
                acknowledged = True
            elif msg_type[0] == UPLINK_REQUEST_CONFIRMATION and acknowledged:
                talker = talker_imsi(bssmap.elements(item[1]).get(bssmap.IE_L3_INFO, b''))
                if talker != sub.imsi:
                    # Not the subscriber who holds the uplink: the call is not
                    # handed over to an unknown talker, and goes no further.
                    print('A: group call %d: talker %s is not the calling subscriber %s' %
                          (ref, talker, sub.imsi), flush=True)
                    return caller_clear
                if self.second_set_parameter:
                    control.send_dtap(set_parameter(pd, 0))
                if self.msc.faults.on('asci_talker_media_not_echoed'):
                    # the group channel left sending to the cell alone: the talker unheard
                    print('MGCP: fault: the group channel not put into conference echo for the talker', flush=True)
                    continue
                media.modify('confecho')
        control_ti = 0
        if self.msc.faults.on('asci_termination_other_ti'):
            print('A: fault: the TERMINATION of group call %d on transaction 1 of the control link' % ref,
                  flush=True)
            control_ti = 1
        control.send_dtap(termination(pd, control_ti, CAUSE_NORMAL))
        return caller_clear


class GroupMedia:
    """The group channel's connection at the media gateway: created on a
    wildcard endpoint without SDP, then modified towards the BSS's RTP
    address and by the state of the uplink, deleted when the call's
    connections are gone.  The modifications are not waited for: the call
    goes on while the gateway answers, as a real MSC's does."""

    def __init__(self, msc):
        self.msc = msc
        self.call_number = msc.next_callref & 0xFFFFFFF
        msc.next_callref += 1
        self.call_id = '%X' % self.call_number
        self.ep = 'rtpbridge/*@' + mgcp.DOMAIN
        self.conn = None
        self.rtp = None          # the gateway's RTP address for the BSS
        self.bss = None          # the BSS's RTP address of the group channel
        self.pending = []

    async def create(self):
        """The connection; False when the gateway refused it or did not
        answer.  Without a gateway the call goes on without media."""
        if self.msc.mgcp is None:
            return True
        r = await self.msc.mgcp.command('CRCX', self.ep, [('C', self.call_id),
                                                         ('L', 'p:20, a:GSM, nt:IN'),
                                                         ('M', 'recvonly')])
        if r is None or r['code'] >= 300 or not r['params'].get('I'):
            print('A: group call media not created at the gateway: %s' % r, flush=True)
            return False
        self.ep = r['params'].get('Z', self.ep)
        self.conn = r['params']['I']
        self.rtp = r['rtp']
        return True

    def modify(self, mode, ies=None):
        """MDCX to mode, with the BSS's RTP address once an AoIP address in
        ies gave it."""
        if self.conn is None:
            return
        if self.msc.faults.on('asci_group_media_unmodified'):
            print('MGCP: fault: the group call\'s connection not modified to %s' % mode, flush=True)
            return
        if ies and bssmap.IE_AOIP_TLA in ies:
            try:
                self.bss = bssmap.parse_aoip_tla(ies[bssmap.IE_AOIP_TLA])
            except ValueError:
                pass
        sdp = mgcp.sdp(self.bss[0], self.bss[1], 3, 'GSM/8000') if self.bss else None
        if self.msc.faults.on('mgcp_group_mdcx_recvonly'):
            print('MGCP: fault: the group call\'s MDCX with mode recvonly instead of %s' % mode, flush=True)
            mode = 'recvonly'
        self.pending.append(asyncio.get_running_loop().create_task(self.msc.mgcp.command(
            'MDCX', self.ep, [('C', self.call_id), ('I', self.conn), ('M', mode)], sdp)))

    async def delete(self):
        if self.conn is None:
            return
        conn, self.conn = self.conn, None
        await self.msc.mgcp.command('DLCX', self.ep, [('C', self.call_id), ('I', conn)])
