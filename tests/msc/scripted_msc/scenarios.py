"""Which script each subscriber gets, and the faulty variant of each.

The suite draws its subscribers' IMSIs from their index: MCC 262, MNC 42, a
0, then the index in nine digits.  A test case uses its own index, so the
IMSI tells this MSC which test case it plays.  Every scenario has a faulty
variant, switched on by its name (scripted_msc.py --fault NAME), that breaks
the one thing its test case checks.  Scenarios without a subscriber (RESET, a
COMPLETE LAYER 3 without a request) apply their fault to every link or
connection.

The reasons a test case must give against the fault are kept here and
nowhere else: reasons maps each test case whose fault run the CTests make
(the rows of dezud_scripted_msc_fault_tests, "scenario|TC_name", and the runs
that take them by dezud_fault_expect) to the Python regular expression of
its reason; "TC_name/variant" names a second run of that test case under
other settings (its row says which).  CMake reads them through
fault_reasons.py, which the CTest fault_reasons runs to find a row without a
reason or a reason no run takes.

The scenarios of the A-interface core are listed here; every other area of
the MSC keeps its own in a module scenarios_<area>.py beside this one, whose
SCENARIOS list is added below.  A scenario's fault runs stand in the
CMakeLists.txt of its area's folder, tests/msc/<area>/ (tests/msc/ for this
file's), which fault_reasons checks.  Two scenarios never share a name or an
index."""
import glob
import importlib
import os
import re
from collections import namedtuple

Scenario = namedtuple('Scenario', 'name test_case index fault reasons')


def imsi_of(index):
    return '262420' + '%09d' % index


