"""The SGs scenarios (sgs.py): the MSC as the VLR behind an MME."""
from scenarios import Scenario

SCENARIOS = [
    # The MME's reset names no subscriber: the fault applies to every one.
    Scenario('sgsap_reset', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged without the VLR name",
             'SGsAP: RESET-INDICATION from the MME answered by .*expected RESET-ACK with VLR-Name'),
    Scenario('sgsap_lu', 'TC_sgsap_lu', 11811,
             'LOCATION-UPDATE-REJECT although the HLR accepted the update',
             'Received LU-REJECT instead of ACCEPT'),
    # The handler takes only a CLEAR COMMAND with the mark: it waits on.
    Scenario('sgsap_lu_and_mt_call', 'TC_sgsap_lu_and_mt_call', 11827,
             'the CLEAR COMMAND that ends the CS fallback call lacks the CSFB Indication',
             'Tguard timeout'),
]
