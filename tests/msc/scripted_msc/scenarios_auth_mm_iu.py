"""The Iu-CS twins of the MM scenarios of scenarios_auth_mm.py (MSC_Tests_Iu,
subscribers 3480 on): CM SERVICE ABORT during the establishment, the periodic
and the normal update of a registered mobile, and the implicit detach.  The
MSC plays them on Iu as on A (auth_mm.py; the release is the Iu Release
Command); each fault plays the deviation its A twin plays, and the test case
must fail for the same reason, but for the VLR's location area, which over
Iu the VLR record alone shows."""
from scenarios import Scenario
from scenarios_auth_mm import DETACH_AT_T3212_FAULT, DETACHED_EARLY, NO_ABORT, NO_ABORT_FAULT, REJECT_188, REJECT_188_FAULT

SCENARIOS = [
    Scenario('iu_cm_serv_abort_mo_call', 'TC_iu_cm_serv_abort_mo_call', 3480, NO_ABORT_FAULT,
             {'TC_iu_cm_serv_abort_mo_call': NO_ABORT}),
    Scenario('iu_cm_serv_abort_sms', 'TC_iu_cm_serv_abort_sms', 3481, NO_ABORT_FAULT,
             {'TC_iu_cm_serv_abort_sms': NO_ABORT}),
    Scenario('iu_cm_serv_abort_ss', 'TC_iu_cm_serv_abort_ss', 3482, NO_ABORT_FAULT,
             {'TC_iu_cm_serv_abort_ss': NO_ABORT}),
    Scenario('iu_cm_serv_abort_reject_188', 'TC_iu_cm_serv_abort_mo_call', None, REJECT_188_FAULT,
             {'TC_iu_cm_serv_abort_mo_call': REJECT_188}),
    Scenario('iu_lu_normal_other_la', 'TC_iu_lu_normal_other_la', 3491,
             'the VLR keeps the location area of the attach after a normal update over Iu from another one',
             {'TC_iu_lu_normal_other_la': r'^show subscriber imsi [0-9]+ shows mismatching LAC in '
                                          r'the VLR part, expecting: LAC / cell ID: 24 -- got: '}),
    Scenario('iu_implicit_detach', 'TC_iu_lu_implicit_detach', 3492, DETACH_AT_T3212_FAULT,
             {'TC_iu_lu_implicit_detach': DETACHED_EARLY}),
]
