"""Scenarios of the row tables as the main component walks them (msc/MSC_Rows): each fault
ends one row the way a real MSC can, left unanswered, answered by a clear, or with the MSC gone
after it; the table's other rows must run and pass, and the verdict name the row.  Each plays
one row's subscriber (its table's first index and the row's number)."""
from scenarios import Scenario

SCENARIOS = [
    # DTAP (msc.py): the row dtap-lu-mi-64 of TC_dtap_limits (53090 + 1) gets no answer at all, its
    # connection kept: the row ends on its own wait, the eight others pass.
    Scenario('dtap_limit_unanswered', 'TC_dtap_limits', 53091,
             "the LOCATION UPDATING REQUEST of one row, with a mobile identity longer than an IMSI, gets no "
             "answer and its connection is kept",
             {'TC_dtap_limits': r'^1 of 9 rows failed: dtap-lu-mi-64 [|] DTAP row dtap-lu-mi-64 [(]LOCATION '
                                r'UPDATING REQUEST, mobile identity [(]IMSI[)] of 64 octets, at most 8: 24[.]008 '
                                r'10[.]5[.]1[.]4, 23[.]003 2[.]2[)]: no answer within 10 s, expected LOCATION '
                                r'UPDATING REJECT with cause #96 Invalid mandatory information [(]24[.]008 8[.]5[)], '
                                r'or the connection released without a reject [(]24[.]008 8[.]1[)]$'}),
    # SS (ussd.py): the paging response of the row gsup-ss-info-247 of TC_gsup_ss_limits (53080 + 2)
    # is cleared at once, the REGISTER never sent: that row fails on the clear, the two others pass.
    Scenario('gsup_ss_limit_cleared', 'TC_gsup_ss_limits', 53082,
             "the connection that answers the paging for a network-initiated SS session is cleared before "
             "the REGISTER",
             {'TC_gsup_ss_limits': r'^1 of 3 rows failed: gsup-ss-info-247 [|] GSUP row gsup-ss-info-247 '
                                   r'[(]ProcessSS request, SS info of 247 octets, at most 247: 24[.]080 2[.]4[.]1. '
                                   r'24[.]008 10[.]5[.]4[.]15[)]: .*CLEAR COMMAND.*$'}),
    # The MSC (msc.py gone_after): once the connection of the row gsup-mt-sm-rp-ui-232 of
    # TC_gsup_sms_limits (53060 + 3) is released, the MSC is gone, every socket closed.  The
    # verdict names the crash after (or, as the emulations find the links lost first, during) that
    # row and the six rows not run; TC_gsup_ss_limits, the run's next test case, says at its start
    # that the MSC is gone.
    Scenario('msc_gone_after_row', 'TC_gsup_sms_limits', 53063,
             "the MSC is gone (a crash: every socket closed) once the connection of one row is released",
             {'TC_gsup_sms_limits': r'^the MSC went (after|during) row gsup-mt-sm-rp-ui-232, a crash: its VTY '
                                    r'connection (was closed|is gone) .*; 6 rows not run: gsup-mt-sm-rp-da-10, '
                                    r'gsup-mt-sm-rp-da-254, gsup-mt-sm-rp-da-9, gsup-mt-sm-rp-oa-12, '
                                    r'gsup-mt-sm-rp-oa-254, gsup-mt-sm-rp-oa-11( [|] .*)?$',
              'TC_gsup_ss_limits': r'^the MSC is gone since TC_gsup_sms_limits, (after|during) row '
                                   r'gsup-mt-sm-rp-ui-232 [(]its VTY connection .*[)]: not run$'}),
]
