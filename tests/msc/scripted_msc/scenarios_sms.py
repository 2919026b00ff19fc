"""Scenarios of the short-message test cases (sms.py): over the RAN, over
SMPP to the ESME and over GSUP to the HLR side."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('lu_and_mo_sms', 'TC_lu_and_mo_sms', 42,
             'RP-ERROR for a mobile-originated SMS that the MSC took',
             'Unexpected SMS related PDU from MSC'),
    Scenario('lu_and_mt_sms', 'TC_lu_and_mt_sms', 43,
             'the SMS-DELIVER carries another text than the one queued over the VTY',
             'Unexpected SMS related PDU from MSC'),
    Scenario('smpp_mo_sms', 'TC_smpp_mo_sms', 44,
             'the deliver_sm to the ESME lacks the user_message_reference',
             'Tguard timeout'),
    Scenario('gsup_mo_sms', 'TC_gsup_mo_sms', 88,
             'MO-forwardSM gives the MSISDN as a number of unknown type',
             '^GSUP MO FORWARD SM REQUEST differs from the expected one: ies.3.[.]val[.]sm_rp_oa'),
    # Subscriber 91 also plays TC_call_re_establishment (and TC_gsup_mt_multi_part_sms):
    # the fault holds for whoever the run has, and its run has TC_gsup_mt_sms_err alone.
    # The older release's MO-forwardSM: no Source Name IE.
    Scenario('gsup_mo_sms_no_source_name', 'TC_gsup_mo_sms', None,
             'MO-forwardSM without the Source Name IE',
             '^GSUP MO FORWARD SM REQUEST differs from the expected one: ies: source_name missing'),
    # The SMS queue's retries of a stored message whose paging fails (--sms-queue-attempts,
    # --sms-queue-retry): one attempt more, or one fewer, than it is set to.
    Scenario('sms_queue_extra_attempt', 'TC_lu_and_mt_sms_paging_and_nothing', None,
             'one paging attempt more for a stored short message than the SMS queue is set to',
             r'^\[sms-queue-paging-attempts\] MT short message whose paging failed: paging attempts 2 within '
             r'[0-9.]+ s, expected 1 '),
    Scenario('sms_queue_attempt_short', 'TC_lu_and_mt_sms_paging_and_nothing', None,
             'one paging attempt fewer for a stored short message than the SMS queue is set to',
             r'^\[sms-queue-paging-attempts\] MT short message whose paging failed: paging attempts 1 within '
             r'[0-9.]+ s, expected 2 '),
    # The MT-Forward-SM answered with the request's SM-RP-MR, not the RP-DATA's the mobile got.
    Scenario('gsup_mt_sms_res_request_mr', 'TC_gsup_mt_sms_ack', None,
             "MT-forwardSM result with the request's SM-RP-MR instead of the RP-DATA's",
             r'^\[gsup-echo\] GSUP MT_FORWARD_SM_RESULT: SM-RP-MR FF, expected [0-9A-F]{2}, the RP-Message Reference '
             r'of the RP-DATA the mobile got \(24\.011 8\.2\.3\)$'),
    Scenario('gsup_mt_sms_err', 'TC_gsup_mt_sms_err', None,
             'MT-forwardSM result although the mobile answered RP-ERROR',
             'Unknown/unexpected GSUP received: '),
    # Only with --sms-cp-data-repeat (tests/msc/conn_guard).
    Scenario('sms_cp_data_thrice', 'TC_gsup_mt_sms_conn_timeout', None,
             'the unacknowledged CP-DATA of an MT short message repeated a third time',
             'CP-DATA of the unacknowledged short message repeated 3 times, expected at most 2'),
]
