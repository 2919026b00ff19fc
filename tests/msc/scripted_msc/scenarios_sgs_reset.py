"""The VLR reset procedure on SGs (sgs.py): the VLR's RESET-INDICATION that
the MME leaves unanswered, repeated at Ts11."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('sgsap_vlr_reset_no_repeat', 'TC_sgsap_vlr_reset_retransmission', 11846,
             'the VLR sends its RESET-INDICATION once and never repeats it unacknowledged',
             'no second SGsAP-RESET-INDICATION within [0-9.]+ s after the unanswered first'),
]
