"""The STP in front of the MSC (stp.py): faults after the MSC's ASP was shut
down, one the test case sees and answers by bringing the ASP back up before
it fails, one that ends the test case before it can (the next test case's
f_init brings the ASP back)."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('stp_refuses_end_after_shutdown', 'TC_stat_bsc_sctp_disconnected', None,
             'the STP shuts the MSC\'s ASP down and refuses the "end" after it',
             "VTY refused 'end': % Failed to commit the ASP configuration"),
    Scenario('stp_drops_vty_after_shutdown', 'TC_stat_bsc_sctp_disconnected', None,
             'the STP shuts the MSC\'s ASP down and closes its VTY at the "end" after it',
             "VTY connection lost while waiting for the answer to 'end'"),
]
