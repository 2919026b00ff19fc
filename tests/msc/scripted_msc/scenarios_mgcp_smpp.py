"""Scenarios of what the MSC's commands to the media gateway name (mo_call.py) and
of the PDUs it sends the ESME over SMPP (sms.py): each fault sends one value
wrong that the MSC otherwise sends as RFC 3435 and RFC 4566 fix it, or on
SMPP as the suite's convention has it: the RAN side's MDCX with mode
recvonly, or with a bounded session in its SDP, the DLCX of another call id,
a group call's MDCX with mode recvonly,
a deliver_sm with a validity period, an alert_notification whose source NPI
is unknown, the alert_notification of an IMSI detach saying the subscriber
available, an alert_notification for a subscriber no handler registered with
the source TON national, an alert_notification whose ms_availability_status
runs past the PDU's end.  None has a subscriber: the runs that switch one on hold only
the test cases that exercise it."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('mgcp_mdcx_recvonly', 'TC_lu_and_mo_call', None,
             'the MDCX of the RAN side with the connection mode recvonly',
             {'TC_lu_and_mo_call': r'\[mgcp-connection-mode\] MDCX: mode recvonly, expected '
                                   r"sendrecv for the call's speech in both directions [(]RFC "
                                   r'3435 2[.]3, 3[.]2[.]2[)]'}),
    Scenario('assignment_codec_kept', 'TC_lu_and_mo_call', None,
             'the MDCX of the RAN side after the ASSIGNMENT COMPLETE naming AMR, not the full rate the BSS chose',
             {'TC_lu_and_mo_call': r'^\[assignment-codec\] MDCX of the RAN side after the ASSIGNMENT COMPLETE: '
                                   r'first format 112 AMR, expected GSM, the codec of the BSS.s Speech Codec '
                                   r'[(]Chosen[)] [(]48[.]008 3[.]2[.]1[.]2, 3[.]2[.]2[.]104; RFC 4566 5[.]14[)]$',
              # the RAN side's MDCX after the core network side's (--mdcx-order cn-first)
              'TC_lu_and_mo_call/mdcx-cn-first':
                  r'^\[assignment-codec\] MDCX of the RAN side after the ASSIGNMENT COMPLETE: '
                  r'first format 112 AMR, expected GSM, the codec of the BSS.s Speech Codec '
                  r'[(]Chosen[)] [(]48[.]008 3[.]2[.]1[.]2, 3[.]2[.]2[.]104; RFC 4566 5[.]14[)]$'}),
    Scenario('mgcp_lco_data_as_speech', 'TC_lu_and_mo_csd', None,
             'the CRCX of a data call naming the speech codec AMR in its local connection options',
             {'TC_lu_and_mo_csd': r'^[0-9]+ deviations: \[mgcp-lco-codec\] x[0-9]+ CRCX: local connection option a:AMR names AMR, expected '
                                  r"CLEARMODE alone, the data call's 64 kbit/s unrestricted stream [(]48[.]103, "
                                  r'RFC 4040[)] [(]RFC 3435 3[.]2[.]2[.]2[)]$'}),
    Scenario('mgcp_sdp_bounded', 'TC_lu_and_mo_call', None,
             'the SDP of the RAN side\'s MDCX with a bounded session (t=3000000000 3000003600)',
             {'TC_lu_and_mo_call': r'\[mgcp-sdp-media\] MDCX: SDP t=3000000000 3000003600, '
                                   r"expected stop time 0, a session without an end as a call's "
                                   r'media is [(]RFC 4566 5[.]9[)]'}),
    Scenario('mgcp_dlcx_other_call_id', 'TC_lu_and_mo_call', None,
             "every DLCX of a call with another call id than the call's",
             {'TC_lu_and_mo_call': r'\[mgcp-call-id\] x2 DLCX: call id [0-9A-F]+, expected '
                                   r"[0-9A-F]+, the call's, as its first command gave it [(]RFC "
                                   r'3435 2[.]1[.]2, 2[.]3[)]'}),
    Scenario('mgcp_group_mdcx_recvonly', 'TC_complete_vgcs', None,
             "every MDCX of a group call's connection with the connection mode recvonly",
             {'TC_complete_vgcs': r'\[mgcp-connection-mode\] (x[0-9]+ )?MDCX: mode recvonly, '
                                  r"expected a mode that sends the group's speech [(]sendonly, "
                                  r'sendrecv, confrnce or an extension mode[)] [(]RFC 3435 2[.]3, '
                                  r'3[.]2[.]2[)]'}),
    Scenario('smpp_deliver_sm_validity', 'TC_smpp_mo_sms_rp_error', None,
             'the deliver_sm of a mobile-originated SMS with a validity period',
             {'TC_smpp_mo_sms_rp_error': r'^\[smpp-deliver-sm-fields\] SMPP deliver_sm: '
                                         r'validity_period .000002000000000R., expected NULL, '
                                         r"which deliver_sm does not use [(]the suite's "
                                         r'convention on SMPP, no 3GPP interface: SMPP 3[.]4 '
                                         r'4[.]6[.]1[)]$'}),
    Scenario('smpp_alert_npi_unknown', 'TC_smpp_mt_sms', None,
             'the alert_notification with the source NPI unknown',
             {'TC_smpp_mt_sms': r'\[smpp-alert-notification-source\] x3 SMPP alert_notification: '
                                r'source_addr_npi unknown [(]0[)], expected isdn for an MSISDN '
                                r"[(]the suite's convention on SMPP, no 3GPP interface: SMPP "
                                r'3[.]4 4[.]12[.]1[)]'}),
    Scenario('smpp_alert_tlv_length', 'TC_smpp_mt_sms', None,
             "the alert_notification's ms_availability_status of length 2, its one octet the PDU's last",
             {'TC_smpp_mt_sms': r"\[smpp-alert-notification-source\] (x[0-9]+ )?SMPP alert_notification: "
                                r'ms_availability_status of length 2, expected 1 [(]SMPP 3[.]4 5[.]3[.]2[.]30[)] '
                                r"[(]the suite's convention on SMPP, no 3GPP interface: SMPP 3[.]4 "
                                r'4[.]12[.]1[)]'}),
    # The alert for nobody's address is kept by the SMPP emulation and judged by a handler's end or
    # the main component's, whichever asks first.
    Scenario('smpp_alert_unregistered_ton_national', 'TC_smpp_mt_sms', None,
             'every alert_notification followed by one for a subscriber no handler registered, source '
             'TON national',
             {'TC_smpp_mt_sms': r'\[smpp-alert-notification-source\] (x[0-9]+ )?SMPP alert_notification: '
                                r'source_addr_ton national [(]2[)], expected international or '
                                r"network_specific for an MSISDN [(]the suite's convention on SMPP, no "
                                r'3GPP interface: SMPP 3[.]4 4[.]12[.]1[)]'}),
    # An alert for nobody's address after the test case's handlers ended, while its main component
    # takes the ESME's route away (sms.py): the SMPP emulation sends it to the main component, which
    # had asked for the kept ones last, and its default judges it before the test case ends.
    Scenario('smpp_alert_after_last_fetch', 'TC_smpp_mo_sms_rp_error', None,
             "an alert_notification for a subscriber no handler registered, source TON national, as the "
             "ESME's default route is taken away after the test case's handlers ended",
             {'TC_smpp_mo_sms_rp_error': r'^\[smpp-alert-notification-source\] SMPP alert_notification: '
                                         r'source_addr_ton national [(]2[)], expected international or '
                                         r"network_specific for an MSISDN [(]the suite's convention on SMPP, "
                                         r'no 3GPP interface: SMPP 3[.]4 4[.]12[.]1[)]$'}),
    # The alert of the detach stays queued (no step waits for it): the handler's end sweep judges it.
    Scenario('alert_detach_status_available', 'TC_gsup_lu_and_det', None,
             'the alert_notification at the IMSI detach with ms_availability_status 0, available',
             {'TC_gsup_lu_and_det': r'^\[smpp-alert-unavailable\] SMPP alert_notification after '
                                    r'the IMSI detach: ms_availability_status 0, expected 2, '
                                    r"unavailable [(]the suite's convention on SMPP, no 3GPP "
                                    r'interface: SMPP 3[.]4 4[.]12[.]1, 5[.]3[.]2[.]30[)]$'}),
]
