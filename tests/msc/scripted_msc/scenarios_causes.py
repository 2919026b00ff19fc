"""Faults of the reject and release causes: each plays a cause a real MSC
sent where 3GPP fixes another (its connection set-up guard's #22 for a
silent HLR, the SGs cause "IMSI unknown" in the SGs reject, the old BSS
released with "radio interface message failure" after a handover, Iu
releases with "release due to UTRAN generated reason") or a wrong cause of
the same family.  None names a subscriber: each applies to every one in the
run that switches it on (tests/msc/causes)."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('hlr_silent_congestion', 'TC_lu_imsi_timeout_gsup', None,
             'LU REJECT #22 congestion when the HLR does not answer, as from a connection guard',
             '^\\[lu-reject-cause-hlr-timeout\\] LOCATION UPDATING REJECT after no answer of the HLR to '
             r'UpdateLocation: cause #22 \(congestion\), expected #17 network failure \(29[.]010 4'),
    Scenario('hlr_cause_not_relayed', 'TC_lu_hlr_error_causes', None,
             "LU REJECT #17 whatever cause the HLR's error gave",
             "^\\[lu-reject-cause-hlr-error\\] LOCATION UPDATING REJECT after the HLR's UpdateLocation error "
             r"2: cause #17 \(network failure\), expected #2 IMSI unknown in HLR \(the HLR's cause relayed"),
    Scenario('check_imei_nack_cause', 'TC_lu_imsi_auth_tmsi_check_imei_nack', None,
             "LU REJECT #17 for the HLR's CHECK IMEI NACK",
             "^\\[lu-reject-cause-check-imei\\] LOCATION UPDATING REJECT after the HLR's CHECK IMEI NACK: cause #17 "
             r"\(network failure\), expected #6 illegal ME \(23[.]018 Check_IMEI_VLR"),
    Scenario('cmserv_reject_cause', 'TC_cmserv_imsi_unknown', None,
             'CM SERVICE REJECT #17 for a subscriber the VLR does not know',
             '^\\[cm-serv-reject-cause-unknown\\] CM SERVICE REJECT for a subscriber the VLR does not know: cause #17 '
             r'\(network failure\), expected #4 IMSI unknown in VLR \(24[.]008 4[.]5[.]1[.]1'),
    Scenario('sgsap_lu_reject_sgs_cause', 'TC_sgsap_lu_imsi_reject', None,
             "SGsAP-LOCATION-UPDATE-REJECT with the SGs cause IMSI unknown (3) for the HLR's error",
             "^\\[sgs-lu-reject-cause-hlr-error\\] SGsAP-LOCATION-UPDATE-REJECT after the HLR's "
             r"UpdateLocation error 23: cause #3 \(illegal MS\), expected #23 GSM authentication unacceptable"),
    Scenario('clear_cause', 'TC_lu_imsi_noauth_tmsi', None,
             'CLEAR COMMAND with "equipment failure" at the end of a transaction',
             '^\\[clear-cause\\] CLEAR COMMAND at the end of the transaction: cause 0x20 [(]equipment failure[)], '
             r'expected 0x09 call control \(48[.]008 3[.]1[.]9[.]1'),
    Scenario('ho_old_bss_cause', 'TC_ho_inter_bsc', None,
             'CLEAR COMMAND to the old BSS after handover with "radio interface message failure"',
             '^\\[clear-cause-after-handover\\] CLEAR COMMAND to the old BSS after handover: cause 0x00 '
             r'[(]radio interface message failure[)], expected 0x0B handover successful \(48[.]008 3[.]1[.]5[.]3'),
    Scenario('clear_csfb_indication', 'TC_lu_imsi_noauth_tmsi', None,
             'CLEAR COMMAND with a CSFB Indication on a connection that CS fallback did not bring',
             '^\\[clear-csfb-indication\\] CLEAR COMMAND: CSFB Indication present, expected absent'),
    Scenario('proc_ss_paging_fail_cause', 'TC_proc_ss_paging_fail', None,
             'PROC-SS-ERR "IMSI unknown" for a session whose paging nobody answered',
             '^\\[gsup-ss-error-cause-paging-failed\\] GSUP PROC-SS-ERR after the unanswered paging: cause #2 '),
    Scenario('iu_release_utran_cause', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'IU RELEASE COMMAND with "release due to UTRAN generated reason" for a normal end',
             '^\\[iu-release-cause\\] IU RELEASE COMMAND at the end of the transaction: cause 15 [(]radioNetwork: '
             r'release-due-to-utran-generated-reason[)], expected 83 nAS: normal-release \(25[.]413 8[.]5[.]2\)$'),
    Scenario('iu_release_cause_criticality', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             'IU RELEASE COMMAND whose Cause has criticality reject, not ignore',
             r'^\[ranap-criticality\] RANAP iu_ReleaseCommand: criticality of IE 4 reject \(expected ignore\) '
             r'\(25[.]413 9[.]1, 9[.]3[.]2, 9[.]3[.]3\)$'),
    Scenario('gsup_ul_ps_domain', 'TC_lu_imsi_noauth_tmsi', None,
             'GSUP UpdateLocation request of the CS subscriber with CN Domain PS',
             r'^\[gsup-cn-domain\] GSUP UPDATE_LOCATION_REQUEST: CN Domain PS, expected CS, the domain of the '
             r"MSC's subscriber$"),
    Scenario('gsup_sai_ps_domain', 'TC_lu_auth_sai_err', None,
             'GSUP SendAuthInfo request of the CS subscriber with CN Domain PS',
             r'^\[gsup-cn-domain\] GSUP SEND_AUTH_INFO_REQUEST: CN Domain PS, expected CS, the domain of the '
             r"MSC's subscriber$"),
    Scenario('gsup_isd_res_length_past_end', 'TC_lu_imsi_noauth_tmsi', None,
             'GSUP InsertSubscriberData result whose Message Class claims 4 octets where 1 follows',
             r"^\[element-coding\] GSUP INSERT DATA RESULT: Message Class \(IEI 0x0A\): length 4 runs past the "
             r"message's end \(1 octets follow\) \(the HLR protocol's message definitions: every element TLV\)$"),
    Scenario('gsup_isd_res_not_in_type', 'TC_lu_imsi_noauth_tmsi', None,
             'GSUP InsertSubscriberData result with a Cause, which the message type does not have',
             r'^\[element-coding\] GSUP INSERT DATA RESULT: the element of IEI 0x02 at octet [0-9]+, which the '
             r"message type does not have \(the HLR protocol's message definitions: every element TLV\)$"),
]
