"""The Iu-CS scenarios (MSC_Tests_Iu), their subscribers and faulty variants."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('iu_lu_imsi_reject', 'TC_iu_lu_imsi_reject', 1003,
             'LOCATION UPDATING ACCEPT over Iu although the HLR refused the update',
             {'TC_iu_lu_imsi_reject': r'^Expecting LU REJ, but got ACCEPT$'}),
    Scenario('iu_lu_release_request', 'TC_iu_lu_release_request', 1010,
             'a second Iu Release Command after the RNC completed the release',
             {'TC_iu_lu_release_request': r'^Got a second Iu Release Command, only one expected$'}),
    Scenario('iu_lu_and_mo_sms', 'TC_iu_lu_and_mo_sms', 1042,
             'RP-ERROR over Iu for a mobile-originated SMS that the MSC took',
             {'TC_iu_lu_and_mo_sms': r'^Unexpected SMS related PDU from MSC: waiting for CP-ACK '
                                     r'or CP-DATA on RNC [0-9]+ in f_sms_expect [(]since '
                                     r'[0-9:.]+[)], got CP-DATA [(]RP-ERROR[)] cause #38$'}),
    Scenario('iu_lu_foreign_plmn', 'TC_iu_lu_with_invalid_mcc_mnc', 1054,
             'LOCATION UPDATING ACCEPT over Iu in a cell of a foreign PLMN',
             {'TC_iu_lu_with_invalid_mcc_mnc': r'^LOCATION UPDATING ACCEPT in a cell of the '
                                               r'foreign PLMN 333-22$'}),
    # One of sixteen subscribers at once: the others go on sending while the test case is
    # torn down after the first fault, which must stay the verdict.
    Scenario('iu_multi_lu_reject_one', 'TC_iu_multi_lu_and_mo_ussd', 1105,
             'the location update of the sixth of sixteen subscribers rejected',
             {'TC_iu_multi_lu_and_mo_ussd': r'^Expected LU ACK, but received LU REJ'}),
    # The MSC's own RESET of the RNC (25.413 8.26.2.1, 9.2.1.5), as a real MSC sends it when the
    # RNC's route comes up (its run: --reset-peers-at-link-start, after a test case whose link
    # went): the main component judges it, the test case without a handler too.
    Scenario('iu_reset_ps_domain', 'TC_reset_two_1iu', None,
             "the MSC's own RESET of the RNC naming the PS domain",
             {'TC_reset_two_1iu': r'^\[ranap-reset-domain\] RANAP RESET of the MSC: CN Domain Indicator ps domain, '
                                  r'expected cs domain, the domain the MSC resets [(]25[.]413 8[.]26[.]2[.]1[)]$'}),
    # The MSC's VTY refuses f_init's "encryption uea 0" for its value, as a release whose command
    # takes two algorithms at least, and goes on offering UEA1 and UEA2: an Iu test case ends at
    # its set-up, named, rather than taking the ciphering as from a release without the command.
    Scenario('iu_uea_single_refused', 'TC_iu_lu_imsi_auth3g_tmsi', None,
             '"encryption uea" refused for a list of one algorithm, "encryption uea 0" among them',
             {'TC_iu_lu_imsi_auth3g_tmsi': r"^VTY refused 'encryption uea 0': % Invalid UEA algorithm list: 0: "
                                           r'UTRAN ciphering not switched off for the integrity-only SECURITY '
                                           r'MODE COMMAND the Iu handlers judge [(]MSC_Settings[.]mp_msc_uea_vty '
                                           r"names the MSC's command: its nodes, on and off forms[)]$"}),
]
