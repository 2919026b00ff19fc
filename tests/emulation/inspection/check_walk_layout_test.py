#!/usr/bin/env python3
"""The layout check (check_walk_layout.py) on altered copies of the walk and of the TTCN-3
types: each row changes one thing in one file, and the check must name that difference, and
only it; the tree as it is has none.

    check_walk_layout_test.py SOURCE_DIR"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_walk_layout as layout  # noqa: E402

BSSAP = 'protocols/bssap/BSSAP_Types.ttcn'
CC = 'protocols/mobile_l3/MobileL3_CC_Types.ttcn'

# (what the row does, the file, the text replaced, its replacement, the difference expected)
ROWS = [
    ('an element removed from the walk\'s CIPHER MODE COMMAND', layout.WALK,
     '{b_l3_header, must(b_encryption), b_cipher_resp, b_kc128}', '{b_l3_header, must(b_encryption), b_cipher_resp}',
     r"BSSMAP CIPHER MODE COMMAND \(walk bssmap_defs\(\) 0x53, type PDU_BSSMAP_CipherModeCommand\): element kC128 "
     r"\(BSSMAP_IE_KC128, IEI 0x83\) is not in the walk's list of the message"),
    ('an element added to the CIPHER MODE COMMAND\'s type', BSSAP,
     '  BSSMAP_IE_KC128 kC128 optional\n} with { variant "PRESENCE (messageType = \'53\'O)" }',
     '  BSSMAP_IE_KC128 kC128 optional,\n  BSSMAP_IE_TalkerPriority talkerPriority optional\n'
     '} with { variant "PRESENCE (messageType = \'53\'O)" }',
     r"BSSMAP CIPHER MODE COMMAND \(.*\): element talkerPriority \(BSSMAP_IE_TalkerPriority, IEI 0x6A\) is not "
     r"in the walk's list of the message"),
    ('an element added to a DTAP message\'s type', CC,
     '  UserUser_TLV userUser optional\n} with {\n  variant "TAG(userUser, elementIdentifier = \'7E\'O)"\n};',
     '  UserUser_TLV userUser optional,\n  Facility_TLV facility optional\n} with {\n'
     '  variant "TAG(userUser, elementIdentifier = \'7E\'O; facility, elementIdentifier = \'1C\'O)"\n};',
     r"DTAP CC PROGRESS \(walk dtap_defs\(\) CC 0x03, type CC_Progress\): element facility \(Facility_TLV, IEI "
     r"0x1C\) is not in the walk's list of the message"),
    ('two elements of the walk\'s CLEAR COMMAND swapped', layout.WALK,
     '{b_l3_header, must(b_cause), b_csfb}', '{must(b_cause), b_l3_header, b_csfb}',
     r"BSSMAP CLEAR COMMAND \(.*\): element cause \(BSSMAP_IE_Cause, IEI 0x04\) follows layer3HeaderInfo in "
     r"the type, the walk lists Cause \(IEI 0x04\) before Layer 3 Header Information \(IEI 0x07\)"),
    ('a mandatory element made optional in the walk', layout.WALK,
     '{SG_IMSI, "IMSI", true}, {SG_NAS, "NAS message container", true}',
     '{SG_IMSI, "IMSI", true}, {SG_NAS, "NAS message container", false}',
     r"SGsAP SGsAP-DOWNLINK-UNITDATA \(.*\): element nAS_MessageContainer \(NAS_MessageContainer, IEI 0x16\) is "
     r"mandatory in the type, NAS message container \(IEI 0x16\) optional in the walk"),
    ('a fixed element\'s octets miscounted in the walk', layout.WALK,
     '{0x23, "Cipher Response Mode", BFmt::TV, 1, 0}', '{0x23, "Cipher Response Mode", BFmt::TV, 2, 0}',
     r"BSSMAP CIPHER MODE COMMAND \(.*\): element cipherResponseMode \(BSSMAP_IE_CipherResponseMode, IEI 0x23\) "
     r"has 1 value octets in the type, Cipher Response Mode \(IEI 0x23\) 2 in the walk"),
    ('an element\'s form changed in the type', BSSAP,
     'type record BSSMAP_IE_PagingInformation {\n  OCT1 elementIdentifier,\n',
     'type record BSSMAP_IE_PagingInformation {\n  OCT1 elementIdentifier,\n  LIN1 lengthIndicator,\n',
     r"BSSMAP PAGING \(.*\): element pagingInformation \(BSSMAP_IE_PagingInformation, IEI 0x67\) is TLV in the "
     r"type, Paging Information \(IEI 0x67\) TV in the walk"),
    ('the mandatory part of a DTAP message lengthened in the walk', layout.WALK,
     '{"Reject cause", Fmt::V, 0, 1, 1}}, {ie_t3246}},\n    {PD_MM, 0x21',
     '{"Reject cause", Fmt::V, 0, 2, 2}}, {ie_t3246}},\n    {PD_MM, 0x21',
     r"DTAP LOCATION UPDATING REJECT \(.*\): the mandatory part's element 1 is rejectCause \(fixed octets\) V of "
     r"1 octets in the type, Reject cause V of 2 octets in the walk"),
    ('a message type the types do not have', layout.WALK,
     '{0x58, "CLASSMARK REQUEST", {b_talker_prio}}', '{0x5F, "CLASSMARK REQUEST", {b_talker_prio}}',
     r"BSSMAP CLASSMARK REQUEST \(walk bssmap_defs\(\) 0x5F\): no PDU_BSSMAP_ record of BSSAP_Types has the "
     r"message type"),
    ('a GSUP element the enumeration does not have', layout.WALK,
     'GS_IMEI = 0x50,', 'GS_IMEI = 0x5F,',
     r"GSUP CHECK IMEI REQUEST \(walk gsup_defs\(\) 0x30\): element IMEI \(IEI 0x5F\) is not one of GSUP_IEI"),
]


def copy_tree(src, dst):
    for path in [layout.WALK] + layout.GENERAL + sum(layout.TYPES.values(), []):
        os.makedirs(os.path.join(dst, os.path.dirname(path)), exist_ok=True)
        shutil.copy(os.path.join(src, path), os.path.join(dst, path))


def main(argv):
    src = argv[1]
    failed = 0
    faults, _ = layout.check(src)
    if faults:
        failed += 1
        print('FAIL the tree as it is: %s' % '; '.join(faults))
    for what, path, old, new, want in ROWS:
        with tempfile.TemporaryDirectory() as tmp:
            copy_tree(src, tmp)
            with open(os.path.join(tmp, path), encoding='utf-8') as f:
                text = f.read()
            if text.count(old) != 1:
                failed += 1
                print('FAIL %s: the text to replace stands %d times in %s' % (what, text.count(old), path))
                continue
            with open(os.path.join(tmp, path), 'w', encoding='utf-8') as f:
                f.write(text.replace(old, new))
            faults, _ = layout.check(tmp)
        if len(faults) == 1 and re.fullmatch(want + '.*', faults[0]):
            print('ok   %s: %s' % (what, faults[0]))
        else:
            failed += 1
            print('FAIL %s: expected one difference matching %s, got %s' % (what, want, faults or 'none'))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
