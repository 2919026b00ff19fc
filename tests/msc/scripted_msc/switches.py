#!/usr/bin/env python3
"""The scripted MSC's switches, each once: its option, the attribute of the MSC (or of one of
its parts) that holds it, its default and what it plays.

A switch plays another behaviour a real MSC has, or a real MSC release's known deviation,
where the default plays what the MSC of the recordings does (tests/msc/traces/recordings).
scripted_msc.py takes its options from here (add_arguments) and hands their values to the
MSC it starts (apply); the MSC and its parts take their defaults from here as they are made
(set_defaults: the Msc with part '', its iu.Settings 'utran', auth.Policy 'policy',
sms.SmsCentre 'sms', asci.GroupCalls 'asci', stp.Stp 'stp').  The list in README.md between
its two markers is written from this table:

    switches.py --check README.md
    switches.py --write README.md

--check fails while the list lags behind, and on a switch that the README names in its text
(`--name`) that is neither a switch nor another option of scripted_msc.py."""
import os
import re
import sys


class Switch:
    """option: the command line's ("--lu-delay"); attribute: where the MSC keeps it, "lu_delay"
    on the Msc or "sms.queue_attempts" on its part sms; default: the option's value when it is
    not given (False: a flag); help: what it plays; to: the attribute's value from the option's
    (the value itself where None); const: the value a flag stores where it is not True (two
    flags then share the attribute, the first's default standing); kind, choices, metavar: the
    option's value (float, int, str) and its words."""

    def __init__(self, option, attribute, default, help, to=None, const=None, kind=None, choices=None,
                 metavar=None):
        self.option, self.attribute, self.default, self.help = option, attribute, default, help
        self.to, self.const, self.kind, self.choices, self.metavar = to, const, kind, choices, metavar

    def value(self, given):
        return self.to(given) if self.to else given

    def flag(self):
        return self.kind is None and self.choices is None


def _not(v):
    return not v


def _answered(v):
    return v == 'answer'


