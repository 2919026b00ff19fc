"""The group and broadcast call scenarios (MSC_Tests_ASCI).  The calling
subscriber of every group call test is index 33; the BSC-side handlers (34,
35) never show their IMSI to the MSC."""
from scenarios import Scenario

SCENARIOS = [
    Scenario('no_callref', 'TC_no_callref', 33,
             'an unknown group call reference is cleared without the GCC TERMINATION',
             {'TC_no_callref': r'^Not all expected event received[.]$'}),
    # The BSC's control link gets a VGCS/VBS SETUP it does not expect and ends
    # at once: the coordinator must still come to an orderly end.
    Scenario('no_callref_setup_to_bsc', 'TC_no_callref', None,
             'the group call of an unknown reference is set up towards the BSC',
             {'TC_no_callref': r'^Got unexpected BSSAP message on control connection: '}),
    # The calling subscriber's handler never gets past its CM service request
    # and so never reads the coordinator's CLEAR: the coordinator's wait for
    # its end is bounded and names it (tests/msc/asci/CMakeLists.txt).
    Scenario('group_call_cm_unanswered', 'TC_no_callref', None,
             'the CM SERVICE REQUEST of a group or broadcast call is never answered',
             {'TC_no_callref': r'^Timeout waiting for Test result. no result from the calling '
                               r'subscriber of BSC 0 [(]GCC/BCC TERMINATION with a failure '
                               r'cause[)]: waiting for CM SERVICE ACCEPT or REJECT on BSC 0 in '
                               r'f_establish_fully [(]since [0-9:.]+[)]$'}),
]
