"""Scenarios of the limits test cases: each peer's elements whose length a clause bounds, sent at
their longest and beyond.  Each fault serves the message of an over-long element as if it
fitted, the element cut to its longest value, as an MSC that copies it into a buffer of that
size does; the test case must name every over-long row as limit-success."""
from scenarios import Scenario

SCENARIOS = [
    # SGs (sgs.py): the update sent on to the HLR and accepted, the short message taken.
    Scenario('sgs_limit_truncated', 'TC_sgsap_limits', 50000,
             "a mandatory element of the MME's message longer than 29.118 allows is cut to its longest value "
             "and the message served",
             r'^6 deviations: \[limit-success\] SGsAP row sgs-lu-mme-name-56 \(LOCATION-UPDATE-REQUEST, MME '
             r'name of 56 octets, at most 55: 29[.]118 8[.]11, 9[.]4[.]14\): answered an UpdateLocation request to '
             r'the HLR, expected SGsAP-STATUS with SGs cause #9 Invalid mandatory information \(29[.]118 7\); the '
             r'MSC cannot have stored the element whole; '),
    # SMPP (sms.py): the submit_sm answered ESME_ROK and the message delivered cut to one
    # SMS-DELIVER.  Whoever it is for: the run holds TC_smpp_limits alone.
    Scenario('smpp_limit_truncated', 'TC_smpp_limits', None,
             'a submit_sm field longer than SMPP 3.4 or one SMS-DELIVER allows is cut to its limit and the '
             'message delivered',
             r'^16 deviations: \[limit-success\] SMPP row smpp-sm-7bit-161 \(submit_sm, short_message, data_coding '
             r'0 of 161 octets, at most 160: SMPP 3[.]4 5[.]2[.]21; 23[.]040 9[.]2[.]3[.]16, 9[.]2[.]3[.]24\): '
             r'answered submit_sm_resp ESME_ROK, expected submit_sm_resp ESME_RINVMSGLEN \(1\) \(SMPP 3[.]4 5[.]1[.]3\); '),
    # GSUP (msc.py): the InsertSubscriberData of an over-long MSISDN answered with its result.
    Scenario('gsup_limit_truncated', 'TC_gsup_limits', 50002,
             "the HLR's MSISDN longer than an ISDN-AddressString is cut to 9 octets and taken",
             r'^[0-9]+ deviations: \[limit-success\] GSUP row gsup-isd-msisdn-10 \(InsertSubscriberData request, '
             r'MSISDN of 10 octets, at most 9: 29[.]002 17[.]7[.]8 ISDN-AddressString\): answered '
             r'InsertSubscriberData result, '),
]
