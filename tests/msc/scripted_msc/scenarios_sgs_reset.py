"""The VLR reset procedure on SGs (sgs.py): the VLR's RESET-INDICATION that
the MME leaves unanswered, repeated at Ts11 as many times as Ns11 says: the
test case sets Ns11 one above the MSC's configured value (counter ns11).  Ts11
runs early or late under a fault of its own (timer_faults.py), at the 2 s that
the runs of tests/msc/sgs_reset set it to."""
from scenarios import Scenario
import timer_faults

SCENARIOS = [
    Scenario('sgsap_vlr_reset_no_repeat', 'TC_sgsap_vlr_reset_retransmission', 11846,
             'the VLR sends its RESET-INDICATION once and never repeats it unacknowledged',
             {'TC_sgsap_vlr_reset_retransmission': r'^no second SGsAP-RESET-INDICATION within 8 s '
                                                   r'after the unanswered first [(]29[.]118 VLR '
                                                   r'reset procedure: Ts11 expiry repeats it[;] '
                                                   r'Ts11 2 s as MSC_Settings[.]mp_sgs_ts11 '
                                                   r'says[)]$'}),
    Scenario('sgsap_vlr_reset_extra_repeat', 'TC_sgsap_vlr_reset_ns11', None,
             'the unanswered RESET-INDICATION repeated once more than Ns11 says',
             {'TC_sgsap_vlr_reset_ns11': r'^\[sgs-reset-indication-repetitions\] '
                                         r'SGsAP-RESET-INDICATION left unanswered: repeated 4 '
                                         r'times at Ts11, expected Ns11 3 times [(]4 in all[)] '
                                         r'and then no more [(]29[.]118 5[.]7[.]1[;] Ns11 as the '
                                         r'test case set it, counter ns11 3 in node sgs[)]$'}),
    Scenario('sgs_ns11_ignored', 'TC_sgsap_vlr_reset_ns11', None,
             '"counter ns11 N" of node sgs accepted and ignored: the VLR repeats as often as before',
             {'TC_sgsap_vlr_reset_ns11': r'^\[sgs-reset-indication-repetitions\] '
                                         r'SGsAP-RESET-INDICATION left unanswered: repeated 2 '
                                         r'times at Ts11, expected Ns11 3 times [(]4 in all[)] '
                                         r'and then no more [(]29[.]118 5[.]7[.]1[;] Ns11 as the '
                                         r'test case set it, counter ns11 3 in node sgs[)]$'}),
]
for _when, _factor in (('early', timer_faults.EARLY), ('late', timer_faults.LATE)):
    SCENARIOS.append(Scenario(
        'ts11_' + _when, 'TC_sgsap_vlr_reset_retransmission', None,
        'Ts11 runs %s (%g s instead of the 2 s the run sets): the unanswered RESET-INDICATION repeated then'
        % (_when, 2.0 * _factor),
        {'TC_sgsap_vlr_reset_retransmission': '^' + timer_faults.reason(
            _when, 'Ts11', 'SGsAP-RESET-INDICATION repeated', 'the first SGsAP-RESET-INDICATION', 2.0, 'mp_sgs_ts11',
            '29.118 5.7.1') + '$'}))
