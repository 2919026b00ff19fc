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
             'RAB ASSIGNMENT REQUEST: RAB Parameters none, expected those of the RAB to set up'),
    Scenario('rab_background_class', 'TC_iu_lu_and_mt_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with traffic class background',
             'RAB ASSIGNMENT REQUEST: RAB Parameters traffic class background, expected conversational'),
    Scenario('rab_source_unknown', 'TC_iu_lu_and_mo_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with source statistics descriptor unknown',
             'RAB ASSIGNMENT REQUEST: RAB Parameters source statistics descriptor unknown, expected speech'),
    Scenario('rab_up_transparent', 'TC_iu_lu_and_mt_call', None,
             'RAB ASSIGNMENT REQUEST of a speech call with the Iu user plane in transparent mode',
             'RAB ASSIGNMENT REQUEST: User Plane Mode transparent mode, expected support mode for predefined SDU sizes'),
    # The call's speech after the RAB assignment (26.103 5): AMR towards call control and the RNC
    Scenario('rab_call_codec_gsm_fr', 'TC_iu_lu_and_mo_call', None,
             'the Iu call reported to call control and named on the RNC side as GSM full rate, not AMR',
             'MNCC RTP CREATE answer: frame type 768, expected 771 GSM_TCH_FRAME_AMR, the Iu call.s speech'),
]