# Kept in the order of the README's list: the part the switch concerns, then its name.
SWITCHES = [
    # Location updating, authentication, the VLR
    Switch('--lu-delay', 'lu_delay', 0.0, 'wait this long before accepting a location update (a newer '
           'MSC\'s timing)', kind=float, metavar='SECONDS'),
    Switch('--no-key-reuse-setting', 'policy.key_reuse_setting', False,
           'as a release without "authentication key-reuse" in the network node: both forms of the '
           'command are unknown', to=_not),
    Switch('--t3212-minutes', 't3212_minutes', False,
           'as a release whose "timer vlr T3212 N" counts minutes and sets the mobile reachable timer '
           'itself, without the 4 minutes\' margin'),
    Switch('--conn-guard', 'conn_guard', 5.0,
           'the guard for the set-up of a subscriber connection, from the COMPLETE LAYER 3: the request '
           'that never follows a CM SERVICE ACCEPT, an identity response without an IMSI and an MT short '
           'message left unanswered end at it', kind=float, metavar='SECONDS'),
    Switch('--empty-identity-t3270', 'empty_identity_t3270', False,
           'leave T3270 running after an identity response that names no IMSI and release the connection '
           'at its expiry without a LOCATION UPDATING REJECT (default: the answer stops T3270, the '
           'connection set-up guard rejects)'),
    Switch('--other-identity-imsi-unknown', 'other_identity_imsi_unknown', False,
           'reject a further CM SERVICE REQUEST that names another subscriber on an established connection '
           'with #4 IMSI unknown in VLR (default: #3 illegal MS, as the real MSC; 24.008 Annex G.1 fits '
           'both)'),
    Switch('--purge-after-cancel', 'purge_after_cancel', False,
           'purge a subscriber that the HLR\'s LOCATION CANCEL REQUEST removes at once (PURGE MS right '
           'after the LOCATION CANCEL RESULT), as the real MSC (default: no purge, the HLR having removed '
           'the record itself)'),
    # Paging
    Switch('--a-paging-repeat', 'a_paging_repeat', 0.0,
           'send an unanswered A paging again after S seconds, up to 3 times (default: never, as a real '
           'MSC)', kind=float, metavar='S'),
    Switch('--iu-paging-repeat', 'utran.paging_repeat', 0.0,
           'send an unanswered Iu paging again after S seconds (default: never, as a real MSC lets its '
           'one paging expire)', kind=float, metavar='S'),
    Switch('--iu-paging-cause-calls-none', 'iu_paging_cause_calls_none', False,
           'leave the optional Paging Cause out of the RANAP PAGING of a call, as the real MSC, which sends '
           'terminating low priority signalling (4) for a short message (default: terminating '
           'conversational call)'),
    # Iu-CS security
    Switch('--no-uea-setting', 'utran.uea_setting', False,
           'as a release without "encryption uea": Iu always offers UEA1 and UEA2', to=_not),
    Switch('--iu-uia1-only', 'iu_uia1_only', False,
           'permit UIA1 alone in the SECURITY MODE COMMAND, as an MSC set so does (default: UIA1 and UIA2; '
           '25.413 8.18.2 leaves the choice to the CN)'),
    # Calls
    Switch('--crcx-order', 'crcx_order', 'cn-first',
           "order of a call's CRCX: both as the assignment starts, the core network side first, RTP CREATE "
           "answered at ASSIGNMENT COMPLETE (newer MSC releases), or the RAN side first and the core "
           "network side after its MDCX, RTP CREATE answered after that CRCX (older ones)",
           choices=('cn-first', 'ran-first')),
    Switch('--mdcx-order', 'mdcx_order', 'ran-first',
           "order of a call's two MDCX: the RAN side's at ASSIGNMENT COMPLETE and the core network "
           "side's at call control's RTP CONNECT (the real MSC), or the core network side's first, the "
           "RAN side's held until it went (an MSC that points the gateway at call control first; "
           "RFC 3435 fixes no order)",
           choices=('ran-first', 'cn-first')),
    Switch('--assignment-before-setup-ind', 'assignment_before_setup_ind', False,
           "send a mobile-originated call's ASSIGNMENT REQUEST before its MNCC SETUP indication (the two "
           "interfaces have no order 3GPP fixes; default: call control first)"),
    Switch('--assignment-failure-rel-ind-at-once', 'assignment_failure_rel_ind_at_once', False,
           "send a mobile-originated call's ASSIGNMENT REQUEST right before its MNCC SETUP indication, so "
           "that an ASSIGNMENT FAILURE releases the call towards call control (MNCC REL indication) a few "
           "ms after that indication; act on call control's messages once the assignment's outcome is "
           "known, answer an RTP CREATE of the released call with the empty answer of a call reference the MSC "
           "no longer holds (0.0.0.0 port 0, frame type 0) and the others with its release, cause 81"),
    Switch('--crcx-before-setup-ind', 'crcx_before_setup_ind', False,
           "create a mobile-originated call's RAN side connection at the media gateway before call control "
           "hears of the call, and on its refusal release the call towards the mobile alone (CC RELEASE and "
           "CLEAR COMMAND at once)"),
    Switch('--setup-ind-after-cn-crcx', 'setup_ind_after_cn_crcx', False,
           "send a mobile-originated call's MNCC SETUP indication once the core network side's connection "
           "at the media gateway gave it an RTP address, while the RAN side's CRCX is pending, as the real "
           "MSC; a core network side refused, unanswered or without a usable address releases the call "
           "towards the mobile alone, call control never having heard of it (default: the indication "
           "before any CRCX)"),
    Switch('--initial-undecodable-reject', 'initial_undecodable_reject', False,
           "refuse a LOCATION UPDATING REQUEST or CM SERVICE REQUEST whose mobile identity is longer than an "
           "IMSI with the reject #96 before the clear (24.008 8.5; default: a LOCATION UPDATING REQUEST's "
           "connection cleared without a reject, a CM SERVICE REQUEST refused with #95 Semantically incorrect "
           "message, as the real MSC does and 24.008 8.1 lets it for an initial message)"),
    Switch('--mgcp-response-timer', 'mgcp_response_timer', 4.0,
           "the MSC's wait for the media gateway's answer to a command of a call, after which it gives the "
           "command up: a call whose CRCX went unanswered released, a release held for its DLCX's answer gone "
           "on", kind=float, metavar='SECONDS'),
    Switch('--mdcx-unanswered-release', 'mdcx_unanswered_release', False,
           "give up a call in set-up whose MDCX the media gateway left unanswered at the MSC's wait for the "
           "answer: released towards the mobile and call control, #47, its connection cleared and its "
           "connections deleted, as a real MSC did when the suite answered an MDCX late (default: the call "
           "goes on without the answer; RFC 3435 leaves it to the call agent)"),
    Switch('--release-gateway-first', 'release_gateway_first', False,
           "delete a released call's connections at the media gateway, their DLCX answered, before telling "
           "call control and the mobile (no order 3GPP fixes; default: the gateway last)"),
    Switch('--mt-refused-rej-ind', 'mt_refused_rej_ind', False,
           "tell call control of a mobile-terminated call that the mobile refused before alerting with MNCC "
           "REJ indication, the mobile's cause relayed, as a real MSC (default: a release confirmation)"),
    Switch('--t303-release', 't303_release', False,
           "clear a mobile-terminated call whose called mobile never answered its SETUP at T303's expiry "
           "with a RELEASE #102, as a real MSC (24.008 5.4.2 lets the network clear so; default: "
           "DISCONNECT #102, 5.2.2.3.1)"),
    Switch('--status-cause-without-ext-bit', 'status_cause_without_ext_bit', False,
           "answer a STATUS ENQUIRY with a STATUS whose cause leaves octet 3's extension bit at 0 (02 60 9E "
           "for #30), as a recent MSC release does: malformed, the suite names it as the deviation "
           "cc-status-enquiry-answer (default: well formed)"),
    Switch('--unknown-ti-disconnect-release', 'unknown_ti_disconnect_release', False,
           'answer a DISCONNECT of a transaction the MSC has no call for with a RELEASE #47 on that '
           'transaction (default: RELEASE COMPLETE #81, 24.008 8.3.1 a))'),
    Switch('--unknown-ti-rel-ind', 'unknown_ti_rel_ind', False,
           'tell call control of the end of a transaction the MSC has no call for (after its RELEASE '
           "COMPLETE #81, or the mobile's RELEASE COMPLETE to its RELEASE) with an MNCC REL indication #81 "
           'for a call reference of its own that call control never had'),
    Switch('--unknown-ti-status-answer', 'unknown_ti_status_answer', False,
           'answer a STATUS ENQUIRY of a transaction the MSC has no call for with STATUS #30 and call state '
           '0 (null), as a real MSC (24.008 5.5.3.1, Q.931 5.8.3.2 a); default: RELEASE COMPLETE #81, '
           '24.008 8.3.1 a))'),
    Switch('--iu-rtp-iufp', 'iu_rtp_iufp', False,
           "name the Iu user plane framed in RTP on an Iu call's connection facing the RNC, a:VND.3GPP.IUFP "
           "in its CRCX's options and a=rtpmap:96 VND.3GPP.IUFP/16000 in its MDCX's SDP, as the real MSC "
           "(default: AMR, as on A)"),
    Switch('--ipv4-only-media', 'ipv4_only_media', False,
           "refuse a call once a peer gives it an IPv6 address (the media gateway's CRCX answer, the BSS's "
           "ASSIGNMENT COMPLETE, the RNC's RAB ASSIGNMENT RESPONSE, call control's RTP CONNECT), towards the "
           "mobile and call control with cause #79 service or option not implemented, as an MSC that carries "
           "IPv4 media alone (default: the IPv6 address relayed as an IPv4 one is)"),
    Switch('--emergency-number', 'emergency_number', '112',
           'the number emergency calls are routed to (the suite expects 112)', kind=str),
    Switch('--a-delay', 'a_delay', 0.0,
           "take every message of a BSC SECONDS late, as over an STP path, while call control's come at "
           "once (a DISCONNECT request sent shortly after a HANDOVER COMPLETE then reaches the call while it "
           "is still on the old BSS; default 0)", kind=float, metavar='SECONDS'),
    Switch('--sgs-delay', 'sgs_delay', 0.0,
           "take every message of the MME SECONDS late, in their order, while the BSCs' come at once (a "
           "CS fallback mobile's PAGING RESPONSE on A then reaches the MSC before the MME's SERVICE-REQUEST, "
           "as the two links allow; default 0)", kind=float, metavar='SECONDS'),
    # Handover
    Switch('--keep-classmark3', 'keep_classmark3', False,
           "keep a subscriber's classmark 3 from one location update to the next and relay it in a later "
           "connection's HANDOVER REQUEST, as a real MSC (48.008 3.2.1.8 lets the MSC include one it "
           "received; default: forgotten at the next location update)"),
    Switch('--ho-request-msc-chosen-codec', 'ho_request_msc_chosen_codec', False,
           "name the codec the MSC chose for the call, the first of its preferred ones, in a Speech Codec "
           "(MSC Chosen) at the end of every HANDOVER REQUEST (48.008 3.2.1.8 lets the MSC add one; "
           "default: none, as the real MSC)"),
    Switch('--ho-relayed-no-aoip', 'ho_relayed_no_aoip', False,
           'relay the HANDOVER REQUEST of an inter-MSC handover (GSUP E PREPARE HANDOVER REQUEST) without '
           'an AoIP Transport Layer Address, whose address of this MSC\'s gateway means nothing to the '
           'other MSC\'s BSS, as the real MSC (default: the address of the call\'s connection, as to a BSC of '
           'this MSC)'),
    Switch('--ho-reject-no-radio-resource', 'ho_reject_no_radio_resource', False,
           'refuse a handover to a cell the MSC has no neighbour for with HANDOVER REQUIRED REJECT cause '
           '0x21 no radio resource available, as the real MSC (default: 0x27 invalid cell; 48.008 3.1.5 '
           'leaves it to the MSC)'),
    Switch('--ho-failure-reject-after-clear', 'ho_failure_reject_after_clear', False,
           "after a handover that failed (the target's HANDOVER FAILURE or silence), clear the target's "
           "connection first and send the serving BSC its HANDOVER REQUIRED REJECT after it, as a real "
           "MSC's two connections may deliver them (48.008 3.1.5.2.2 orders neither; default: the REJECT "
           "first)"),
    Switch('--ho-failure-sccp-release', 'ho_failure_sccp_release', False,
           "after a handover that failed (the target's HANDOVER FAILURE or silence), release the target's "
           "SCCP connection without CLEAR COMMAND, the target BSS holding nothing for the call, as the "
           "real MSC (default: CLEAR COMMAND, CLEAR COMPLETE, then the SCCP release)"),
    Switch('--ho-silent-target-no-reject', 'ho_silent_target_no_reject', False,
           "leave the serving BSC without HANDOVER REQUIRED REJECT when the target never answered the "
           "HANDOVER REQUEST, as the real MSC (48.008 3.1.5.1 lets the MSC send one or not; default: the "
           "REJECT)"),
    Switch('--ho-back-succeeded-over-e', 'ho_back_succeeded_over_e', False,
           "relay the HANDOVER SUCCEEDED of the hand-back of an inter-MSC handover to the other MSC, whose "
           "BSS is the old one, already at the HANDOVER DETECT (default: at the HANDOVER COMPLETE, as the "
           "real MSC)"),
    Switch('--ho-back-clear-over-e', 'ho_back_clear_over_e', False,
           "end the hand-back of an inter-MSC handover with a CLEAR COMMAND for the other MSC's BSS in an E "
           "FORWARD ACCESS SIGNALLING REQUEST before the E CLOSE, as an older release (default: the "
           "HANDOVER SUCCEEDED and the E CLOSE alone, on which the other MSC releases its BSS, as the real "
           "MSC)"),
    # Short messages
    Switch('--sms-queue-attempts', 'sms.queue_attempts', 1,
           'page for a stored short message in N attempts in all, the first included, while the mobile '
           'does not answer (1: no retry)', kind=int, metavar='N'),
    Switch('--sms-queue-retry', 'sms.queue_retry', 10.0,
           'the next attempt S seconds after a failed one', kind=float, metavar='S'),
    Switch('--smpp-long-segmented', 'sms.long_segmented', False,
           'deliver a message from the ESME that one SMS-DELIVER cannot carry in segments of a '
           'concatenation element each (23.040 9.2.3.24.1) instead of refusing it with ESME_RINVMSGLEN'),
    Switch('--sms-cp-data-repeat', 'sms_cp_data_repeat', 0.0,
           'send an unacknowledged MT CP-DATA again after SECONDS (TC1*), at most twice (24.011 5.3.2.1; '
           'default: never)', kind=float, metavar='SECONDS'),
    Switch('--smpp-sar-ignored', 'smpp_sar_ignored', False,
           "ignore an ESME's SAR parameters (sar_msg_ref_num, sar_total_segments, sar_segment_seqnum), as an "
           "MSC without their support may, and deliver each part as a short message of its own without a user "
           "data header (default: each part delivered with the concatenation element they give)"),
    Switch('--gsup-overlong-cause-failure', 'gsup_overlong_cause_failure', False,
           "reject a location update whose HLR error carries a Cause longer than its octet with #17 network "
           "failure, as after an error without a cause (default: the first octet read as the cause and relayed, "
           "the octets behind it ignored, as the real MSC)"),
    Switch('--gsup-unsent-mr-zero', 'gsup_unsent_mr_zero', False,
           'answer an MT-Forward-SM whose paging timed out, no RP-DATA having gone out, with SM-RP-MR 00, '
           'as the real MSC (default: the request\'s; after an RP-DATA always its RP-Message Reference)'),
    # Supplementary services
    Switch('--ss-stray-release-complete', 'ss_stray_release_answered', 'answer',
           'answer an SS RELEASE COMPLETE for an unknown transaction with one (as a real MSC) or not (all '
           'that 24.008 8.3.1 asks)', to=_answered, choices=('answer', 'silent')),
    Switch('--ss-end-after-clear', 'ss_end_after_clear', False,
           "tell the HLR of a session the mobile released only after the connection is cleared (the two "
           "interfaces have no order 3GPP fixes; default: the HLR first)"),
    # Group calls
    Switch('--asci-second-set-parameter', 'asci.second_set_parameter', False,
           "a group call's second SET PARAMETER, after the uplink is confirmed (a newer release)"),
    Switch('--asci-talker-media-at-connect', 'asci.talker_media_at_connect', False,
           "the group channel's connection at the gateway to confecho once the caller, who holds the "
           "uplink, is connected on it (a recent release; by default only when an uplink is confirmed)"),
    Switch('--asci-gcr-in-assignment', 'asci.gcr_in_assignment', 'in-order',
           "the Group Call Reference in the caller's ASSIGNMENT REQUEST after the codec list (a newer "
           "release; by default where 48.008 3.2.1.1 puts it)", const='after-codecs'),
    Switch('--asci-no-gcr-in-assignment', 'asci.gcr_in_assignment', 'in-order',
           "no Group Call Reference in the caller's ASSIGNMENT REQUEST (an older release), which the suite "
           "refuses", const='none'),
    Switch('--reset-peers-at-link-start', 'reset_peers_at_link_start', False,
           "as a real MSC on M3UA, whose route to a known peer comes up: send the MSC's own RESET on a new "
           "link to the BSC or RNC of the last link that went (one RAN at a time)"),
    # SGs and the STP
    Switch('--sgs-no-reset-at-start', 'sgs_no_reset_at_start', False,
           'open an SGs association without a RESET-INDICATION of the VLR\'s own, as the real MSC, which '
           'sends one only after it lost its associations\' state (29.118 5.7; default: one at every '
           'association\'s start, which the suite\'s SGsAP emulation drops with no handler registered yet)'),
    Switch('--stp-no-asp-shutdown', 'stp.asp_shutdown', False,
           'as an older STP: no ASP shutdown ("Not supported yet"), and leaving an active ASP\'s node '
           'restarts it, which drops the MSC\'s link (stp.py)', to=_not),
    # StatsD
    Switch('--statsd-interval', 'statsd_interval', 0.0,
           'send the StatsD report unasked too, every SECONDS, as the real MSC does every second in '
           'datagrams of at most 1000 octets (three a second); default: only on "stats report" '
           '(stp.py)', kind=float, metavar='SECONDS'),
]


