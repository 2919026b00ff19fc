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
    # One of sixteen subscribers at once: the others go on sending while the test case is
    # torn down after the first fault, which must stay the verdict.
    Scenario('iu_multi_lu_reject_one', 'TC_iu_multi_lu_and_mo_ussd', 1105,
             'the location update of the sixth of sixteen subscribers rejected',
             'Expected LU ACK, but received LU REJ'),
]