SCENARIOS = [
    Scenario('cr_before_reset', 'TC_cr_before_reset', None,
             'a RESET that follows a CONNECTION REQUEST on its link is never acknowledged',
             {'TC_cr_before_reset': r'^no BSSMAP RESET ACK seen!$'}),
    Scenario('cr_before_reset_kept', 'TC_cr_before_reset', None,
             'a CONNECTION REQUEST before the RESET neither refused nor confirmed, left open beside the '
             'RESET ACKNOWLEDGE',
             {'TC_cr_before_reset': r'^the connection the BSC opened before its RESET was neither refused '
                                   r'nor confirmed within 4 s of the RESET, which was acknowledged: '
                                   r'expected it refused or released [(]48[.]008 3[.]1[.]4[.]1. ITU-T '
                                   r'Q[.]714 3[.]2, 3[.]3[)]$'}),
    # An MSC silent at the connection's start: the handler's wait for the confirmation ends on its
    # own bound, naming the MSC's silence, and no guard runs out.
    Scenario('cr_unconfirmed', 'TC_lu_imsi_noauth_tmsi', None,
             "a CONNECTION REQUEST neither confirmed nor refused",
             {'TC_lu_imsi_noauth_tmsi': r'^Timeout waiting for SCCP CONNECTION CONFIRM on BSC 0 in '
                                        r'f_wait_conn_confirm [(]bound 5 s[)]; waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the '
                                        r'head of a queue$'}),
    # The MSC leaves the BSC's ID_RESP on the A link unacknowledged and serves the link all the
    # same: the main component names the missing ID_ACK once the MSC's first SCCP message came.
    Scenario('ipa_id_ack_unsent', 'TC_lu_imsi_noauth_tmsi', None,
             "the BSC's IPA ID_RESP on the A link left without the MSC's ID_ACK",
             {'TC_lu_imsi_noauth_tmsi': r"^\[ipa-id-ack\] IPA on the SCCPlite link of RAN 0: the MSC's first SCCP "
                                        r'message came before an ID_ACK, expected the ID_RESP that answered its '
                                        r'ID_GET acknowledged first$'}),
    # A connection-oriented SCCP message of the MSC that does not decode ends the test case, named,
    # with why: on the handler's connection (its CC) or on none yet (the CR of a handover).
    Scenario('sccp_cc_unended', 'TC_lu_imsi_noauth_tmsi', None,
             "the CONNECTION CONFIRM's optional part without its end of optional parameters octet",
             {'TC_lu_imsi_noauth_tmsi': r'^the MSC sent an SCCP CC of [0-9]+ octets that does not decode, '
                                        r'02[0-9A-F]+: no end of optional parameters octet after the '
                                        r'optional part$'}),
    Scenario('sccp_cr_unended', 'TC_ho_inter_bsc', None,
             "the CONNECTION REQUEST's optional part without its end of optional parameters octet",
             {'TC_ho_inter_bsc': r'^the MSC sent an SCCP CR of [0-9]+ octets that does not decode, '
                                 r'01[0-9A-F]+: no end of optional parameters octet after the optional '
                                 r"part [(]on no handler's connection[)]$"}),
    Scenario('lu_imsi_noauth_tmsi', 'TC_lu_imsi_noauth_tmsi', 1,
             'LOCATION UPDATING ACCEPT without a TMSI although TMSIs are assigned',
             {'TC_lu_imsi_noauth_tmsi': r'^Expected TMSI but no TMSI was allocated$'}),
    Scenario('lu_imsi_reject', 'TC_lu_imsi_reject', 3,
             'LOCATION UPDATING ACCEPT although the HLR refused the update',
             {'TC_lu_imsi_reject': r'^Expecting LU REJ, but got ACCEPT$'}),
    Scenario('cmserv_imsi_unknown', 'TC_cmserv_imsi_unknown', 6,
             'an UpdateLocation request to the HLR for the unknown IMSI before the reject',
             {'TC_cmserv_imsi_unknown': r'^Unexpected GSUP UL REQ$'}),
    Scenario('cl3_no_payload', 'TC_cl3_no_payload', None,
             'a connection with an empty layer 3 message is kept, never cleared',
             {'TC_cl3_no_payload': r'^Timeout waiting for ClearCommand or SCCP Release. waited '
                                   r'[0-9]+[.][0-9] s, nothing at the head of a queue$'}),
    # The MSC names itself to the HLR with texts that lack their NUL: the identity the main
    # component judges when the link comes up, each element its deviation.
    Scenario('gsup_id_resp_unterminated', 'TC_lu_imsi_noauth_tmsi', None,
             "the MSC's IPA ID_RESP to the HLR with texts that lack their NUL",
             {'TC_lu_imsi_noauth_tmsi': r"^2 deviations: \[ipa-id-resp-text\] IPA ID_RESP on the HLR's link: "
                                        r'element of tag 1 4D53432D[0-9A-F]+ with no NUL, expected a text '
                                        r"ending in its NUL; \[ipa-id-resp-text\] IPA ID_RESP on the HLR's "
                                        r'link: element of tag 8 302F302F30 with no NUL'}),
    # The MSC's VTY takes the line of the group call references' node and stays in the node it
    # was given in: the baseline of f_init, which enters it, names the prompt it stayed at.
    Scenario('vty_gcr_node_not_entered', 'TC_lu_imsi_noauth_tmsi', None,
             "the MSC's VTY taking the node line \"gcr\" without entering its node",
             {'TC_lu_imsi_noauth_tmsi': r"^VTY: 'gcr' was taken but entered no node: the prompt stays "
                                        r'KervMSC[(]config-asci[)]# ?, the node it was given in$'}),
    # The MSC answers the HLR's ID_GET without the unit id it asked for: the identity the main
    # component judges when the link comes up names the element missing.
    Scenario('gsup_id_resp_unit_id_missing', 'TC_lu_imsi_noauth_tmsi', None,
             "the MSC's IPA ID_RESP to the HLR without the unit id that the ID_GET asked for",
             {'TC_lu_imsi_noauth_tmsi': r"^\[ipa-id-resp-asked\] IPA ID_RESP on the HLR's link: no element of "
                                        r'tag 8 [(]unit id[)], expected one for each tag its ID_GET asked for$'}),
    # The MSC's UpdateLocation request that no decoder reads (its IMSI whole, its CN Domain of no
    # octets): the handler that awaits it is the one its IMSI routes to, and its wait ends naming
    # the octets and why they were not read, not at its timeout.
    Scenario('gsup_ul_req_undecodable', 'TC_lu_imsi_noauth_tmsi', None,
             'an UpdateLocation request to the HLR whose CN Domain has no octets',
             {'TC_lu_imsi_noauth_tmsi': r'^the MSC sent a GSUP UPDATE LOCATION REQUEST of 16 octets that does not '
                                        r'decode, 04010862420200000000F128000A0101: the codec cannot read the '
                                        r'element of IEI 0x28 at octet 12 [(]length 0[)] on GSUP [(]waiting for '
                                        r'GSUP UpdateLocation request on GSUP in f_msc_lu_hlr [(]since '
                                        r'[0-9:.]+[)][)]$'}),
    Scenario('reset_two', 'TC_reset_two', None,
             'only the first link that resets gets its RESET ACKNOWLEDGE',
             {'TC_reset_two': r'^no RESET ACKNOWLEDGE [(]BSSMAP[)] from the MSC at point code 187 '
                              r'within 10 s: check the point codes, and that the STP [(]or the '
                              r'MSC[)] routes 194 to this IPA link$'}),
    Scenario('lu_and_mo_call', 'TC_lu_and_mo_call', 7,
             'ASSIGNMENT REQUEST without the AoIP transport layer address',
             {'TC_lu_and_mo_call': r'^2 deviations: \[assignment-aoip-address\] ASSIGNMENT '
                                   r'REQUEST: no AoIP Transport Layer Address, expected the media '
                                   r"gateway's [0-9.:]+ or [0-9.:]+ [(]48[.]008 3[.]2[.]1[.]1, "
                                   r'3[.]2[.]2[.]102[)]. \[assignment-codec-list\] ASSIGNMENT '
                                   r'REQUEST: no Codec List [(]MSC preferred[)], expected the '
                                   r"call's speech codecs [(]48[.]008 3[.]2[.]1[.]1[)]$"}),
    Scenario('vty_silent', 'TC_reset_two', None,
             'the VTY accepts each connection and never answers, as an MSC that hangs',
             {'TC_reset_two': r'^VTY connection lost while waiting for the answer to .enable.: MSCVTY: no '
                              r'prompt from 127[.]0[.]0[.]1:[0-9]+ within [0-9]+[.][0-9] s of connecting'}),
    # Its run (tests/msc/CMakeLists.txt) gives the VTY port a bound longer than the main
    # component's guard: the handler is still in its VTY port's map when the guard expires.
    Scenario('vty_silent_after_first', 'TC_cl3_no_payload', None,
             "the VTY serves the main component's connection and leaves every later one unanswered",
             {'TC_cl3_no_payload': r'^Test case guard of 10 s expired in the main component; handlers not '
                                   r'finished: TC_cl3_no_payload[^ ]* [(][^)]*[)] not answering within 2 s: busy '
                                   r'outside any wait'}),
    Scenario('lu_and_mt_call', 'TC_lu_and_mt_call', 39,
             'the call released with cause 47 at ASSIGNMENT COMPLETE, as when the gateway refused a command',
             {'TC_lu_and_mt_call': r'^MSC released the call during set-up: (MNCC REL '
                                   r'indication|CC RELEASE), cause 47$'}),
]


