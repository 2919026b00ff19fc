"""Scenarios of the handover: an inter-BSC handover of a call over the two
SCCPlite BSCs and back (handover.py); its faulty variant leaves the MSC's
preferred codec list out of the HANDOVER REQUEST, which the target BSC must
refuse to take."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('ho_inter_bsc', 'TC_ho_inter_bsc', 53,
             'HANDOVER REQUEST without the codec list (MSC preferred)',
             'Wrong handoverRequest received'),
]