def _dest(s):
    return s.attribute.replace('.', '__') if s.const is not None else s.option[2:].replace('-', '_')


def add_arguments(parser):
    """Each switch an option of parser."""
    for s in SWITCHES:
        if s.const is not None:
            parser.add_argument(s.option, action='store_const', const=s.const, dest=_dest(s),
                                default=s.default, help=s.help)
        elif s.flag():
            parser.add_argument(s.option, action='store_true', help=s.help)
        else:
            parser.add_argument(s.option, type=s.kind, choices=s.choices, default=s.default,
                                metavar=s.metavar, help=s.help)


def _owner(root, attribute):
    obj = root
    for part in attribute.split('.')[:-1]:
        obj = getattr(obj, part)
    return obj, attribute.split('.')[-1]


def apply(msc, args):
    """The switches' values of the parsed command line args to the MSC and its parts."""
    for s in SWITCHES:
        obj, name = _owner(msc, s.attribute)
        setattr(obj, name, s.value(getattr(args, _dest(s))))


def set_defaults(obj, part=''):
    """The defaults of the switches of one part of the MSC ('' the Msc itself) to obj."""
    for s in SWITCHES:
        owner, _, name = s.attribute.rpartition('.')
        if owner == part:
            setattr(obj, name, s.value(s.default))


