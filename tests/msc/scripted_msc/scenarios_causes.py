"""Faults of the reject and release causes: each plays a cause a real MSC
sent where 3GPP fixes another (its connection set-up guard's #22 for a
silent HLR, the SGs cause "IMSI unknown" in the SGs reject, the old BSS
released with "radio interface message failure" after a handover, Iu
releases with "release due to UTRAN generated reason") or a wrong cause of
the same family.  None names a subscriber: each applies to every one in the
run that switches it on (tests/msc/causes)."""
import dtap
import ttcn_tables
from scenarios import Scenario

# The HLR error rows of TC_lu_hlr_error_causes and TC_iu_lu_hlr_error_causes, each its request and
# its cause; what a row expects follows from the cause by the lists the checks read
# (handler/MSC_Causes.ttcn, dtap.hlr_cause_use).
_HLR_ROWS = [int(cause) for _, cause in ttcn_tables.rows('msc/MSC_Behaviour_LocationUpdate.ttcn',
                                                         'c_lu_hlr_error_rows')]
# The rows whose cause the reject must relay and is not #17, the one hlr_cause_not_relayed answers
# every row with: a deviation each.
_HLR_ROWS_NOT_17 = sum(1 for c in _HLR_ROWS if dtap.hlr_cause_use(c) == 'relayed' and c != 17)
# The rows whose cause no network's reject carries, which hlr_cause_relayed relays: a deviation
# each, and one more where the cause is none of the MM causes of 24.008 10.5.3.6 at all (GMM's #28
# and #40), which every reject's lu-reject-cause-defined names too.
_HLR_ROWS_RELAYED = sum(1 + (c not in dtap.MM_CAUSES_DEFINED) for c in _HLR_ROWS
                        if dtap.hlr_cause_use(c) == 'mapped')
_HLR_RELAYED_UL_20 = (r'\[lu-reject-cause-hlr-error-mapped\] HLR row ul-20 [(]UpdateLocation error 20[)]: '
                      r"LOCATION UPDATING REJECT after the HLR's UpdateLocation error 20: cause #20 [(]MAC "
                      r"failure[)], expected a cause a network's reject may carry [(]#17 network failure, for "
                      r"instance[)], not the HLR's #20, which no network's reject carries [(]the mobile's own, "
                      r'24[.]008 Annex G[.]3[)]; ')

# The CM SERVICE REJECT of TC_auth_options_4 (authentication optional, A5/3 alone, no vectors):
# the MSC's own #17, since the HLR's error refuses nothing where authentication is optional.
_NO_KEY = (r"^\[cm-serv-reject-cause-no-key\] CM SERVICE REJECT after the HLR's SendAuthInfo error 2, "
           r'authentication optional and no A5/0 permitted: cause #%d [(]%s[)], expected #17 network failure '
           r"[(]24[.]008 Annex G[.]3: the MSC's own refusal where authentication is optional and it must cipher "
           r"without a key, not the HLR's cause[)]$")