# The file that declares each scenario, by its name: this one, or scenarios_<area>.py (the
# fault runs of a scenario stand in its area's folder, tests/msc/<area>/).
FILES = {s.name: 'scenarios.py' for s in SCENARIOS}


def _area_scenarios():
    here = os.path.dirname(os.path.abspath(__file__))
    found = []
    for path in sorted(glob.glob(os.path.join(here, 'scenarios_*.py'))):
        name = os.path.splitext(os.path.basename(path))[0]
        area = importlib.import_module(name).SCENARIOS
        FILES.update((s.name, name + '.py') for s in area if s.name not in FILES)
        found += area
    return found


SCENARIOS += _area_scenarios()
_KEY = re.compile(r'TC_\w+(/[\w-]+)?$')
for _s in SCENARIOS:
    if not isinstance(_s.reasons, dict) or not all(
            isinstance(k, str) and _KEY.match(k) and isinstance(v, str) for k, v in _s.reasons.items()):
        raise SystemExit('scenario %s: its last field, %r, is no {test case: reason}: give it the regular '
                         'expression of each fault run\'s reason, {\'TC_name\': r\'^...$\'} (the one its '
                         'CMake row gave), or {} where no fault run has one' % (_s.name, _s.reasons))
for _key in ('name', 'index'):
    _values = [getattr(s, _key) for s in SCENARIOS if getattr(s, _key) is not None]
    _twice = sorted({v for v in _values if _values.count(v) > 1})
    if _twice:
        raise SystemExit('scenarios: %s given twice: %s' % (_key, ', '.join(map(str, _twice))))

BY_NAME = {s.name: s for s in SCENARIOS}
BY_IMSI = {imsi_of(s.index): s for s in SCENARIOS if s.index is not None}


class Faults:
    """The faulty variants in force for one run."""

    def __init__(self, names):
        unknown = [n for n in names if n not in BY_NAME]
        if unknown:
            raise SystemExit('unknown scenario(s): %s; known: %s' %
                             (', '.join(unknown), ', '.join(BY_NAME)))
        self.names = set(names)

    def on(self, name, imsi=None):
        """The fault of scenario name is in force, for this subscriber when
        the scenario has one."""
        if name not in self.names:
            return False
        s = BY_NAME[name]
        return s.index is None or imsi == imsi_of(s.index)