# --- the README's list ---------------------------------------------------------------

BEGIN = '<!-- The list below is written from switches.py by its --write: edit the table. -->'
END = '<!-- The end of the list written from switches.py. -->'


def listing():
    out = []
    for s in SWITCHES:
        if s.const is not None or s.flag():
            form, default = '`%s`' % s.option, ''
        else:
            form = '`%s %s`' % (s.option, s.metavar or '|'.join(s.choices or ()) or 'VALUE')
            default = ' (default `%s`)' % s.default
        out.append('- %s (%s`msc.%s`): %s.' % (form, default[2:-1] + '; ' if default else '', s.attribute, s.help))
    return out


def readme(text):
    if text.count(BEGIN) != 1 or text.count(END) != 1 or text.index(BEGIN) > text.index(END):
        return None
    head, rest = text.split(BEGIN)
    return head + BEGIN + '\n\n' + '\n'.join(listing()) + '\n\n' + END + rest.split(END)[1]


# The options of scripted_msc.py that are no switch: where it listens and whom it reaches, the
# files it writes, the faults, the interfaces' own parameters and the timers shortened for a
# quick run.
OTHER_OPTIONS = {'--bind', '--a-port', '--iu-port', '--vty-port', '--ctrl-port', '--stp-vty-port', '--statsd',
                 '--statsd-prefix', '--smpp-port', '--mncc-path', '--mncc-size', '--hlr', '--mgw', '--sgs-port',
                 '--a-m3ua-port', '--vlr-name', '--vty-prompt', '--fault', '--cc-timer', '--sgs-timer', '--vlr-timer',
                 '--ports-file', '--announce', '--frames', '--lifetime'}


