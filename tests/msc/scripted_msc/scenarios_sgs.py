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
]
