"""Scenarios of the short-message test cases (sms.py): over the RAN, over
SMPP to the ESME and over GSUP to the HLR side."""
from scenarios import Scenario


def _no_retry(message=r'MT short message'):
    """The reason of the SMS queue's missing retry of a message of its store, the same over A
    and Iu; message names it (queued over the VTY by default)."""
    return (r'^\[sms-queue-retry\] ' + message + r' whose first paging the mobile did not answer: '
            r'no paging again within 22[.]0 s of the first, expected the SMS queue.s next attempt '
            r'[(]2 attempts set by MSC_Settings[.]mp_msc_sms_queue_attempts_vty; the paging.s expiry '
            r'MSC_Settings[.]mp_msc_paging_expiry 10[.]0 s, the queue.s retry interval '
            r'MSC_Settings[.]mp_sms_queue_retry_interval 10[.]0 s[)]$')


_NO_RETRY = _no_retry()
_NO_RETRY_SMPP = _no_retry(r'MT short message submitted over SMPP with a validity period')

SCENARIOS = [
    Scenario('lu_and_mo_sms', 'TC_lu_and_mo_sms', 42,
             'RP-ERROR for a mobile-originated SMS that the MSC took',
             {'TC_lu_and_mo_sms': r'^Unexpected SMS related PDU from MSC: waiting for CP-ACK or '
                                  r'CP-DATA on BSC 0 in f_sms_expect [(]since [0-9:.]+[)], got '
                                  r'CP-DATA [(]RP-ERROR[)] cause #38$'}),
    # The mobile's CP-DATA left without any answer, and the connection, holding nothing then,
    # cleared: the clear ends the wait for the CP-ACK at once, named, and no guard runs out.
    Scenario('sms_mo_cp_data_ignored', 'TC_lu_and_mo_sms', None,
             "the mobile's CP-DATA ignored: no CP-ACK, the short message never sent on",
             {'TC_lu_and_mo_sms': r'^waiting for CP-ACK or CP-DATA on BSC 0 in f_sms_expect [(]since '
                                  r'[0-9:.]+[)], got CLEAR COMMAND cause #9 on BSC 0: the MSC released the '
                                  r'connection$'}),
    # The mobile's CP-DATA acknowledged and then left: no RP answer comes, which the wait for it
    # names at its own bound, the connection held meanwhile.
    Scenario('sms_mo_rp_answer_missing', 'TC_lu_and_mo_sms', None,
             "the mobile's short message acknowledged (CP-ACK), never routed, no RP-ACK or RP-ERROR",
             {'TC_lu_and_mo_sms': r'^Timeout waiting for CP-ACK or CP-DATA on BSC 0 in f_sms_expect [(]since '
                                  r'[0-9:.]+[)]. waited ([5-9]|[1-9][0-9])[.][0-9] s, nothing at the head of a queue$'}),
    # The answers on the mobile's transaction of a mobile-originated SMS over the RAN under
    # the flag of one the network opened: the deviation, and the short message goes on.
    Scenario('sms_cp_ti_flag', 'TC_lu_and_mo_sms', None,
             "the CP-ACK and RP-ACK on the mobile's transaction carry the transaction identifier flag 0",
             {'TC_lu_and_mo_sms': r'^2 deviations: \[dtap-transaction-id\] x2 DTAP sms[.]cP_ACK: transaction '
                                  r'identifier flag 0, expected 1 on a transaction whose value the mobile '
                                  r'allocated [(]24[.]007 11[.]2[.]3[.]1[.]3[)]$'}),
    Scenario('lu_and_mt_sms', 'TC_lu_and_mt_sms', 43,
             'the SMS-DELIVER carries another text than the one queued over the VTY',
             {'TC_lu_and_mt_sms': r'^Unexpected SMS related PDU from MSC: waiting for CP-DATA '
                                  r'[(]RP-DATA with SMS-DELIVER[)] on BSC 0 in f_mt_sms_expect '
                                  r'[(]since [0-9:.]+[)], got CP-DATA [(]RP-DATA[)]$'}),
    Scenario('smpp_mo_sms', 'TC_smpp_mo_sms', 44,
             'the deliver_sm to the ESME lacks the user_message_reference',
             {'TC_smpp_mo_sms': r'^\[smpp-deliver-sm-user-reference\] SMPP deliver_sm: optional parameters '
                                r'\{ \}, expected user_message_reference 35 alone, the TP-MR of the mobile.s '
                                r'SMS-SUBMIT [(]the suite.s convention on SMPP, no 3GPP interface: SMPP 3[.]4 '
                                r'5[.]3[.]2[.]17; 23[.]040 9[.]2[.]3[.]6[)]$'}),
    Scenario('gsup_mo_sms', 'TC_gsup_mo_sms', 88,
             'MO-forwardSM gives the MSISDN as a number of unknown type',
             {'TC_gsup_mo_sms': r'^GSUP MO FORWARD SM REQUEST differs from the expected one: '
                                r"ies.3.[.]val[.]sm_rp_oa[.]id_enc[.]msisdn[.]ton '000'B, "
                                r"expected '001'B [(]in f_tc_gsup_mo_sms[)]$"}),
    # Subscriber 91 also plays TC_call_re_establishment (and TC_gsup_mt_multi_part_sms):
    # the fault holds for whoever the run has, and its run has TC_gsup_mt_sms_err alone.
    # The older release's MO-forwardSM: no Source Name IE.
    Scenario('gsup_mo_sms_no_source_name', 'TC_gsup_mo_sms', None,
             'MO-forwardSM without the Source Name IE',
             {'TC_gsup_mo_sms': r'^GSUP MO FORWARD SM REQUEST differs from the expected one: ies: '
                                r'source_name missing, expected present [(]in f_tc_gsup_mo_sms[)]$'}),
    # The SMS queue's retries of a stored message whose paging fails (--sms-queue-attempts,
    # --sms-queue-retry): one attempt more, or one fewer, than it is set to.
    Scenario('sms_queue_extra_attempt', 'TC_lu_and_mt_sms_paging_and_nothing', None,
             'one paging attempt more for a stored short message than the SMS queue is set to',
             {'TC_iu_lu_and_mt_sms_paging_and_nothing': r'^\[sms-queue-paging-attempts\] MT short '
                                                        r'message whose paging failed: paging '
                                                        r'attempts 2 within 22[.]0 s, expected 1 ',
              'TC_lu_and_mt_sms_paging_and_nothing': r'^\[sms-queue-paging-attempts\] MT short '
                                                     r'message whose paging failed: paging '
                                                     r'attempts 2 within 22[.]0 s, expected 1 '
                                                     r'[(]MSC_Settings[.]mp_sms_queue_attempts, '
                                                     r"10[.]0 s apart: the MSC's SMS queue "
                                                     r'settings[)]$'}),
    Scenario('sms_queue_attempt_short', 'TC_lu_and_mt_sms_paging_and_nothing', None,
             'one paging attempt fewer for a stored short message than the SMS queue is set to',
             {'TC_lu_and_mt_sms_paging_and_nothing': r'^\[sms-queue-paging-attempts\] MT short '
                                                     r'message whose paging failed: paging '
                                                     r'attempts 1 within 42[.]0 s, expected 2 '
                                                     r'[(]MSC_Settings[.]mp_sms_queue_attempts, '
                                                     r"10[.]0 s apart: the MSC's SMS queue "
                                                     r'settings[)]$'}),
    # The SMS queue that never makes the retry it is set to: the message whose paging failed
    # is kept, but no paging comes again (TC_lu_and_mt_sms_paging_repeated and
    # TC_smpp_mt_sms_paging_repeated set two attempts).
    Scenario('sms_queue_no_retry', 'TC_lu_and_mt_sms_paging_repeated', None,
             'no retry of a stored short message whose paging failed although the SMS queue has attempts left',
             {'TC_lu_and_mt_sms_paging_repeated': _NO_RETRY,
              'TC_iu_lu_and_mt_sms_paging_repeated': _NO_RETRY,
              'TC_smpp_mt_sms_paging_repeated': _NO_RETRY_SMPP,
              'TC_iu_smpp_mt_sms_paging_repeated': _NO_RETRY_SMPP}),
    # The MT-Forward-SM answered with the request's SM-RP-MR, not the RP-DATA's the mobile got.
    Scenario('gsup_mt_sms_res_request_mr', 'TC_gsup_mt_sms_ack', None,
             "MT-forwardSM result with the request's SM-RP-MR instead of the RP-DATA's",
             {'TC_gsup_mt_sms_ack': r'^\[gsup-echo\] GSUP MT_FORWARD_SM_RESULT: SM-RP-MR FF, '
                                    r'expected [0-9A-F][0-9A-F], the RP-Message Reference of the '
                                    r'RP-DATA the mobile got [(]24[.]011 8[.]2[.]3[)]$'}),
    Scenario('gsup_mt_sms_err', 'TC_gsup_mt_sms_err', None,
             'MT-forwardSM result although the mobile answered RP-ERROR',
             {'TC_gsup_mt_sms_err': r'^Unknown/unexpected GSUP received: MT FORWARD SM RESULT.* '
                                    r'[(]waiting '}),
    # The mobile's RP-ERROR answered with an SM-RP-Cause of the MSC's own, not the mobile's.
    Scenario('mt_sms_error_cause_not_relayed', 'TC_gsup_mt_sms_err', None,
             "MT-forwardSM error with SM-RP-Cause #111 instead of the RP-Cause of the mobile's RP-ERROR",
             {'TC_gsup_mt_sms_err': r'^\[gsup-mt-forward-sm-cause\] GSUP MT_FORWARD_SM_ERROR: SM-RP-Cause '
                                    r"#111, expected #120, the RP-Cause of the mobile's RP-ERROR relayed "
                                    r'[(]24[.]011 7[.]3[.]4, 8[.]2[.]5[.]4[)]$'}),
    # The update ended at the TMSI's confirmation: the message the store kept for the
    # subscriber, which the location update's connection carries, never delivered on it.
    Scenario('lu_ends_at_tmsi_complete', 'TC_gsup_mt_sms_lu_delay', None,
             "the location update's connection cleared at its TMSI REALLOCATION COMPLETE, the short "
             'message that waits for the subscriber not delivered on it',
             {'TC_gsup_mt_sms_lu_delay': r'^waiting for CP-DATA [(]RP-DATA with SMS-DELIVER[)] on BSC 0 in '
                                         r'f_mt_sms_expect [(]since [0-9:.]+[)], got CLEAR COMMAND cause #9 on '
                                         r'BSC 0: the MSC released the connection$'}),
    # Only with --sms-cp-data-repeat (its run has the guard of tests/msc/conn_guard).
    Scenario('sms_cp_data_thrice', 'TC_gsup_mt_sms_conn_timeout', None,
             'the unacknowledged CP-DATA of an MT short message repeated a third time',
             {'TC_gsup_mt_sms_conn_timeout': r'^CP-DATA of the unacknowledged short message '
                                             r'repeated 3 times, expected at most 2 [(]24[.]011 '
                                             r'5[.]3[.]2[.]1[)]$'}),
    # The ESME of a transaction-mode submit_sm left without its outcome: the MSC releases the
    # connection it delivered on, and the release ends the wait for the submit_sm_resp, named.
    Scenario('smpp_transaction_resp_missing', 'TC_smpp_mt_sms', None,
             "no submit_sm_resp for a transaction-mode submit_sm once the mobile acknowledged it",
             {'TC_smpp_mt_sms': r'^waiting for SMPP submit_sm_resp on SMPP in f_smpp_mt_sms [(]since '
                                r'[0-9:.]+[)], got CLEAR COMMAND cause #9 on BSC 0: the MSC released the '
                                r'connection$'}),
    # A transaction-mode submit_sm answered at once, before the mobile took the message, as one
    # in store-and-forward mode: the early answer ends the wait for the alert_notification, named.
    Scenario('smpp_transaction_resp_at_once', 'TC_smpp_mt_sms', None,
             "the transaction-mode submit_sm answered at once, not with the mobile's outcome",
             {'TC_smpp_mt_sms': r'^waiting for SMPP alert_notification on SMPP in f_smpp_mt_sms [(]since '
                                r'[0-9:.]+[)], got submit_sm_resp .*on SMPP: the MSC answered the '
                                r'transaction-mode submit_sm before the mobile took the message, expected '
                                r'its answer to carry the delivery.s outcome [(]SMPP 3[.]4 2[.]10[.]2[)]$'}),
    # The mobile's short message over SGs sent to the HLR although the MSC's configuration sends
    # none there: the MO-forwardSM request ends the wait for the RP answer at once, named.
    Scenario('sms_over_gsup_kept', 'TC_sgsap_mo_sms', None,
             '"no sms-over-gsup" ignored: the mobile\'s short messages forwarded to the HLR over GSUP',
             {'TC_sgsap_mo_sms': r'^waiting for CP-DATA [(]RP-ACK or RP-ERROR[)] on SGs in '
                                 r'f_mo_sms_sgs_answered [(]since [0-9:.]+[)], got MO FORWARD SM REQUEST on '
                                 r'GSUP: the MSC forwarded the short message over GSUP, which its '
                                 r'configuration does not [(]no sms-over-gsup[)]$'}),
]
