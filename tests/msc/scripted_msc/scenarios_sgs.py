"""The SGs scenarios (sgs.py): the MSC as the VLR behind an MME."""
from scenarios import Scenario

SCENARIOS = [
    # The MME's reset names no subscriber: the fault applies to every one.
    Scenario('sgsap_reset', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged without the VLR name",
             'SGsAP: RESET-INDICATION from the MME answered by .*expected RESET-ACK with VLR-Name'),
    Scenario('sgs_reset_ack_vlr_name', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged with another VLR's name",
             r"^\[sgs-vlr-name\] SGsAP-RESET-ACK of the VLR: VLR Name vlr[.]other[.]net, expected the VLR's name "
             r'vlr[.]example[.]net \(29[.]118 8[.]15, 9[.]4[.]22\)$'),
    Scenario('sgs_reset_ack_mme_name', 'TC_sgsap_reset', None,
             "the MME's RESET-INDICATION is acknowledged with the MME's name beside the VLR's",
             r"^\[sgs-vlr-name\] SGsAP-RESET-ACK of the VLR: MME Name .*, expected none: the VLR's names the VLR "
             r'alone \(29[.]118 8[.]15\)$'),
    Scenario('sgs_paging_ss_code', 'TC_sgsap_paging_rej', None,
             'the SGsAP-PAGING-REQUEST of a CS call carries an SS Code',
             r'^\[sgs-paging-service-elements\] SGsAP-PAGING-REQUEST for a CS call or a short message with an SS '
             r'Code, expected none'),
    Scenario('sgs_paging_lai', 'TC_sgsap_paging_rej', None,
             'the SGsAP-PAGING-REQUEST names another location area than that of the SGs location update',
             r"^\[sgs-paging-lai\] SGsAP-PAGING-REQUEST: LAI MCC 901 MNC 70 LAC 0927, expected MCC 901 MNC 70 LAC "
             r"0926, the location area of the subscriber's SGs location update, which the VLR holds \(29[.]118 8[.]14\)$"),
    Scenario('sgsap_lu', 'TC_sgsap_lu', 11811,
             'LOCATION-UPDATE-REJECT although the HLR accepted the update',
             'Received LU-REJECT instead of ACCEPT'),
    # The handler takes only a CLEAR COMMAND with the mark: it waits on.
    Scenario('sgsap_lu_and_mt_call', 'TC_sgsap_lu_and_mt_call', 11827,
             'the CLEAR COMMAND that ends the CS fallback call lacks the CSFB Indication',
             'no CLEAR COMMAND with CSFB Indication within .* s after the call.s release, got instead: CLEAR COMMAND'),
    Scenario('sgs_lu_accept_sgs_cause', 'TC_sgsap_lu', None,
             'SGsAP-LOCATION-UPDATE-ACCEPT with an SGs cause after its elements, which the message does not have',
             r'^\[element-coding\] SGsAP-LOCATION-UPDATE-ACCEPT: the element of IEI 0x08 at octet [0-9]+, '
             r'which the message type does not have \(29\.118 8, 9\.1\)$'),
    # Whoever the SMS paging is for: the test case's run has its subscriber alone.
    Scenario('sgs_sms_paging_abort', 'TC_sgsap_mt_sms_and_nothing', None,
             'the unanswered paging for a short message is given up with SGsAP-SERVICE-ABORT-REQUEST, '
             'which aborts a CS fallback call',
             '^unexpected SGsAP message received: SERVICE ABORT REQUEST$'),
]
