"""Which script each subscriber gets, and the faulty variant of each.

The suite draws its subscribers' IMSIs from their index: MCC 262, MNC 42, a
0, then the index in nine digits.  A test case uses its own index, so the
IMSI tells this MSC which test case it plays.  Every scenario has a faulty
variant, switched on by its name (scripted_msc.py --fault NAME), that breaks
the one thing its test case checks; the reason the test case must then give
is kept here beside it.  Scenarios without a subscriber (RESET, a COMPLETE
LAYER 3 without a request) apply their fault to every link or connection.

The scenarios of the A-interface core are listed here; every other area of
the MSC keeps its own in a module scenarios_<area>.py beside this one, whose
SCENARIOS list is added below.  Two scenarios never share a name or an
index."""
import glob
import importlib
import os
from collections import namedtuple

Scenario = namedtuple('Scenario', 'name test_case index fault expected_reason')


def imsi_of(index):
    return '262420' + '%09d' % index


SCENARIOS = [
    Scenario('cr_before_reset', 'TC_cr_before_reset', None,
             'a RESET that follows a CONNECTION REQUEST on its link is never acknowledged',
             'no BSSMAP RESET ACK seen!'),
    Scenario('lu_imsi_noauth_tmsi', 'TC_lu_imsi_noauth_tmsi', 1,
             'LOCATION UPDATING ACCEPT without a TMSI although TMSIs are assigned',
             'Expected TMSI but no TMSI was allocated'),
    Scenario('lu_imsi_reject', 'TC_lu_imsi_reject', 3,
             'LOCATION UPDATING ACCEPT although the HLR refused the update',
             'Expecting LU REJ, but got ACCEPT'),
    Scenario('cmserv_imsi_unknown', 'TC_cmserv_imsi_unknown', 6,
             'an UpdateLocation request to the HLR for the unknown IMSI before the reject',
             'Unexpected GSUP UL REQ'),
    Scenario('cl3_no_payload', 'TC_cl3_no_payload', None,
             'a connection with an empty layer 3 message is kept, never cleared',
             'Timeout waiting for ClearCommand or SCCP Release'),
    Scenario('reset_two', 'TC_reset_two', None,
             'only the first link that resets gets its RESET ACKNOWLEDGE',
             'no RESET ACKNOWLEDGE (BSSMAP) from the MSC at point code 187 within 10 s: check the point '
             'codes, and that the STP (or the MSC) routes 194 to this IPA link'),
    Scenario('lu_and_mo_call', 'TC_lu_and_mo_call', 7,
             'ASSIGNMENT REQUEST without the AoIP transport layer address',
             "2 deviations: [assignment-aoip-address] ASSIGNMENT REQUEST: no AoIP Transport Layer Address, ...; "
             "[assignment-codec-list] ASSIGNMENT REQUEST: no Codec List (MSC preferred), ..."),
    Scenario('lu_and_mt_call', 'TC_lu_and_mt_call', 39,
             'the call released with cause 47 at ASSIGNMENT COMPLETE, as when the gateway refused a command',
             'MSC released the call during set-up: (MNCC REL indication|CC RELEASE), cause 47'),
]


def _area_scenarios():
    here = os.path.dirname(os.path.abspath(__file__))
    found = []
    for path in sorted(glob.glob(os.path.join(here, 'scenarios_*.py'))):
        name = os.path.splitext(os.path.basename(path))[0]
        found += importlib.import_module(name).SCENARIOS
    return found


SCENARIOS += _area_scenarios()
for _key in ('name', 'index'):
    _values = [getattr(s, _key) for s in SCENARIOS if getattr(s, _key) is not None]
    _twice = sorted({v for v in _values if _values.count(v) > 1})
    if _twice:
        raise SystemExit('scenarios: %s given twice: %s' % (_key, ', '.join(map(str, _twice))))

BY_NAME = {s.name: s for s in SCENARIOS}
BY_IMSI = {imsi_of(s.index): s for s in SCENARIOS if s.index is not None}


class Faults:
    """The faulty variants in force for one run."""

    def __init__(self, names):
        unknown = [n for n in names if n not in BY_NAME]
        if unknown:
            raise SystemExit('unknown scenario(s): %s; known: %s' %
                             (', '.join(unknown), ', '.join(BY_NAME)))
        self.names = set(names)

    def on(self, name, imsi=None):
        """The fault of scenario name is in force, for this subscriber when
        the scenario has one."""
        if name not in self.names:
            return False
        s = BY_NAME[name]
        return s.index is None or imsi == imsi_of(s.index)
