"""The Iu-CS scenarios (MSC_Tests_Iu), their subscribers and faulty variants."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('iu_lu_imsi_reject', 'TC_iu_lu_imsi_reject', 1003,
             'LOCATION UPDATING ACCEPT over Iu although the HLR refused the update',
             'Expecting LU REJ, but got ACCEPT'),
    Scenario('iu_lu_release_request', 'TC_iu_lu_release_request', 1010,
             'a second Iu Release Command after the RNC completed the release',
             'Got a second Iu Release Command, only one expected'),
    Scenario('iu_lu_and_mo_sms', 'TC_iu_lu_and_mo_sms', 1042,
             'RP-ERROR over Iu for a mobile-originated SMS that the MSC took',
             'Unexpected SMS related PDU from MSC'),
    Scenario('iu_lu_foreign_plmn', 'TC_iu_lu_with_invalid_mcc_mnc', 1054,
             'LOCATION UPDATING ACCEPT over Iu in a cell of a foreign PLMN',
             'LOCATION UPDATING ACCEPT in a cell of the foreign PLMN 333-22'),
]