SCENARIOS = [
    Scenario('hlr_silent_congestion', 'TC_lu_imsi_timeout_gsup', None,
             'LU REJECT #22 congestion when the HLR does not answer, as from a connection guard',
             {'TC_lu_imsi_timeout_gsup': r'^\[lu-reject-cause-hlr-timeout\] LOCATION UPDATING '
                                         r'REJECT after no answer of the HLR to UpdateLocation: '
                                         r'cause #22 [(]congestion[)], expected #17 network '
                                         r'failure [(]29[.]010 4: a request to the HLR that times '
                                         r'out[)]$',
              'TC_lu_auth_sai_timeout': r'^\[lu-reject-cause-hlr-timeout\] LOCATION UPDATING '
                                        r'REJECT after no answer of the HLR to SendAuthInfo: '
                                        r'cause #22 [(]congestion[)], expected #17 network failure'}),
    Scenario('hlr_cause_not_relayed', 'TC_lu_hlr_error_causes', None,
             "LU REJECT #17 whatever cause the HLR's error gave",
             {'TC_lu_hlr_error_causes': '^%d deviations: ' % _HLR_ROWS_NOT_17 +
                                        r'\[lu-reject-cause-hlr-error\] HLR row ul-2 '
                                        r'[(]UpdateLocation error 2[)]: LOCATION UPDATING REJECT '
                                        r"after the HLR's UpdateLocation error 2: cause #17 "
                                        r'[(]network failure[)], expected #2 IMSI unknown in HLR '
                                        r"[(]the HLR's cause relayed, 29[.]010 4, 24[.]008 Annex "
                                        r'G[)]; .*\[lu-reject-cause-hlr-error\] HLR row sai-22 '
                                        r'[(]SendAuthInfo error 22[)]: LOCATION UPDATING REJECT '
                                        r"after the HLR's SendAuthInfo error 22: cause #17 .*$",
              'TC_iu_lu_hlr_error_causes': '^%d deviations: ' % _HLR_ROWS_NOT_17 +
                                           r'\[lu-reject-cause-hlr-error\] HLR row '
                                           r'ul-2 [(]UpdateLocation error 2[)]: LOCATION UPDATING '
                                           r"REJECT after the HLR's UpdateLocation error 2: cause "
                                           r'#17 [(]network failure[)], expected #2 IMSI unknown '
                                           r'in HLR',
              'TC_lu_auth_sai_err': r'^\[lu-reject-cause-hlr-error\] LOCATION UPDATING REJECT '
                                    r"after the HLR's SendAuthInfo error 13: cause #17 [(]network "
                                    r'failure[)], expected #13 roaming not allowed in this '
                                    r"location area [(]the HLR's cause relayed"}),
    Scenario('hlr_cause_relayed', 'TC_lu_hlr_error_causes', None,
             "LU REJECT with the HLR's cause where no network's reject carries it (the mobile's own, GMM's)",
             {'TC_lu_hlr_error_causes': '^%d deviations: ' % _HLR_ROWS_RELAYED + _HLR_RELAYED_UL_20 +
                                        r'.*\[lu-reject-cause-defined\] HLR row ul-28 [(]UpdateLocation '
                                        r'error 28[)]: LOCATION UPDATING REJECT: cause #28 [(]unassigned[)]'
                                        r'.*\[lu-reject-cause-hlr-error-mapped\] HLR row sai-40 '
                                        r'[(]SendAuthInfo error 40[)]: LOCATION UPDATING REJECT after the '
                                        r"HLR's SendAuthInfo error 40: cause #40 [(]unassigned[)], expected "
                                        r"a cause a network's reject may carry [(]#17 network failure, for "
                                        r"instance[)], not the HLR's #40, which no network's reject carries "
                                        r"[(]none of the reject's causes, 24[.]008 10[.]5[.]3[.]6[)]$",
              'TC_iu_lu_hlr_error_causes': '^%d deviations: ' % _HLR_ROWS_RELAYED + _HLR_RELAYED_UL_20 +
                                           r'.*\[lu-reject-cause-hlr-error-mapped\] HLR row sai-40 .*$',
              # the HLR's #23 GSM authentication unacceptable, the mobile's own as #20 is
              'TC_lu_imsi_reject': r'^\[lu-reject-cause-hlr-error-mapped\] LOCATION UPDATING REJECT after the '
                                   r"HLR's UpdateLocation error 23: cause #23 [(]GSM authentication unacceptable[)], "
                                   r"expected a cause a network's reject may carry [(]#17 network failure, for "
                                   r"instance[)], not the HLR's #23, which no network's reject carries [(]the "
                                   r"mobile's own, 24[.]008 Annex G[.]3[)]$"}),
    Scenario('check_imei_nack_cause', 'TC_lu_imsi_auth_tmsi_check_imei_nack', None,
             "LU REJECT #17 for the HLR's CHECK IMEI NACK",
             {'TC_lu_imsi_auth_tmsi_check_imei_nack': r'^\[lu-reject-cause-check-imei\] LOCATION '
                                                      r"UPDATING REJECT after the HLR's CHECK "
                                                      r'IMEI NACK: cause #17 [(]network '
                                                      r'failure[)], expected #6 illegal ME '
                                                      r'[(]23[.]018 Check_IMEI_VLR, 24[.]008 '
                                                      r'Annex G[.]1[)]$',
              'TC_lu_imsi_auth_tmsi_check_imei_early_nack': r'^\[lu-reject-cause-check-imei\] '
                                                            r'LOCATION UPDATING REJECT after the '
                                                            r"HLR's CHECK IMEI NACK: cause #17 "
                                                            r'[(]network failure[)], expected #6 '
                                                            r'illegal ME'}),
    Scenario('cipher_refusal_congestion', 'TC_auth_options_4', None,
             "CM SERVICE REJECT #22 where the MSC must cipher and has no key after the HLR's SendAuthInfo error",
             {'TC_auth_options_4': _NO_KEY % (22, 'congestion')}),
    Scenario('cipher_refusal_hlr_cause', 'TC_auth_options_4', None,
             "CM SERVICE REJECT with the HLR's cause #2 where authentication is optional and the MSC must cipher and "
             "has no key after the HLR's SendAuthInfo error",
             {'TC_auth_options_4': _NO_KEY % (2, 'IMSI unknown in HLR')}),
    Scenario('cmserv_reject_cause', 'TC_cmserv_imsi_unknown', None,
             'CM SERVICE REJECT #17 for a subscriber the VLR does not know',
             {'TC_cmserv_imsi_unknown': r'^\[cm-serv-reject-cause-unknown\] CM SERVICE REJECT for '
                                        r'a subscriber the VLR does not know: cause #17 '
                                        r'[(]network failure[)], expected #4 IMSI unknown in VLR '
                                        r'[(]24[.]008 4[.]5[.]1[.]1, Annex G[.]1[)]$',
              'TC_cmserv_tmsi_unknown': r'^\[cm-serv-reject-cause-unknown\] CM SERVICE REJECT for '
                                        r'a subscriber the VLR does not know: cause #17 '
                                        r'[(]network failure[)], expected #4 IMSI unknown in VLR'}),
    Scenario('sgsap_lu_reject_sgs_cause', 'TC_sgsap_lu_imsi_reject', None,
             "SGsAP-LOCATION-UPDATE-REJECT with the SGs cause IMSI unknown (3) for the HLR's error",
             {'TC_sgsap_lu_imsi_reject': r'^\[sgs-lu-reject-cause-hlr-error\] '
                                         r"SGsAP-LOCATION-UPDATE-REJECT after the HLR's "
                                         r'UpdateLocation error 2: cause #3 [(]illegal MS[)], '
                                         r'expected #2 IMSI unknown in HLR [(]the '
                                         r"HLR's cause relayed, 29[.]010 4, 24[.]008 Annex G, "
                                         r'29[.]118 9[.]4[.]17 codes it as 24[.]008 '
                                         r'10[.]5[.]3[.]6[)]$'}),
    Scenario('radio_cleared_cause_18', 'TC_mo_cc_bssmap_clear', None,
             'a call whose radio connection the BSC cleared released with #18 no user responding, a cause of '
             'the normal class, towards call control (and the mobile)',
             {'TC_mo_cc_bssmap_clear': r'^\[mncc-rel-ind-cause-radio-cleared\] MNCC REL indication of the '
                                       r'alerting call whose radio connection the RAN cleared: cause #18 no '
                                       r'user responding, expected one of the resource unavailable class, #34 '
                                       r"to #47 [(]the suite's convention on MNCC, no 3GPP interface: "
                                       r'24[.]008 10[.]5[.]4[.]11, Annex H[.]2[)]$',
              'TC_mo_call_clear_request': r'^\[mncc-rel-ind-cause-radio-cleared\] MNCC REL indication of '
                                          r'the active call whose radio connection the RAN cleared: cause '
                                          r'#18 no user responding, expected one of the resource '
                                          r"unavailable class, #34 to #47 [(]the suite's convention on "
                                          r'MNCC, no 3GPP interface: 24[.]008 10[.]5[.]4[.]11, Annex '
                                          r'H[.]2[)]$',
              'TC_mt_call_clear_request': r'^\[mncc-rel-ind-cause-radio-cleared\] MNCC REL indication of '
                                          r'the active call whose radio connection the RAN cleared: cause '
                                          r'#18 no user responding, expected one of the resource '
                                          r"unavailable class, #34 to #47 [(]the suite's convention on "
                                          r'MNCC, no 3GPP interface: 24[.]008 10[.]5[.]4[.]11, Annex '
                                          r'H[.]2[)]$'}),
    Scenario('clear_cause', 'TC_lu_imsi_noauth_tmsi', None,
             'CLEAR COMMAND with "equipment failure" at the end of a transaction',
             {'TC_lu_imsi_noauth_tmsi': r'^\[clear-cause\] CLEAR COMMAND at the end of the '
                                        r'transaction: cause 0x20 [(]equipment failure[)], '
                                        r'expected 0x09 call control [(]48[.]008 3[.]1[.]9[.]1, '
                                        r'3[.]2[.]1[.]21[)]$',
              'TC_lu_and_mo_call': r'^2 deviations: \[clear-cause\] x2 CLEAR COMMAND at the end '
                                   r'of the transaction: cause 0x20 [(]equipment failure[)], '
                                   r'expected 0x09 call control [(][^)]*[)]$'}),
    Scenario('ho_old_bss_cause', 'TC_ho_inter_bsc', None,
             'CLEAR COMMAND to the old BSS after handover with "radio interface message failure"',
             {'TC_ho_inter_bsc': r'^\[clear-cause-after-handover\] CLEAR COMMAND to the old BSS '
                                 r'after handover: cause 0x00 [(]radio interface message '
                                 r'failure[)], expected 0x0B handover successful [(]48[.]008 '
                                 r'3[.]1[.]5[.]3, 3[.]2[.]1[.]21[)]$',
              'TC_ho_inter_msc_out': r'^\[clear-cause-after-handover\] CLEAR COMMAND to the old '
                                     r'BSS after handover: cause 0x00 [(]radio interface message '
                                     r'failure[)], expected 0x0B handover successful'}),
    Scenario('clear_csfb_indication', 'TC_lu_imsi_noauth_tmsi', None,
             'CLEAR COMMAND with a CSFB Indication on a connection that CS fallback did not bring',
             {'TC_lu_imsi_noauth_tmsi': r'^\[clear-csfb-indication\] CLEAR COMMAND: CSFB '
                                        r'Indication present, expected absent on a connection '
                                        r'that CS fallback did not bring [(]48[.]008 '
                                        r'3[.]2[.]1[.]21[)]$'}),
    Scenario('proc_ss_paging_fail_cause', 'TC_proc_ss_paging_fail', None,
             'PROC-SS-ERR "IMSI unknown" for a session whose paging nobody answered',
             {'TC_proc_ss_paging_fail': r'^\[gsup-ss-error-cause-paging-failed\] GSUP PROC-SS-ERR '
                                        r'after the unanswered paging: cause #2 [(]IMSI unknown '
                                        r'in HLR[)], expected #17 network failure or #10 '
                                        r'implicitly detached [(]no GSUP number fixed, 29[.]002 '
                                        r'absentSubscriber[)]$'}),
    Scenario('iu_release_utran_cause', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'IU RELEASE COMMAND with "release due to UTRAN generated reason" for a normal end',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[iu-release-cause\] IU RELEASE COMMAND at the end '
                                           r'of the transaction: cause 15 [(]radioNetwork: '
                                           r'release-due-to-utran-generated-reason[)], expected '
                                           r'83 nAS: normal-release [(]25[.]413 8[.]5[.]2[)]$'}),
    Scenario('iu_release_cause_criticality', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'IU RELEASE COMMAND whose Cause has criticality reject, not ignore',
             {'TC_iu_lu_imsi_auth3g_tmsi': r'^\[ranap-criticality\] RANAP iu_ReleaseCommand: '
                                           r'criticality of IE 4 reject [(]expected ignore[)] '
                                           r'[(]25[.]413 9[.]1, 9[.]3[.]2, 9[.]3[.]3[)]$'}),
    Scenario('gsup_ul_ps_domain', 'TC_lu_imsi_noauth_tmsi', None,
             'GSUP UpdateLocation request of the CS subscriber with CN Domain PS',
             {'TC_lu_imsi_noauth_tmsi': r'^\[gsup-cn-domain\] GSUP UPDATE_LOCATION_REQUEST: CN '
                                        r"Domain PS, expected CS, the domain of the MSC's "
                                        r'subscriber$'}),
    Scenario('gsup_sai_ps_domain', 'TC_lu_auth_sai_err', None,
             'GSUP SendAuthInfo request of the CS subscriber with CN Domain PS',
             {'TC_lu_auth_sai_err': r'^\[gsup-cn-domain\] GSUP SEND_AUTH_INFO_REQUEST: CN Domain '
                                    r"PS, expected CS, the domain of the MSC's subscriber$"}),
    Scenario('gsup_isd_res_length_past_end', 'TC_lu_imsi_noauth_tmsi', None,
             'GSUP InsertSubscriberData result whose Message Class claims 4 octets where 1 follows',
             {'TC_lu_imsi_noauth_tmsi': r'^\[element-coding\] GSUP INSERT DATA RESULT: Message '
                                        r"Class [(]IEI 0x0A[)]: length 4 runs past the message's "
                                        r"end [(]1 octets follow[)] [(]the HLR protocol's message "
                                        r'definitions: every element TLV[)]$'}),
    Scenario('gsup_isd_res_not_in_type', 'TC_lu_imsi_noauth_tmsi', None,
             'GSUP InsertSubscriberData result with a Cause, which the message type does not have',
             {'TC_lu_imsi_noauth_tmsi': r'^\[element-coding\] GSUP INSERT DATA RESULT: the '
                                        r'element of IEI 0x02 at octet [0-9]+, which the message '
                                        r"type does not have [(]the HLR protocol's message "
                                        r'definitions: every element TLV[)]$'}),
]