def script_options():
    """The options scripted_msc.py declares itself."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'scripted_msc.py')) as f:
        return set(re.findall(r"add_argument\('(--[\w-]+)'", f.read()))


def main(argv):
    if len(argv) != 3 or argv[1] not in ('--check', '--write'):
        sys.exit(__doc__)
    path = argv[2]
    with open(path) as f:
        have = f.read()
    want = readme(have)
    if want is None:
        print('%s: not once each, in this order: the markers %s and %s' % (path, BEGIN, END))
        return 1
    if argv[1] == '--write':
        with open(path, 'w') as f:
            f.write(want)
        return 0
    problems = []
    if have != want:
        listed = set(re.findall(r'^- `(--[\w-]+)', have, re.M))
        missing = [s.option for s in SWITCHES if s.option not in listed]
        problems.append('%s: its list of switches is not that of switches.py (switches.py --write %s writes '
                        'it)%s' % (os.path.basename(path), path,
                                   '; missing: ' + ', '.join(missing) if missing else ''))
    own = sorted(script_options() - OTHER_OPTIONS)
    if own:
        problems.append('scripted_msc.py declares %s itself: a switch is a row of switches.SWITCHES (its option, '
                        'attribute, default and help), which gives the option, the default and the value; '
                        'another option goes into switches.OTHER_OPTIONS' % ', '.join(own))
    known = {s.option for s in SWITCHES} | OTHER_OPTIONS
    named = sorted(set(re.findall(r'`(--[a-z][\w-]*)', have)) - known)
    if named:
        problems.append('%s names what scripted_msc.py has no option for: %s' %
                        (os.path.basename(path), ', '.join(named)))
    if problems:
        print('\n'.join(problems))
        return 1
    print('%s: %d switches, as switches.py gives them' % (os.path.basename(path), len(SWITCHES)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
