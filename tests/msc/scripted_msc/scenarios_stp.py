"""The STP in front of the MSC (stp.py): faults after the MSC's ASP was shut
down, one the test case sees and answers by bringing the ASP back up before
it fails, one that ends the test case before it can (the next test case's
f_init brings the ASP back); and an ASP shut down from the start that its
"no shutdown" does not bring back, so that the RESET after f_init's
"no shutdown" goes unanswered.  And the MSC's own RESET of the BSC that the
ASP's return makes reachable again, whose RESET ACKNOWLEDGE the MSC ignores:
the BSC never becomes ready; the StatsD gauges of the RAN peers, the BSC
left out of the total, or counted ready while the ASP is down; and the BSC's or RNC's RESET that crosses that
RESET of the MSC's own, left unanswered until the MSC's own is acknowledged, or
its acknowledgement of the MSC's RESET taken for a RESET and answered."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('stp_refuses_end_after_shutdown', 'TC_stat_bsc_sctp_disconnected', None,
             'the STP shuts the MSC\'s ASP down and refuses the "end" after it',
             {'TC_stat_bsc_sctp_disconnected': r"^VTY refused 'end': % Failed to commit the ASP "
                                               r'configuration$'}),
    Scenario('stp_drops_vty_after_shutdown', 'TC_stat_bsc_sctp_disconnected', None,
             'the STP shuts the MSC\'s ASP down and closes its VTY at the "end" after it',
             {'TC_stat_bsc_sctp_disconnected': r'^VTY connection lost while waiting for the '
                                               r"answer to 'end'"}),
    Scenario('stp_msc_asp_stays_down', 'TC_lu_imsi_noauth_tmsi', None,
             'the STP starts with the MSC\'s ASP shut down and takes its "no shutdown" without '
             'bringing it back up',
             {'TC_lu_imsi_noauth_tmsi': r'^no RESET ACKNOWLEDGE [(]BSSMAP[)] from the MSC at '
                                        r'point code 187 within 10 s: check the point codes, and '
                                        r'that the STP [(]or the MSC[)] routes 193 to this IPA '
                                        r'link [(]f_init found ASP msc0-0 shut down at the STP '
                                        r"and sent it 'no shutdown' just before: check that it "
                                        r'came back up[)]$'}),
    # The gauge of the ready peers left at its count while the MSC's ASP is out of service.
    Scenario('stat_peers_active_while_asp_down', 'TC_stat_bsc_sctp_disconnected', None,
             "the MSC counts its BSCs in ran_peers.active while its ASP is shut down at the STP",
             {'TC_stat_bsc_sctp_disconnected': r"^StatsD expectation not met with the MSC's ASP shut down in "
                                               r'the STP: '}),
    # The gauge of the RAN peers the MSC knows, 0 although a BSC is connected.
    Scenario('stat_peers_total_uncounted', 'TC_stat_bsc_sctp_disconnected', None,
             "the MSC reports ran_peers.total 0 with its BSC connected",
             {'TC_stat_bsc_sctp_disconnected': r"^StatsD expectation not met with the MSC's ASP in service at "
                                               r'the STP, before its outage: '}),
    Scenario('msc_reset_ack_ignored', 'TC_reset_by_msc', None,
             "the MSC ignores the RESET ACKNOWLEDGE of its own RESET: the BSC stays not ready",
             {'TC_reset_by_msc': r'^StatsD: BSC 0 not counted in ran_peers[.]active after it '
                                 r"acknowledged the MSC's own RESET: the MSC took no RESET "
                                 r'ACKNOWLEDGE, the BSC is not ready [(]48[.]008 '
                                 r'3[.]1[.]4[.]1[.]1[)]$'}),
    Scenario('reset_collision_unanswered', 'TC_reset_collision', None,
             "the BSC's RESET that crosses the MSC's own left unanswered until the MSC's is acknowledged",
             {'TC_reset_collision': r'^BSC 0: no RESET ACKNOWLEDGE [(]BSSMAP[)] within 5 s of our RESET, which '
                                    r"crossed the MSC's own: the MSC must acknowledge the peer's RESET that "
                                    r'crosses its own [(]48[.]008 3[.]1[.]4[.]1[.]3[)]$'}),
    # The acknowledgement of the MSC's own RESET in the collision taken for a RESET and answered.
    Scenario('reset_ack_taken_for_reset', 'TC_reset_collision', None,
             "the BSC's RESET ACKNOWLEDGE of the MSC's own RESET taken for a RESET and acknowledged",
             {'TC_reset_collision': r'^BSC 0: the MSC answered our RESET ACKNOWLEDGE of its own RESET with a RESET '
                                    r'ACKNOWLEDGE [(]BSSMAP[)], taking it for a RESET: the acknowledgement ends '
                                    r"the MSC's reset procedure, nothing answers it [(]48[.]008 3[.]1[.]4[.]1[.]1[)]$"}),
    Scenario('iu_reset_ack_taken_for_reset', 'TC_iu_reset_collision', None,
             "the RNC's RESET ACKNOWLEDGE of the MSC's own RESET taken for a RESET and acknowledged",
             {'TC_iu_reset_collision': r'^the RNC: the MSC answered our RESET ACKNOWLEDGE of its own RESET with a '
                                       r'RESET ACKNOWLEDGE [(]RANAP[)], taking it for a RESET: the acknowledgement '
                                       r"ends the MSC's reset procedure, nothing answers it [(]25[.]413 "
                                       r'8[.]26[.]2[.]1[)]$'}),
    Scenario('iu_reset_collision_unanswered', 'TC_iu_reset_collision', None,
             "the RNC's RESET that crosses the MSC's own left unanswered until the MSC's is acknowledged",
             {'TC_iu_reset_collision': r'^the RNC: no RESET ACKNOWLEDGE [(]RANAP[)] within 5 s of our RESET, which '
                                       r"crossed the MSC's own: the MSC must acknowledge the peer's RESET that "
                                       r'crosses its own [(]25[.]413 8[.]26[.]3[.]3[)]$'}),
]
