"""Scenarios of supplementary services (USSD): a session the mobile opens, one
the HLR opens towards an idle subscriber, and one for a subscriber the MSC
does not know (its IMSI is no index of the suite's, so its fault applies to
every such refusal); and the refusal of a REGISTER or FACILITY whose Facility
holds no component, which must end the transaction."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('lu_and_mo_ussd_single_request', 'TC_lu_and_mo_ussd_single_request', 46,
             "the mobile's REGISTER reaches the HLR as the continuation of a session, not its begin",
             '^GSUP PROC SS REQUEST differs from the expected one: .*session_state KERV_GSUP_SESSION_STATE_CONTINUE'),
    Scenario('lu_and_mt_ussd_notification', 'TC_lu_and_mt_ussd_notification', 47,
             "the mobile's answer goes to the HLR under another session id",
             "^GSUP PROC SS REQUEST differs from the expected one: .*session_id '200001FE'O"),
    Scenario('mt_ussd_register_ss_version', 'TC_lu_and_mt_ussd_notification', None,
             "the network's REGISTER with an SS version indicator, which only the mobile's carries",
             r'^\[ss-register-no-ss-version\] SS REGISTER to the mobile: SS version indicator 0x00, expected none: '
             r"the network's REGISTER carries the Facility alone \(24\.080 2\.4, 3\.7\.2\)$"),
    Scenario('mt_ussd_for_unknown_subscr', 'TC_mt_ussd_for_unknown_subscr', None,
             'a session for an unknown IMSI refused with network failure, not IMSI unknown',
             '^GSUP PROC SS ERROR differs from the expected one: .*cause 17, expected 2'),
    Scenario('ss_guard_cause_length_past_end', 'TC_lu_and_ss_session_timeout', None,
             "the RELEASE COMPLETE at the session's guard with a Cause whose length claims 4 octets where 2 follow",
             r"^\[element-coding\] DTAP SS RELEASE COMPLETE: Cause \(IEI 0x08\): length 4 runs past the message's end \(2 octets follow\) \(24\.007 11\.2\.1\.1, 11\.4, 11\.5\)$"),
    Scenario('ss_abort_cause_length_past_end', 'TC_proc_ss_abort', None,
             "the RELEASE COMPLETE at the HLR's abort with a Cause whose length claims 4 octets where 2 follow",
             r"^\[element-coding\] DTAP SS RELEASE COMPLETE: Cause \(IEI 0x08\): length 4 runs past the message's end \(2 octets follow\) \(24\.007 11\.2\.1\.1, 11\.4, 11\.5\)$"),
    Scenario('ss_abort_cause_value_ext_bit', 'TC_proc_ss_abort', None,
             "the RELEASE COMPLETE at the HLR's abort with a Cause whose value octet has its extension bit 0",
             r"^\[ss-release-cause\] SS RELEASE COMPLETE at the HLR's abort of the session: cause #31 .*, malformed "
             r"\(extension bit 0 in the value octet, which must end the value\), expected none or a well-formed cause "
             r"\(24\.080 2\.5, 24\.008 10\.5\.4\.11\)$"),
    Scenario('ss_reject_in_facility_register', 'TC_mo_ss_register_empty_facility', 56010,
             'the Reject of a REGISTER without a usable Facility sent in a FACILITY, the transaction left open',
             r'^\[ss-reject-release-complete\] SS FACILITY answering the REGISTER whose Facility holds no component, '
             r'expected RELEASE COMPLETE, which ends the transaction \(24\.080 3\.6\.1, 24\.008 8\.5\): the '
             r'transaction stays open$'),
    Scenario('ss_reject_in_facility_facility', 'TC_mo_ss_facility_empty_facility', 56011,
             'the Reject of a FACILITY without a usable Facility sent in a FACILITY, the transaction left open',
             r'^\[ss-reject-release-complete\] SS FACILITY answering the FACILITY whose Facility holds no component, '
             r'on the open transaction, expected RELEASE COMPLETE, which ends the transaction \(24\.080 3\.6\.1, '
             r'24\.008 8\.5\): the transaction stays open$'),
]
