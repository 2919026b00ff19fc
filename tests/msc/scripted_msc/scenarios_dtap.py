"""Scenarios of the header and the optional elements of the MSC's DTAP messages
(dtap_faults.py): a CALL PROCEEDING with N(SD) set, one with the transaction
identifier's flag of the mobile's side, an ALERTING with a facility nothing
asked for.  None has a subscriber: the runs that switch one on hold only the
test case that exercises it."""
from scenarios import Scenario

_SPARE = (r" expected 0 \(24\.007 11\.2\.3\.2, 24\.008 10\.4 for N\(SD\) of a network.s message; 24\.008 10\.5 "
          r"for spare bits\)$")

SCENARIOS = [
    Scenario('dtap_call_proc_nsd', 'TC_lu_and_mo_call', None,
             'CALL PROCEEDING with bit 7 of the message type octet set',
             {'TC_lu_and_mo_call': r'^\[dtap-spare-bits\] DTAP cc[.]callProceeding: spare bits '
                                   r"set, nsd '01'B, expected 0 [(]24[.]007 11[.]2[.]3[.]2, "
                                   r"24[.]008 10[.]4 for N[(]SD[)] of a network's message. "
                                   r'24[.]008 10[.]5 for spare bits[)]$'}),
    Scenario('dtap_call_proc_ti_flag', 'TC_lu_and_mo_call', None,
             "CALL PROCEEDING with the transaction identifier flag 0, the mobile's side",
             {'TC_lu_and_mo_call': r'^\[dtap-transaction-id\] DTAP cc[.]callProceeding: '
                                   r'transaction identifier flag 0, expected 1 on a transaction '
                                   r'whose value the mobile allocated [(]24[.]007 '
                                   r'11[.]2[.]3[.]1[.]3[)]$'}),
    Scenario('dtap_unknown_ti_release_nsd', 'TC_cc_unknown_ti', None,
             'the RELEASE answering the DISCONNECT of an unknown transaction with bit 7 of the message type octet set',
             {}),
    Scenario('dtap_alerting_facility', 'TC_lu_and_mo_call', None,
             'ALERTING with a Facility element that no supplementary service asked for',
             {'TC_lu_and_mo_call': r'^\[dtap-unasked-elements\] DTAP cc[.]alerting: elements '
                                   r'present that nothing of the test case calls for: facility, '
                                   r'where no supplementary service of the test case invokes one '
                                   r'[(]24[.]080[)] [(]24[.]008 9[.]2, 9[.]3: each an optional '
                                   r'element of its condition[)]$'}),
    # The uplink: a message type octet with a bit set that the protocol and the mobile's
    # revision leave reserved (24.007 11.2.3.2) read as the message with the bit clear, as an
    # MSC that takes bits 7 and 8 for N(SD) whatever the protocol and the revision
    # (msc.known_type): every row of an unknown type fails, naming it, each on its own, the rows
    # whose bit is N(SD) passing (on Iu the R99 ones, of which the CP-DATA's are of an unknown type).
    # The SETUP read shows first in call control's SETUP indication or the gateway's CRCX, either
    # coming first.
    Scenario('msg_type_reserved_bit_read', 'TC_msg_type_revision', None,
             'an uplink message type with a reserved bit set read as the message with the bit clear',
             {'TC_msg_type_revision': r'^11 of 20 rows failed: mm-r98-bit8, cc-r98-bit8, ss-r98-bit8, cp-r98-bit7, '
                                      r'cp-r98-bit8, cp-r99-bit7, cp-r99-bit8, gcc-r98-bit8, gcc-r99-bit8, '
                                      r'bcc-r98-bit8, bcc-r99-bit8 [|] MM, R98, bit 8 set [(]unknown type, 24[.]007 '
                                      r'11[.]2[.]3[.]2[.]1: bit 8 reserved, a message type unknown[)]: read as the CM '
                                      r'SERVICE REQUEST with bit 8 clear: COMMON ID [|] CC, R98, bit 8 set .*: read as '
                                      r'the SETUP with the bit clear: (MNCC SETUP IND|CRCX rtpbridge/[*]@mgw) [|] ',
              'TC_iu_msg_type_revision': r'^2 of 8 rows failed: cp-r99-bit7, cp-r99-bit8 [|] SMS CP, R99, bit 7 set '
                                         r'[(]unknown type, 24[.]011 8[.]1[.]3, 9[.]2[.]3: no sequence number, a message '
                                         r'type unknown[)]: read as the CP-DATA with the bit clear: CP-ACK [|] SMS CP, '
                                         r'R99, bit 8 set [(]unknown type, .*: read as the CP-DATA with the bit clear: '
                                         r'CP-ACK$',
              # over SGs the MSC's transaction of the message it read is ended before the row fails
              'TC_sgsap_msg_type_cp': r'^2 of 2 rows failed: cp-r99-bit7, cp-r99-bit8 [|] SMS CP, R99, bit 7 set '
                                      r'[(]unknown type, 24[.]011 8[.]1[.]3, 9[.]2[.]3: no sequence number, a message '
                                      r'type unknown[)] over SGs: read as the CP-DATA with the bit clear: CP-ACK [|] '
                                      r'SMS CP, R99, bit 8 set [(]unknown type, .*[)] over SGs: read as the CP-DATA with '
                                      r'the bit clear: CP-ACK$'}),
    # The uplink: bit 7 of a group or broadcast call control message, the N(SD) of its own flow
    # (24.007 11.2.3.2.3), taken for a reserved bit (msc.known_type), as an MSC that numbers no
    # such flow: in each row of the running group and broadcast calls of
    # TC_msg_type_revision_group_call the talker's TERMINATION REQUEST, sent after its STATUS with
    # N(SD) 1, is dropped as of an unknown type, so that each row fails on the talker's bounded wait
    # for the TERMINATION, naming it (its run: tests/msc/dtap/CMakeLists.txt, with MSC_Tests_ASCI's
    # configuration).
    Scenario('group_call_n_sd_reserved', 'TC_msg_type_revision_group_call', None,
             "bit 7 of a group or broadcast call control message, its N(SD), taken for a reserved bit",
             {'TC_msg_type_revision_group_call':
              r'^4 of 4 rows failed: gcc-r98-bit7, gcc-r99-bit7, bcc-r98-bit7, bcc-r99-bit7 [|] GCC, R98, bit 7 set '
              r'[(]N[(]SD[)], 24[.]007 11[.]2[.]3[.]2[.]3: N[(]SD[)] modulo 2 in bit 7[)]: the GCC TERMINATION '
              r'REQUEST, whose bit is its N[(]SD[)] 1, answered by no TERMINATION within 3 s[^|]* [|] GCC, R99, bit 7 '
              r'set [^|]*: the GCC TERMINATION REQUEST, whose bit is its N[(]SD[)] 1, answered by no TERMINATION '
              r'within 3 s[^|]* [|] BCC, R98, bit 7 set [^|]*: the BCC TERMINATION REQUEST, whose bit is its '
              r'N[(]SD[)] 1, answered by no TERMINATION within 3 s[^|]* [|] BCC, R99, bit 7 set [^|]*: the BCC '
              r'TERMINATION REQUEST, whose bit is its N[(]SD[)] 1, answered by no TERMINATION within 3 s.*$'}),
    # A CP message of an unknown type answered with a CP-ERROR whose cause is not the one such a
    # message calls for (msc.unknown_type_answer), on Iu and over SGs: each CP row names it and
    # goes on, as every other row.
    Scenario('cp_error_cause_wrong', 'TC_iu_msg_type_revision', None,
             "the CP-ERROR answering a CP message of an unknown type carries cause #98 instead of #97",
             {'TC_iu_msg_type_revision': r'^2 deviations: \[sms-cp-error-cause\] SMS CP, R99, bit 7 set [(][^)]*[)]: '
                                         r'CP-ERROR answering the mobile.s CP-DATA with bit 7 of its message type set, '
                                         r'a type 24[.]011 does not define: CP-Cause #98 Message not compatible with '
                                         r'the short message protocol state, expected #97 Message type non-existent or '
                                         r'not implemented [(]24[.]011 9[.]2[.]3. 24[.]011 8[.]1[.]4[.]2, Table '
                                         r'8[.]2[)]. \[sms-cp-error-cause\] SMS CP, R99, bit 8 set [(][^)]*[)]: '
                                         r'CP-ERROR answering the mobile.s CP-DATA with bit 8 .*$',
              'TC_sgsap_msg_type_cp': r'^2 deviations: \[sms-cp-error-cause\] SMS CP, R99, bit 7 set [(][^)]*[)] '
                                      r'over SGs: CP-ERROR answering the mobile.s CP-DATA with bit 7 of its message '
                                      r'type set, a type 24[.]011 does not define: CP-Cause #98 Message not '
                                      r'compatible with the short message protocol state, expected #97 Message type '
                                      r'non-existent or not implemented [(]24[.]011 9[.]2[.]3. 24[.]011 8[.]1[.]4[.]2, '
                                      r'Table 8[.]2[)]. \[sms-cp-error-cause\] SMS CP, R99, bit 8 set [(][^)]*[)] '
                                      r'over SGs: CP-ERROR answering the mobile.s CP-DATA with bit 8 .*$'}),
]
