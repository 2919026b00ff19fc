"""Faults of the speech RAB that a call's RAB ASSIGNMENT REQUEST sets up
(iu.py): each breaks one thing that 3GPP fixes for a CS speech RAB and names
the reason the suite's check of it must give.  None has a subscriber of its
own: each applies to every RAB the MSC sets up, in a run of its test case
alone (tests/msc/rab/CMakeLists.txt)."""
from scenarios import Scenario

SCENARIOS = [
    # RAB ASSIGNMENT REQUEST (25.413 8.2, 9.1.3, 9.2.1.3, 9.2.1.18)
    Scenario('rab_no_parameters', 'TC_iu_lu_and_mo_call', None,
             'RAB ASSIGNMENT REQUEST setting up the speech RAB without RAB parameters',
             {'TC_iu_lu_and_mo_call': r'^\[rab-parameters\] RAB ASSIGNMENT REQUEST: RAB '
                                      r'Parameters none, expected those of the RAB to set up '
                                      r'[(]25[.]413 9[.]1[.]3, 9[.]2[.]1[.]3[)]$'}),
    Scenario('rab_background_class', 'TC_iu_lu_and_mt_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with traffic class background',
             {'TC_iu_lu_and_mt_call': r'^\[rab-parameters\] RAB ASSIGNMENT REQUEST: RAB '
                                      r'Parameters traffic class background, expected '
                                      r'conversational for speech [(]25[.]413 9[.]2[.]1[.]3, '
                                      r'23[.]107 6[.]3[.]1[)]$'}),
    Scenario('rab_source_unknown', 'TC_iu_lu_and_mo_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with source statistics descriptor unknown',
             {'TC_iu_lu_and_mo_call': r'^\[rab-parameters\] RAB ASSIGNMENT REQUEST: RAB '
                                      r'Parameters source statistics descriptor unknown, expected '
                                      r'speech for a speech call [(]25[.]413 9[.]2[.]1[.]3[)]$'}),
    Scenario('rab_up_transparent', 'TC_iu_lu_and_mt_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with the Iu user plane in transparent mode',
             {'TC_iu_lu_and_mt_call': r'^\[rab-parameters\] RAB ASSIGNMENT REQUEST: User Plane '
                                      r'Mode transparent mode, expected support mode for '
                                      r'predefined SDU sizes for speech [(]25[.]413 '
                                      r'9[.]2[.]1[.]18, 25[.]415[)]$'}),
    Scenario('rab_residual_ber_out_of_class', 'TC_iu_lu_and_mt_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with a residual bit error ratio of 1E-7, which 23.107 gives '
             'no conversational RAB',
             {'TC_iu_lu_and_mt_call': r'^\[rab-parameters\] RAB ASSIGNMENT REQUEST: RAB '
                                      r'Parameters subflow 0 residual bit error ratio 1E-7, expected one of '
                                      r"the conversational class's 5E-2, 1E-2, 5E-3, 1E-3, 1E-4, 1E-5, 1E-6 "
                                      r'[(]23[.]107 6[.]5[.]1[)]$'}),
    # The call's speech after the RAB assignment (26.103 5): AMR towards call control and the RNC
    Scenario('rab_call_codec_gsm_fr', 'TC_iu_lu_and_mo_call', None,
             'the Iu call reported to call control and named on the RNC side as GSM full rate, not AMR',
             {'TC_iu_lu_and_mo_call': r'^[0-9]+ deviations: \[iu-speech-codec\] (x[0-9]+ )?CRCX of the connection '
                                      r'facing the RNC: local connection option a:GSM, expected a:AMR, or '
                                      r"a:VND[.]3GPP[.]IUFP carrying it, the Iu call's speech [(]26[.]103 5, "
                                      r'26[.]102. RFC 3435 3[.]2[.]2[.]2[)]. .*\[iu-speech-codec\] MNCC RTP CREATE '
                                      r'answer: frame type 768, expected 771 GSM_TCH_FRAME_AMR'}),
]
