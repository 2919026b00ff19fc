"""Scenarios of supplementary services (USSD): a session the mobile opens, one
the HLR opens towards an idle subscriber, and one for a subscriber the MSC
does not know (its IMSI is no index of the suite's, so its fault applies to
every such refusal)."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('lu_and_mo_ussd_single_request', 'TC_lu_and_mo_ussd_single_request', 46,
             "the mobile's REGISTER reaches the HLR as the continuation of a session, not its begin",
             'Unknown/unexpected GSUP received: PROC SS REQUEST .*state CONTINUE'),
    Scenario('lu_and_mt_ussd_notification', 'TC_lu_and_mt_ussd_notification', 47,
             "the mobile's answer goes to the HLR under another session id",
             'Unknown/unexpected GSUP received: PROC SS [A-Z]+ .*session 200001FE.*state CONTINUE'),
    Scenario('mt_ussd_for_unknown_subscr', 'TC_mt_ussd_for_unknown_subscr', None,
             'a session for an unknown IMSI refused with network failure, not IMSI unknown',
             'Unknown/unexpected GSUP received: PROC SS ERROR .*cause #17'),
]
