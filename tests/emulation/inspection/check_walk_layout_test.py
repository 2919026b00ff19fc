#!/usr/bin/env python3
"""The layout check (check_walk_layout.py) on altered copies of the walk and of the TTCN-3
types: each row changes one thing in one file, and the check must name that difference, and
only it; the tree as it is has none.  The BSSMAP walk, written from the types, follows a change
of a message's type with no difference: the table it is built with shows the change.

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
REGISTRY = 'tools/element_registry.py'

# (what the row does, the file, the text replaced, its replacement, the difference expected)
ROWS = [
    ('an element removed from the walk\'s CC RELEASE', layout.WALK,
     '{PD_CC, 0x2D, "CC RELEASE", {}, {ie_cause, ie_facility, ie_user_user}}',
     '{PD_CC, 0x2D, "CC RELEASE", {}, {ie_cause, ie_user_user}}',
     r"DTAP CC RELEASE \(walk dtap_defs\(\) CC 0x2D, type CC_Release_NW_MS\): element facility "
     r"\(Facility_TLV, IEI 0x1C\) is not in the walk's list of the message"),
    ('an element added to a DTAP message\'s type', CC,
     '  UserUser_TLV userUser optional\n} with {\n  variant "TAG(userUser, elementIdentifier = \'7E\'O)"\n};',
     '  UserUser_TLV userUser optional,\n  Facility_TLV facility optional\n} with {\n'
     '  variant "TAG(userUser, elementIdentifier = \'7E\'O; facility, elementIdentifier = \'1C\'O)"\n};',
     r"DTAP CC PROGRESS \(walk dtap_defs\(\) CC 0x03, type CC_Progress\): element facility \(Facility_TLV, IEI "
     r"0x1C\) is not in the walk's list of the message"),
    ('two elements of the walk\'s CC RELEASE COMPLETE swapped', layout.WALK,
     '{PD_CC, 0x2A, "CC RELEASE COMPLETE", {}, {ie_cause, ie_facility, ie_user_user}}',
     '{PD_CC, 0x2A, "CC RELEASE COMPLETE", {}, {ie_facility, ie_cause, ie_user_user}}',
     r"DTAP CC RELEASE COMPLETE \(.*\): element facility \(Facility_TLV, IEI 0x1C\) follows cause in "
     r"the type, the walk lists Facility \(IEI 0x1C\) before Cause \(IEI 0x08\)"),
    ('a mandatory element made optional in the walk', layout.WALK,
     '{SG_IMSI, "IMSI", true}, {SG_NAS, "NAS message container", true}',
     '{SG_IMSI, "IMSI", true}, {SG_NAS, "NAS message container", false}',
     r"SGsAP SGsAP-DOWNLINK-UNITDATA \(.*\): element nAS_MessageContainer \(NAS_MessageContainer, IEI 0x16\) is "
     r"mandatory in the type, NAS message container \(IEI 0x16\) optional in the walk"),
    ('a fixed element\'s octets miscounted in the walk', layout.WALK,
     '{"Local time zone", Fmt::TV, 0x46, 1, 1}', '{"Local time zone", Fmt::TV, 0x46, 2, 2}',
     r"DTAP MM INFORMATION \(.*\): element .* \(.*, IEI 0x46\) has 1 value octets in the type, Local time zone "
     r"\(IEI 0x46\) 2 in the walk"),
    ('the mandatory part of a DTAP message lengthened in the walk', layout.WALK,
     '{"Reject cause", Fmt::V, 0, 1, 1}}, {ie_t3246}},\n    {PD_MM, 0x21',
     '{"Reject cause", Fmt::V, 0, 2, 2}}, {ie_t3246}},\n    {PD_MM, 0x21',
     r"DTAP LOCATION UPDATING REJECT \(.*\): the mandatory part's element 1 is rejectCause \(fixed octets\) V of "
     r"1 octets in the type, Reject cause V of 2 octets in the walk"),
    ('a message type the walk judges that the types do not have', REGISTRY,
     "0x58: 'CLASSMARK REQUEST',", "0x5F: 'CLASSMARK REQUEST',",
     r"BSSMAP CLASSMARK REQUEST \(walk bssmap_defs\(\) 0x5F\): no PDU_BSSMAP_ record of BSSAP_Types has the "
     r"message type"),
    ('a GSUP element the enumeration does not have', layout.WALK,
     'GS_IMEI = 0x50,', 'GS_IMEI = 0x5F,',
     r"GSUP CHECK IMEI REQUEST \(walk gsup_defs\(\) 0x30\): element IMEI \(IEI 0x5F\) is not one of GSUP_IEI"),
]

# The BSSMAP walk is written from the types: a change of a message's type is walked as it is, no
# difference, and the table the walk is built with shows it (what the row does, the file, a regular
# expression that finds the text to replace once, its replacement, the message's line of the table
# and the element's line in it).  The element added goes after the message's last one, whichever
# that is, so that an element the type gains there later changes nothing of the row.
DERIVED = [
    ('an element added to the CIPHER MODE COMMAND\'s type', BSSAP,
     r'(\n  \w+ \w+ optional)(\n\} with \{ variant "PRESENCE \(messageType = \'53\'O\)" \})',
     r'\1,\n  BSSMAP_IE_TalkerPriority talkerPriority optional\2',
     '{0x53, "CIPHER MODE COMMAND", {', '{0x6A, "Talker Priority", BFmt::TV, 1, 0}'),
    ('an element\'s form changed in the type', BSSAP,
     re.escape('type record BSSMAP_IE_PagingInformation {\n  OCT1 elementIdentifier,\n'),
     'type record BSSMAP_IE_PagingInformation {\n  OCT1 elementIdentifier,\n  LIN1 lengthIndicator,\n',
     '{0x52, "PAGING", {', '{0x67, "Paging Information", BFmt::TLV, 0, 0}'),
]


def walked(root, message, element):
    """Whether the BSSMAP table written from the tree's types lists element in message's block."""
    reg = layout.registry_of(root)
    table = reg.walk_table(reg.Registry(root))
    at = table.find(message)
    end = table.find('}},', at)
    return at >= 0 and element in table[at:end]


def copy_tree(src, dst):
    for path in [layout.WALK, REGISTRY] + layout.GENERAL + sum(layout.TYPES.values(), []):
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
    for what, path, old, new, message, element in DERIVED:
        with tempfile.TemporaryDirectory() as tmp:
            copy_tree(src, tmp)
            with open(os.path.join(tmp, path), encoding='utf-8') as f:
                text = f.read()
            changed, found = re.subn(old, new, text)
            with open(os.path.join(tmp, path), 'w', encoding='utf-8') as f:
                f.write(changed)
            faults, _ = layout.check(tmp)
            shown = walked(tmp, message, element) and not walked(src, message, element)
        if found == 1 and not faults and shown:
            print('ok   %s: walked as the type has it, %s' % (what, element))
        else:
            failed += 1
            print('FAIL %s: expected no difference and %s in the walk\'s %s, got %s'
                  % (what, element, message, faults or ('none, and the table lacks it' if not shown else 'none')))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
