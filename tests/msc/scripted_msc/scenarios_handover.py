"""Scenarios of a call that moves (handover.py, reestablish.py): an
inter-BSC handover over the two SCCPlite BSCs and back, whose faulty variant
leaves the MSC's preferred codec list out of the HANDOVER REQUEST, which the
target BSC must refuse to take; an inter-MSC handover out over the GSUP E
messages and back, whose faulty variant names the other MSC without the
terminating zero of its name; and the re-establishment of a call on a new
connection, whose faulty variant never clears the old one."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('ho_inter_bsc', 'TC_ho_inter_bsc', 53,
             'HANDOVER REQUEST without the codec list (MSC preferred)',
             '^HANDOVER REQUEST on BSC 1 differs from the expected one: codecList omitted'),
    Scenario('ho_inter_msc_out', 'TC_ho_inter_msc_out', 54,
             'E_PREPARE_HANDOVER_REQUEST with the destination name cut short of its zero',
             '^GSUP E PREPARE HANDOVER REQUEST differs from the expected one: ies.3.[.]val[.]destination_name'),
    # The older release's inter-MSC handover: its HANDOVER REQUEST, relayed in the AN-APDU,
    # has no codec list either.
    Scenario('ho_inter_msc_out_no_codec_list', 'TC_ho_inter_msc_out', None,
             'the HANDOVER REQUEST in E_PREPARE_HANDOVER_REQUEST without the codec list',
             '^HANDOVER REQUEST in the GSUP E PREPARE HANDOVER REQUEST differs from the expected one: '
             'codecList omitted, expected present'),
    Scenario('ho_back_clear_cause_call_control', 'TC_ho_inter_msc_out', None,
             "the CLEAR COMMAND for the other MSC's BSS, when the call comes back, with cause call control",
             r'^\[clear-cause-after-handover\] CLEAR COMMAND to the old BSS after handover in the GSUP E FORWARD '
             r'ACCESS SIGNALLING REQUEST: cause 0x09 \(call control\), expected 0x0B handover successful'),
    # The HANDOVER SUCCEEDED that belongs to the old BSS (BSC 0) relayed to the other MSC
    # as well, whose BSS is the new one.
    Scenario('ho_succeeded_to_new_side', 'TC_ho_inter_msc_out', None,
             "HANDOVER SUCCEEDED relayed to the other MSC at its HANDOVER DETECT, besides the old BSS's",
             r'^\[handover-succeeded-new-side\] HANDOVER SUCCEEDED to the new side of the handover '
             r'\(the other MSC, whose BSS the mobile went to\)'),
    # The hand-back's HANDOVER SUCCEEDED for the other MSC's BSS with an element of a voice
    # group call: judged as the one on the A interface.
    Scenario('ho_back_succeeded_talker_priority', 'TC_ho_inter_msc_out', None,
             "the HANDOVER SUCCEEDED relayed to the other MSC at the hand-back with a Talker Priority",
             r'^\[bssmap-unasked-elements\] BSSAP bssmap\.handoverSucceeded: elements present that nothing of the '
             r'test case calls for: talkerPriority'),
    Scenario('ho_inter_msc_close_other_name', 'TC_ho_inter_msc_out', None,
             'the E CLOSE that ends the inter-MSC dialogue with a Source Name other than its first message\'s',
             r'^\[gsup-source-name\] GSUP E_CLOSE: Source Name 4D53432D30302D30302D30302D30302D30302D303100, expected '
             r'4D53432D30302D30302D30302D30302D30302D303000, the MSC.s name in its first message of the inter-MSC '
             r'dialogue$'),
    # The call by which the MSC forwards the handed-over call to the other MSC's handover
    # number (23.009 4.3.2): its MNCC SETUP indication without the subscriber as caller.
    Scenario('ho_inter_msc_setup_no_calling', 'TC_ho_inter_msc_out', None,
             'the MNCC SETUP indication of the call to the handover number without calling number',
             r'^\[mncc-setup-calling-number\] MNCC SETUP indication of the call to the handover number: calling '
             r'number none, expected [0-9]+ international E\.164'),
    Scenario('call_re_establishment', 'TC_call_re_establishment', 91,
             'the old connection of a re-established call is kept',
             r'^\[connection-not-released\] CLEAR COMMAND none within [0-9.]+ s once its last transaction ended'),
    Scenario('ho_media_not_moved', 'TC_ho_inter_bsc', None,
             "an inter-BSC handover that leaves the call's media at the old BSS: no MDCX towards the new one",
             r"^[0-9]+ deviations: \[handover-media\] (x2 )?no MDCX pointing the call.s RAN-side connection at the "
             r"new BSS.s AoIP address"),
]
