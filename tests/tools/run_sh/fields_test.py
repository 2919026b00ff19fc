#!/usr/bin/env python3
"""The run's field coverage (tools/suiterun/fields.py, notation.py) on lines as the suite's
components logged them in a run against the scripted MSC: the field paths of a message
and the type it is of, the fields a template constrains and those it leaves free (also
of templates as the runtime logs value lists, ranges, patterns, complement, superset,
length and ifpresent), a comparison's line, an MGCP parameter named by its code; a run
of those lines marked against tables written here, with its counts and closing line;
the patterns of the tables; and the free rows of handler/ well formed, each naming an
interface, a message type and fields that the protocol modules define.

  fields_test.py <source dir>"""
import atexit
import os
import re
import shutil
import sys
import tempfile
from html import unescape as html_unescape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import fields, notation  # noqa: E402

STAMP = '2026/Dec/28 06:24:06.470940 22 USER '
# Lines of a run of MSC_Tests.TC_lu_and_mo_call against the scripted MSC.
LU_ACCEPT = (STAMP + "SUITE-RX|DTAP|{ discriminator := '0101'B, tiOrSkip := { skipIndicator := '0000'B }, msgs := "
             "{ mm := { locationUpdateAccept := { messageType := '000010'B, nsd := '00'B, "
             "locationAreaIdentification := { mcc_mnc := '62F224'O, lac := '0017'O }, mobileIdentityTLV := "
             "{ elementIdentifier := '17'O, mobileIdentityLV := { lengthIndicator := 5, mobileIdentityV := "
             "{ typeOfIdentity := '100'B, oddEvenInd_identity := { tmsi_ptmsi := { oddevenIndicator := '0'B, "
             "fillerDigit := '1111'B, octets := '00001003'O } } } } }, followOnProceed := omit, ctsPermission := "
             "omit, equivalentPLMNs := omit, emergencyNumberList := omit, perMS_T3212 := omit } } } }")
RESET_ACK = (STAMP + "SUITE-RX|BSSAP|{ discriminator := '0'B, spare := '0000000'B, dlci := omit, lengthIndicator := 1, "
             "pdu := { bssmap := { resetAck := { messageType := '31'O (\"1\"), a_InterfaceSelectorForReset := omit, "
             "kermuxSupport := omit } } } }")
RESET_ACK_TEMPLATE = (STAMP + "SUITE-MATCHED|BSSAP|12|\"f_bssap_reset\"|{ discriminator := '0'B, spare := '0000000'B, "
                      "dlci := *, lengthIndicator := ?, pdu := { bssmap := { resetAck := { messageType := '31'O "
                      "(\"1\"), a_InterfaceSelectorForReset := *, kermuxSupport := omit } } } }")
CLEAR_COMMAND = (STAMP + "SUITE-RX|BSSAP|{ discriminator := '0'B, spare := '0000000'B, dlci := omit, lengthIndicator "
                 ":= 4, pdu := { bssmap := { clearCommand := { messageType := '20'O (\" \"), layer3HeaderInfo := "
                 "omit, cause := { elementIdentifier := '04'O, lengthIndicator := 1, causeValue := '0001001'B, "
                 "extensionCauseValue := '0'B, spare1 := omit }, cSFB_Indication := omit } } } }")
# A line of an older suite that judged a message type rather than a message.
CLEAR_CAUSE_CHECKED = STAMP + '"SUITE-CHECKED|clear-cause"'
GSUP_UL = (STAMP + "SUITE-RX|GSUP|{ msg_type := KERV_GSUP_MSGT_UPDATE_LOCATION_REQUEST (4), ies := { { tag := "
           "KERV_GSUP_IMSI_IE (1), len := 8, val := { imsi := '262420000000007'H } }, { tag := KERV_GSUP_CN_DOMAIN_IE "
           "(40), len := 1, val := { cn_domain := KERV_GSUP_CN_DOMAIN_CS (2) } } } }")
CRCX = (STAMP + "SUITE-RX|MGCP|{ line := { verb := \"CRCX\", trans_id := \"1001\", ep := \"rtpbridge/*@mgw\", ver := "
        "\"1.0\" }, params := { { code := \"C\", val := \"1\" }, { code := \"L\", val := \"p:20, a:AMR, nt:IN\" }, "
        "{ code := \"M\", val := \"recvonly\" } }, sdp := omit }")
SMPP_TEMPLATE = (STAMP + "SUITE-MATCHED|SMPP|30|\"f_rx_smpp\"|{ header := { command_len := ?, command_id := '80000009'O, "
                 "command_status := ESME_ROK (0), seq_num := ? }, body := ? }")
DEVIATION = STAMP + '"SUITE-DEVIATION|clear-cause|0x20|deviation|[clear-cause] CLEAR COMMAND: cause 0x20"'

LU_PATHS = [
    'discriminator', 'tiOrSkip.skipIndicator',
    'msgs.mm.locationUpdateAccept.messageType', 'msgs.mm.locationUpdateAccept.nsd',
    'msgs.mm.locationUpdateAccept.locationAreaIdentification.mcc_mnc',
    'msgs.mm.locationUpdateAccept.locationAreaIdentification.lac',
    'msgs.mm.locationUpdateAccept.mobileIdentityTLV.elementIdentifier',
    'msgs.mm.locationUpdateAccept.mobileIdentityTLV.mobileIdentityLV.lengthIndicator',
    'msgs.mm.locationUpdateAccept.mobileIdentityTLV.mobileIdentityLV.mobileIdentityV.typeOfIdentity',
    'msgs.mm.locationUpdateAccept.mobileIdentityTLV.mobileIdentityLV.mobileIdentityV.oddEvenInd_identity.tmsi_ptmsi'
    '.oddevenIndicator',
    'msgs.mm.locationUpdateAccept.mobileIdentityTLV.mobileIdentityLV.mobileIdentityV.oddEvenInd_identity.tmsi_ptmsi'
    '.fillerDigit',
    'msgs.mm.locationUpdateAccept.mobileIdentityTLV.mobileIdentityLV.mobileIdentityV.oddEvenInd_identity.tmsi_ptmsi'
    '.octets',
    'msgs.mm.locationUpdateAccept.followOnProceed', 'msgs.mm.locationUpdateAccept.ctsPermission',
    'msgs.mm.locationUpdateAccept.equivalentPLMNs', 'msgs.mm.locationUpdateAccept.emergencyNumberList',
    'msgs.mm.locationUpdateAccept.perMS_T3212']


def rx(line):
    kind, (iface, value, digest) = fields.parse_line(line)
    return iface, value


# --- the lines --------------------------------------------------------------------------
got = [fields.parse_line(l) for l in (CLEAR_CAUSE_CHECKED, DEVIATION, STAMP + 'SUITE-RX|NOSUCH|{ }',
                                      STAMP + '"SUITE-CHECKED|cc-cause-t303|DTAP|cc.release|cause cause.cause"',
                                      RESET_ACK_TEMPLATE.replace('SUITE-MATCHED|BSSAP|12|', 'SUITE-JUDGED|BSSAP|'))]
check(got == [None] * 5,
      'a deviation\'s line, an unknown interface and an older suite\'s lines of a message type are none of '
      'the lines read: %s' % got)
kind, (iface, digest, check_name, template) = fields.parse_line(RESET_ACK_TEMPLATE)
check((kind, iface, digest, check_name, template[:20]) ==
      ('matched', 'BSSAP', 12, 'f_bssap_reset', "{ discriminator := '"),
      'a template\'s line: its interface, the message it matched, its check, the template')

# --- the paths of a message and its type ------------------------------------------------
iface, value = rx(LU_ACCEPT)
leaves = notation.paths(value)
check([p for p, t in leaves] == LU_PATHS, 'the paths of a LOCATION UPDATING ACCEPT: %s' % [p for p, t in leaves])
check(dict(leaves)['msgs.mm.locationUpdateAccept.locationAreaIdentification.lac'] == "'0017'O" and
      dict(leaves)['msgs.mm.locationUpdateAccept.followOnProceed'] == 'omit',
      'a leaf\'s text as logged, "omit" for an absent field')
TYPES = [
    (LU_ACCEPT, [('mm.locationUpdateAccept', 'msgs.mm.locationUpdateAccept')]),
    (RESET_ACK, [('bssmap.resetAck', 'pdu.bssmap.resetAck')]),
    (GSUP_UL, [('KERV_GSUP_MSGT_UPDATE_LOCATION_REQUEST', '')]),
    (CRCX, [('CRCX', '')]),
    (STAMP + "SUITE-RX|BSSAP|{ discriminator := '1'B, spare := '0000000'B, dlci := '00'O, lengthIndicator := 2, "
             "pdu := { dtap := '0521'O } }", [('dtap', 'pdu.dtap')]),
]
for line, want in TYPES:
    iface, value = rx(line)
    t = fields.message_types(iface, notation.paths(value))
    check(t == want, 'the message type of a %s message: %s' % (iface, t))
iface, value = rx(GSUP_UL)
check([p for p, t in notation.paths(value)] == ['msg_type', 'ies[*].tag', 'ies[*].len', 'ies[*].val.imsi',
                                                  'ies[*].tag', 'ies[*].len', 'ies[*].val.cn_domain'],
      'a record of: "[*]" for each element, each IE its own field by its union')
iface, value = rx(CRCX)
check([p for p, t in notation.keyed(notation.paths(value), fields.KEYED['MGCP'])] ==
      ['line.verb', 'line.trans_id', 'line.ep', 'line.ver', 'params[C].code', 'params[C].val', 'params[L].code',
       'params[L].val', 'params[M].code', 'params[M].val', 'sdp'],
      'an MGCP parameter named by its code')
for bad in ('{ a := 1, b := { c := 2 }', '{ a := 1, b := { c := "x'):
    try:
        notation.paths(bad)
        ok = False
    except notation.Unreadable:
        ok = True
    check(ok, 'a value cut short is unreadable: %s' % bad)

# --- templates --------------------------------------------------------------------------
kind, (iface, _, _, template) = fields.parse_line(RESET_ACK_TEMPLATE)
check(notation.judged(template) ==
      (['discriminator', 'spare', 'pdu.bssmap.resetAck.messageType', 'pdu.bssmap.resetAck.kermuxSupport'],
       ['dlci', 'lengthIndicator', 'pdu.bssmap.resetAck.a_InterfaceSelectorForReset']),
      'the RESET ACKNOWLEDGE template: the fields it constrains, "omit" among them, and those "?" and "*" leave '
      'free: %s' % (notation.judged(template),))
check(fields.message_types('SMPP', [(p, t) for p, t, j in notation.template_leaves(fields.parse_line(
    SMPP_TEMPLATE)[1][3])]) == [(fields.ANY, '')],
      'a template that leaves the message type open judges every type of its interface')
# As the runtime logs these templates (log() of a template variable).
TEMPLATES = [
    ("{ a := (1, 2), s := pattern \"a*b\", l := { 1, ?, * }, u := { r := { b := '1?0'B } } ifpresent, e := ?, "
     "o := ? length (2) }", (['a', 's', 'l[*]', 'u.r.b'], ['l[*]', 'e', 'o'])),
    ("{ a := (1 .. 5), s := omit, l := ? length (1 .. 3), u := *, e := complement(e_one (1)), o := '0A*'O }",
     (['a', 's', 'e', 'o'], ['l', 'u'])),
    ("{ w := ({ x := 1, y := ? }, { x := 2, y := 3 }), z := complement(omit), ss := superset({ k := 1 }, { k := ? }) }",
     (['w.x', 'w.y', 'ss[*].k'], ['w.y', 'z', 'ss[*].k'])),
]
for text, want in TEMPLATES:
    check(notation.judged(text) == want, 'a template\'s judged and free fields: %s -> %s' % (text, notation.judged(text)))

# --- patterns ---------------------------------------------------------------------------
PATTERNS = [
    ('**.elementIdentifier', '', 'pdu.bssmap.clearCommand.cause.elementIdentifier', True),
    ('**.lengthIndicator', '', 'lengthIndicator', True),
    ('cause', 'pdu.bssmap.clearCommand', 'pdu.bssmap.clearCommand.cause.causeValue', True),
    ('cause', 'pdu.bssmap.clearCommand', 'pdu.bssmap.clearCommand.causeValue', False),
    ('/discriminator', 'msgs.mm.locationUpdateAccept', 'discriminator', True),
    ('discriminator', 'msgs.mm.locationUpdateAccept', 'discriminator', False),
    ('params[*].val', '', 'params[L].val', True),
    ('params[L].val', '', 'params[C].val', False),
    ('protocolIEs[*].value_.cause', 'initiatingMessage.value_.iu_ReleaseCommand',
     'initiatingMessage.value_.iu_ReleaseCommand.protocolIEs[*].value_.cause.nAS', True),
    ('/*.procedureCode', 'x', 'successfulOutcome.procedureCode', True),
]
for pattern, prefix, path, want in PATTERNS:
    got = bool(fields._pattern_regex(fields.full_pattern(pattern, prefix)).match(fields._key(path)))
    check(got == want, 'the pattern %s (type at %s) %s %s' % (pattern, prefix or 'the root',
                                                               'covers' if want else 'does not cover', path))

# --- a run marked against tables ---------------------------------------------------------
def ided(line, n, digest):
    """A line of SUITE-RX with the identity the emulation gives it."""
    head, _, value = line.partition('SUITE-RX|')
    iface, _, rest = value.partition('|')
    return '%sSUITE-RX|%s|%d#%d|%s' % (head, iface, n, digest, rest)


work = tempfile.mkdtemp(prefix='fields-test-')
atexit.register(shutil.rmtree, work, ignore_errors=True)
table = os.path.join(work, 'MSC_Fields.ttcn')
with open(table, 'w') as f:
    f.write('''module MSC_Fields {
const charstring c_r := "the codec " &
  "writes it";  // a comment, "quoted"
const FreeFields c_fields_free := {
  { "*", "*", "**.elementIdentifier", c_r },
  { "*", "*", "**.lengthIndicator", "a length" },
  /* the root's discriminator of every type */
  { "DTAP", "*", "/discriminator", c_r },
  { "DTAP", "mm.locationUpdateAccept", "mobileIdentityTLV.mobileIdentityV", "a path that names no field seen" }
};
}
''')
tables = fields.Tables(table)
check([(r.path, r.reason) for r in tables.free][0] == ('**.elementIdentifier', 'the codec writes it'),
      'the tables as the TTCN-3 file writes them: a reason of a constant, joined with "&", comments left out')
# Two CLEAR COMMANDs alike, the first judged by a comparison and the second by nothing: a field
# of the type is unjudged where one of its messages had it unjudged.
cov = fields.Coverage(tables)
cov.add_lines([ided(LU_ACCEPT, 1, 11), STAMP + '"SUITE-COMPARED|lu-accept-lai|DTAP|11|v:locationAreaIdentification"',
               ided(RESET_ACK, 2, 12), RESET_ACK_TEMPLATE, ided(CLEAR_COMMAND, 3, 13),
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|13|v:cause"', CLEAR_CAUSE_CHECKED,
               ided(CLEAR_COMMAND, 4, 13)], 'MSC_Tests.TC_lu.log')
cov.mark()
states = {(t.name, t.relative(f.path)): (f.state, f.checks or f.free) for t in cov.types.values()
          for f in t.fields.values()}
WANT = [
    (('mm.locationUpdateAccept', '/discriminator'), ('free', 'the codec writes it')),
    (('mm.locationUpdateAccept', '/tiOrSkip.skipIndicator'), ('unjudged', None)),
    (('mm.locationUpdateAccept', 'locationAreaIdentification.lac'), ('judged', ['lu-accept-lai'])),
    (('mm.locationUpdateAccept', 'mobileIdentityTLV.mobileIdentityLV.lengthIndicator'), ('free', 'a length')),
    (('bssmap.resetAck', '/spare'), ('judged', ['template in f_bssap_reset'])),
    (('bssmap.resetAck', 'kermuxSupport'), ('judged', ['template in f_bssap_reset'])),
    (('bssmap.resetAck', '/dlci'), ('unjudged', None)),
    (('bssmap.resetAck', '/lengthIndicator'), ('free', 'a length')),
    (('bssmap.clearCommand', 'cause.elementIdentifier'), ('judged', ['clear-cause'])),
    (('bssmap.clearCommand', 'cause.causeValue'), ('unjudged', ['clear-cause'])),
    (('bssmap.clearCommand', 'cSFB_Indication'), ('unjudged', None)),
]
for key, want in WANT:
    check(states.get(key) == want, 'marked: %s %s is %s (%s)' % (key[0], key[1], want, states.get(key)))
check(cov.msg_totals == {'DTAP': [1, 17, 2, 3, 12], 'BSSAP': [3, 31, 9, 5, 17]},
      'the counts by interface, [messages, fields, judged, free, unjudged]: %s' % cov.msg_totals)
check(cov.summary_line().startswith('fields: 19 of 48 fields of 4 messages judged in their message, 8 of them '
                                    'free, 29 unjudged; ') and
      cov.interface_line() == 'fields of messages unjudged by interface: BSSAP 17 of 31, DTAP 12 of 17',
      'run.sh\'s lines: %s; %s' % (cov.summary_line(), cov.interface_line()))
check(cov.types[('BSSAP', 'bssmap.clearCommand')].count == 2, 'a message seen twice counts twice')
section = fields.index_section(cov)
page = fields.write_page(work, cov, 'a run')
check('data-msg-interface="DTAP" data-messages="1" data-fields="17" data-judged="2" data-free="3" '
      'data-unjudged="12"' in section and 'data-path="msgs.mm.locationUpdateAccept.nsd"' in section and
      'data-path="pdu.bssmap.clearCommand.cause.causeValue"' in section and
      'cause.elementIdentifier' not in section and os.path.isfile(page) and 'template in f_bssap_reset' in
      open(page).read(), 'the report: the counts and the unjudged fields in the index, every field on its page')

# --- each message: identities, the templates that matched, the comparisons --------------
got = [fields.parse_line(l) for l in (
    ided(CLEAR_COMMAND, 3, 77),
    STAMP + "SUITE-MATCHED|BSSAP|77|\"f_expect_clear\"|{ discriminator := '0'B }",
    STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|77|v:cause p:cSFB_Indication"',
    STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|77|x:cause"')]
check([g[0] for g in got[:3]] == ['rx', 'matched', 'compared'] and got[0][1][2] == 77 and
      got[0][1][1].startswith('{ discriminator') and got[1][1][:3] == ('BSSAP', 77, 'f_expect_clear') and
      got[2][1] == ('clear-cause', 'BSSAP', 77, [('v', 'cause'), ('p', 'cSFB_Indication')]) and got[3] is None,
      'the lines of a message: its identity, the template it matched, its compared fields (value or presence); '
      'an unknown kind is no line: %s' % got)

# Two CLEAR COMMANDs alike in one test case, one judged, the other not; presence alone
# judges an absent field but not one with a value; a template of an open type judges the
# type that matched; an older suite's line of a message type judges nothing.
CLEAR_CSFB = CLEAR_COMMAND.replace('cSFB_Indication := omit', "cSFB_Indication := { elementIdentifier := '8F'O }")
PAGING = (STAMP + "SUITE-RX|BSSAP|{ discriminator := '0'B, spare := '0000000'B, dlci := omit, lengthIndicator := 1, "
          "pdu := { bssmap := { paging := { messageType := '52'O, iMSI := '01'O } } } }")
ANY_TYPE = "{ discriminator := '0'B, spare := '0000000'B, dlci := ?, lengthIndicator := ?, pdu := ? }"
cov = fields.Coverage(tables)
cov.add_lines([ided(CLEAR_COMMAND, 1, 5), ided(CLEAR_COMMAND, 2, 5),
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|5|v:cause p:cSFB_Indication"',
               ided(CLEAR_CSFB, 3, 6), STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|6|v:cause p:cSFB_Indication"',
               ided(PAGING, 4, 9), STAMP + 'SUITE-MATCHED|BSSAP|9|"f_any"|' + ANY_TYPE,
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|404|v:cause"'], 'MSC_Tests.TC_one.log')
cov.add_lines([ided(CLEAR_COMMAND, 1, 5), CLEAR_CAUSE_CHECKED], 'MSC_Tests.TC_two.log')
cov.mark()
clear = cov.by_case[('BSSAP', 'bssmap.clearCommand')]
CASES = [
    # (field, test case), [messages, judged, free, unjudged]
    (('pdu.bssmap.clearCommand.cause.causeValue', 'MSC_Tests.TC_one'), [3, 2, 0, 1]),
    (('pdu.bssmap.clearCommand.cSFB_Indication', 'MSC_Tests.TC_one'), [2, 1, 0, 1]),
    (('pdu.bssmap.clearCommand.cSFB_Indication.elementIdentifier', 'MSC_Tests.TC_one'), [1, 0, 1, 0]),
    (('pdu.bssmap.clearCommand.cause.causeValue', 'MSC_Tests.TC_two'), [1, 0, 0, 1]),
    (('pdu.bssmap.clearCommand.cSFB_Indication', 'MSC_Tests.TC_two'), [1, 0, 0, 1]),
]
for (path, tc), want in CASES:
    row = clear.get(path, {}).get(tc)
    check(row is not None and row[:4] == want, 'each message: %s in %s is %s (%s)' % (path, tc, want, row))
paging = cov.by_case[('BSSAP', 'bssmap.paging')]['spare']['MSC_Tests.TC_one']
check(paging[:4] == [1, 1, 0, 0] and
      'template in f_any' in cov.types[('BSSAP', 'bssmap.paging')].fields['spare'].checks and
      'template in f_any' not in cov.types[('BSSAP', 'bssmap.clearCommand')].fields['spare'].checks,
      'a template whose message type is open judges the type that matched, not every type: %s' % paging)
check(cov.orphans == 1, 'a judgement of a digest its test case never received is counted: %d' % cov.orphans)
check(cov.summary_line().startswith('fields: ') and ' of %d fields of 5 messages judged' % cov.message_totals()[1]
      in cov.summary_line(), 'run.sh\'s line counts the fields of the messages: %s' % cov.summary_line())
page = fields.write_page(work, cov, 'a run')
text = open(page).read()
check('some in 1: MSC_Tests.TC_one (2 of 3, = \'0001001\'B)' in html_unescape(text) and
      'none in 1: MSC_Tests.TC_two (= \'0001001\'B)' in html_unescape(text),
      'fields.html: per field, the test cases where some or none of its messages had it judged, with a value')

# Two handlers each take one of two CLEAR COMMANDs alike and judge it: each judgement is of a
# message of its own, so both are judged; a third judgement of the same check finds none left
# and is of the last, and another check's judgement still is of the last.
cov = fields.Coverage(tables)
cov.add_lines([ided(CLEAR_COMMAND, 1, 5), ided(CLEAR_COMMAND, 2, 5),
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|5|v:cause"',
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|5|v:cause"',
               ided(CLEAR_COMMAND, 3, 5),
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|5|v:cause"',
               STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|5|v:cause"',
               STAMP + '"SUITE-COMPARED|clear-spare|BSSAP|5|v:/spare"'], 'MSC_Tests.TC_many.log')
cov.mark()
clear = cov.by_case[('BSSAP', 'bssmap.clearCommand')]
cause = clear['pdu.bssmap.clearCommand.cause.causeValue']['MSC_Tests.TC_many']
spare = clear['spare']['MSC_Tests.TC_many']
check(cause[:4] == [3, 3, 0, 0] and spare[:4] == [3, 1, 0, 2] and cov.orphans == 0,
      'messages alike judged by several handlers: each judgement of one check pairs with a message '
      'it has not judged yet: cause %s, spare %s' % (cause, spare))

# A message another one carries (the BSSAP message of a GSUP AN-APDU) has its own line after
# its carrier's: its fields are judged in it, and the carrier's octets of it are free.
def free_table(name, rows):
    """A table of free fields alone, written to the work dir: its path."""
    path = os.path.join(work, name)
    with open(path, 'w') as f:
        f.write('module MSC_Fields {\nconst FreeFields c_fields_free := {\n' + ',\n'.join(rows) + '\n};\n}\n')
    return path


carried_table = free_table('MSC_Fields_carried.ttcn',
                           ['{ "GSUP", "*", "ies[*].val.an_apdu.pdu", "carries a message of its own" }'])
FAS = (STAMP + "SUITE-RX|GSUP|{ msg_type := KERV_GSUP_MSGT_E_FORWARD_ACCESS_SIGNALLING_REQUEST (96), ies := { { tag := "
       "KERV_GSUP_AN_APDU_IE (98), len := 8, val := { an_apdu := { proto := KERV_GSUP_AN_PROTO_48006 (1), pdu := "
       "'00042004010B'O } } } } }")
cov = fields.Coverage(fields.Tables(carried_table))
cov.add_lines([ided(FAS, 1, 40), ided(CLEAR_COMMAND, 2, 41),
               STAMP + '"SUITE-COMPARED|clear-cause-after-handover|BSSAP|41|v:cause"'], 'MSC_Tests.TC_carried.log')
cov.mark()
carried = cov.by_case[('BSSAP', 'bssmap.clearCommand')].get('pdu.bssmap.clearCommand.cause.causeValue', {})
carrier = cov.by_case[('GSUP', 'KERV_GSUP_MSGT_E_FORWARD_ACCESS_SIGNALLING_REQUEST')].get(
    'ies[*].val.an_apdu.pdu', {})
check(carried.get('MSC_Tests.TC_carried', [])[:4] == [1, 1, 0, 0] and
      carrier.get('MSC_Tests.TC_carried', [])[:4] == [1, 0, 1, 0] and cov.orphans == 0 and
      cov.message_totals()[0] == 2,
      "a carried message: judged in its own line, its carrier's octets free (%s, %s)" % (carried, carrier))

# The components of an SS facility are messages of their own too, one line each after their
# carrier's, typed by their kind and the operation they name; the carrier's octets are free.
ss_table = free_table('MSC_Fields_ss.ttcn', [
    '{ "DTAP", "*", "/msgs.ss.*.facility.facilityInformation", "carries messages of its own" }',
    '{ "*", "*", "**.elementIdentifier", "the codec\'s" }', '{ "*", "*", "**.lengthIndicator", "the codec\'s" }'])
SS_REGISTER = (STAMP + "SUITE-RX|DTAP|{ discriminator := '1011'B, tiOrSkip := { transactionId := { tio := '000'B, "
               "tiFlag := '0'B } }, msgs := { ss := { register := { messageType := '111011'B, nsd := '00'B, facility "
               ":= { elementIdentifier := '1C'O, lengthIndicator := 25, facilityInformation := "
               "'A11702010102013D300F04010F040A4BF77BBC06ADDDEFF11A'O }, ssVersionIndicator := omit } } } }")
SS_NOTIFY = (STAMP + "SUITE-RX|SS|{ invoke := { invokeId := { present_ := 1 }, linkedId := omit, opcode := { local := "
             "61 }, argument := { uSSD_Arg := { ussd_DataCodingScheme := '0F'O, ussd_String := "
             "'4BF77BBC06ADDDEFF11A'O, alertingPattern := omit, msisdn := omit } } } }")
SS_EMPTY_RESULT = STAMP + "SUITE-RX|SS|{ returnResult := { invokeId := { present_ := 1 }, result := omit } }"
SS_MATCHED = (STAMP + "SUITE-MATCHED|SS|52|\"f_ussd_mt_dialogue\"|{ invoke := { invokeId := { present_ := 1 }, "
              "linkedId := omit, opcode := { local := 61 }, argument := { uSSD_Arg := { ussd_DataCodingScheme := "
              "'0F'O, ussd_String := '4BF77BBC06ADDDEFF11A'O, alertingPattern := omit, msisdn := omit } } } }")
check(fields.message_types('SS', notation.paths(fields.parse_line(SS_NOTIFY)[1][1])) ==
      [('invoke.unstructuredSS-Notify', 'invoke')] and
      fields.message_types('SS', notation.paths(fields.parse_line(SS_EMPTY_RESULT)[1][1])) ==
      [('returnResult', 'returnResult')],
      'an SS component: typed by its kind and its operation')
cov = fields.Coverage(fields.Tables(ss_table))
cov.add_lines([ided(SS_REGISTER, 1, 51), ided(SS_NOTIFY, 2, 52), ided(SS_EMPTY_RESULT, 3, 53), SS_MATCHED],
              'MSC_Tests.TC_ss.log')
cov.mark()
notify = cov.by_case[('SS', 'invoke.unstructuredSS-Notify')]
result = cov.by_case[('SS', 'returnResult')]
facility = cov.by_case[('DTAP', 'ss.register')]['msgs.ss.register.facility.facilityInformation']['MSC_Tests.TC_ss']
check(sorted(notify) == ['invoke.argument.uSSD_Arg.alertingPattern', 'invoke.argument.uSSD_Arg.msisdn',
                         'invoke.argument.uSSD_Arg.ussd_DataCodingScheme', 'invoke.argument.uSSD_Arg.ussd_String',
                         'invoke.invokeId.present_', 'invoke.linkedId', 'invoke.opcode.local'] and
      all(r['MSC_Tests.TC_ss'][:4] == [1, 1, 0, 0] for r in notify.values()) and
      all(r['MSC_Tests.TC_ss'][:4] == [1, 0, 0, 1] for r in result.values()) and
      facility[:4] == [1, 0, 1, 0] and cov.orphans == 0 and cov.message_totals()[0] == 3,
      "an SS facility's components: each judged in its own line, the carrier's octets free (%s, %s, %s)"
      % (notify, result, facility))
names = fields.codec_names()
check('invoke.processUnstructuredSS-Request' in names['SS'][0] and 'returnError' in names['SS'][0] and
      {'ussd_DataCodingScheme', 'ussd_String', 'invokeId', 'errcode', 'uSSD_Arg'} <= names['SS'][1],
      "the SS components' types and fields as the protocol modules define them")

# --- the tables of the tree ---------------------------------------------------------------
names = fields.codec_names()
problems = fields.table_problems(fields.Tables(), names)
check(not problems, 'the free rows of handler/: every row names an interface, message type and fields the codecs '
                    'define%s' % ''.join('\n      ' + p for p in problems))
# --- the messages after their handler's end ------------------------------------------------
# Component logs of one run, as the executor writes them (MSC_Tests.<host>-<component>.log): the
# RAN emulation (8) decodes three CLEAR COMMANDs and a RESET ACKNOWLEDGE of the MSC; it sends the
# first to handler 20, which takes it, the second to handler 20, which ends before taking it (its
# end empties the queue, which takes nothing), and drops the third, handler 21 having ended; a
# fourth it sends to handler 20 as that one ends, which never queues it; the GSUP emulation (9)
# sends a message to handler 22, which ends meanwhile, the runtime logging the send before the
# emulation's warning that it dropped it.
T = '2026/Dec/28 06:24:%02d.000000 '
def emu_taken(line, n, d):
    return [T % n + 'PORTEVENT Receive operation on port BSSAP succeeded, message from MSC_Test_0-SCCP(4): ...',
            ided(line, n, d).replace(STAMP, T % n + ' ')]
ran = ['%sTest case TC_x started.' % (T % 1)]
ran += emu_taken(CLEAR_COMMAND, 2, 71) + [T % 2 + 'PORTEVENT Sent on CLIENT to TC_x0(20) @BSSAP_Types.PDU_BSSAP : { }']
ran += emu_taken(CLEAR_COMMAND, 4, 72) + [T % 4 + 'PORTEVENT Sent on CLIENT to TC_x0(20) @BSSAP_Types.PDU_BSSAP : { }']
ran += emu_taken(CLEAR_COMMAND, 6, 73) + [
    T % 6 + 'USER WARNING: RAN emulation: handler TC_x1(21) has ended, dropping "BSSAP" for it']
ran += emu_taken(RESET_ACK, 7, 74)
ran += emu_taken(CLEAR_COMMAND, 8, 75) + [T % 8 + 'PORTEVENT Sent on CLIENT to TC_x0(20) @BSSAP_Types.PDU_BSSAP : { }',
                                          T % 8 + 'PORTEVENT Connection of port CLIENT to TC_x0(20):RAN_CONN was reset']
gsup = [T % 9 + 'PORTEVENT Receive operation on port GSUP succeeded, message from MSC_Test-GSUP-IPA(21): ...',
        ided(CLEAR_COMMAND, 9, 76).replace(STAMP, T % 9 + ' '),
        T % 9 + 'PORTEVENT Sent on GSUP_CLIENT to TC_x2(22) @GSUP_Types.GSUP_PDU : { }',
        T % 9 + 'USER WARNING: GSUP emulation: handler TC_x2(22) has ended, dropping GSUP message for it']
hdlr = [T % 1 + 'PARALLEL Initializing variables, timers and ports of component type '
                'BSC_ConnectionHandler.BSC_ConnHdlr inside testcase TC_x.',
        T % 3 + 'PORTEVENT Message enqueued on RAN_CONN from MSC_Test_0-RAN(8) @BSSAP_Types.PDU_BSSAP : { } id 1',
        T % 3 + 'PORTEVENT Receive operation on port RAN_CONN succeeded, message from MSC_Test_0-RAN(8): { }',
        T % 3 + 'PORTEVENT Message with id 1 was extracted from the queue of RAN_CONN.',
        T % 3 + ' USER "SUITE-COMPARED|clear-cause|BSSAP|71|v:cause"',
        T % 5 + 'PORTEVENT Message enqueued on RAN_CONN from MSC_Test_0-RAN(8) @BSSAP_Types.PDU_BSSAP : { } id 2',
        T % 5 + 'PORTEVENT Removing unterminated connection between port RAN_CONN and MSC_Test_0-RAN(8):CLIENT.',
        T % 5 + 'PORTEVENT Message with id 2 was extracted from the queue of RAN_CONN.']


def component_cases(logs):
    """The test cases' lines of component logs written as the executor names them (logs: [(component,
    lines)]), and the lines among them after their handler's end."""
    paths = []
    for comp, lines in logs:
        paths.append(os.path.join(work, 'MSC_Tests.vm-%s.log' % comp))
        with open(paths[-1], 'w') as f:
            f.write('\n'.join(lines) + '\n')
    cases = fields.case_lines(paths, 'MSC_Tests')
    return cases, [l for tc, lines in cases for l in lines if isinstance(l, fields.AfterEnd)]


cases, after = component_cases((('8', ran), ('9', gsup), ('20', hdlr)))
check([tc for tc, _ in cases] == ['TC_x'] and sorted(re.search(r'\|\d+#(\d+)\|', l).group(1) for l in after) ==
      ['72', '73', '75', '76'], 'the messages no handler took: the one an ended handler left in its queue, the ones '
      'its emulation dropped and the one that never reached it, not the one taken nor the one of no handler: %s' %
      after)
cov = fields.Coverage(tables)
for tc, lines in cases:
    cov.add_lines(lines, tc)
cov.mark()
check(cov.message_totals()[0] == 2 and cov.after_end == {('BSSAP', 'bssmap.clearCommand'): [4, 48, ['TC_x']]} and
      cov.after_end_line().startswith("after the handler's end: 48 fields of 4 messages that no handler took"),
      'the messages after their handler\'s end counted apart, not among the messages judged or unjudged: %s, %s' %
      (cov.message_totals(), cov.after_end))

# The SMPP emulation (13) keeps two alert_notifications whose handler had ended, for the checks that need
# no handler: the main component judges the first; the test case ends before anything asks for the
# second, which is after its handler's end.
ALERT = (STAMP + 'SUITE-RX|SMPP|{ header := { command_len := 38, command_id := \'00000102\'O, command_status := '
         'ESME_ROK (0), seq_num := 1 }, body := { alert_notif := { source_addr_ton := network_specific (3), '
         'source_addr_npi := isdn (1), source_addr := "4711", esme_addr_ton := unknown (0), esme_addr_npi := '
         'unknown (0), esme_addr := "", opt_pars := { } } } }')
KEPT = T % 8 + ('USER SMPP emulation: alert_notification for "4711" kept ("its handler TC_x2(22) has ended"), for '
                'the checks that need no handler: { }')
smpp = ['%sTest case TC_x started.' % (T % 1)]
smpp += [ided(ALERT, 1, 81).replace(STAMP, T % 8 + ' '), T % 8 + ' USER "SUITE-COMPARED|smpp-routed-by-address|SMPP|81|v:'
         'source_addr"', KEPT]
smpp += [ided(ALERT, 2, 82).replace(STAMP, T % 9 + ' '), T % 9 + ' USER "SUITE-COMPARED|smpp-routed-by-address|SMPP|82|v:'
         'source_addr"', KEPT.replace(T % 8, T % 9)]
mtc = [T % 10 + ' USER "SUITE-COMPARED|smpp-alert-notification-source|SMPP|81|v:source_addr_npi"']
_, after = component_cases((('13', smpp), ('mtc', mtc)))
check(sorted(re.search(r'\|\d+#(\d+)\|', l).group(1) for l in after) == ['82'],
      'an alert kept for an ended handler is after its end where no check of another component judged it, not '
      'where the main component did: %s' % after)

# A CTest run's time-only stamps past midnight: the SMPP emulation (13) takes an alert_notification
# before midnight and sends it to handler 20, which judges it at its end after midnight.  Both lines
# are the test case's, which ends after midnight; the next test case's line stays its own.
N = '%s PORTEVENT '
mtc = ['23:59:58.000000 TESTCASE Test case TC_a started.', '00:00:03.000000 TESTCASE Test case TC_a finished. '
       'Verdict: pass', '00:00:04.000000 TESTCASE Test case TC_b started.',
       '00:00:05.000000 USER "SUITE-COMPARED|smpp-alert-notification-source|SMPP|99|v:source_addr"']
smpp = [N % '23:59:59.500000' + 'Receive operation on port SMPP_PORT succeeded, message from system(): ...',
        ided(ALERT, 1, 83).replace(STAMP, '23:59:59.500000 '),
        N % '23:59:59.500100' + 'Sent on SMPP_CLIENT to TC_a0(20) @SMPP_Types.SMPP_PDU : { }']
hdlr = ['23:59:58.500000 PARALLEL Initializing variables, timers and ports of component type '
        'BSC_ConnectionHandler.BSC_ConnHdlr inside testcase TC_a.',
        N % '23:59:59.600000' + 'Message enqueued on SMPP from MSC_Test-SMPP(13) @SMPP_Types.SMPP_PDU : { } id 1',
        N % '00:00:01.000000' + 'Receive operation on port SMPP succeeded, message from MSC_Test-SMPP(13): { }',
        N % '00:00:01.000000' + 'Message with id 1 was extracted from the queue of SMPP.',
        '00:00:01.000100 USER "SUITE-COMPARED|smpp-alert-notification-source|SMPP|83|v:source_addr"']
cases, after = component_cases((('mtc', mtc), ('13', smpp), ('20', hdlr)))
check([(tc, [re.search(r'\|(\d+)\|', l.replace('#', '|')).group(1) for l in lines]) for tc, lines in cases] ==
      [('TC_a', ['1', '83']), ('TC_b', ['99'])] and not after,
      'a run past midnight: the alert and its judgement in the test case that ran them: %s' % cases)

# --- the messages a check refused whole --------------------------------------------------------
# Two CLEAR COMMANDs of one test case: a check compared the cause of the first; the second came where
# another message was waited for and the check refused it whole, its fields counted apart.
cov = fields.Coverage(tables)
cov.add_lines([ided(CLEAR_COMMAND, 1, 91), STAMP + '"SUITE-COMPARED|clear-cause|BSSAP|91|v:cause"',
               ided(CLEAR_COMMAND.replace("'0001001'B", "'0001010'B"), 2, 92),
               STAMP + '"SUITE-REFUSED|f_lu_expect_accept|BSSAP|92"'], 'TC_y')
cov.mark()
n = cov.message_totals()
check(n[0] == 1 and n[4] > 0 and cov.refused == {('BSSAP', 'bssmap.clearCommand'): [1, 12, ['TC_y']]} and
      cov.refused_line().startswith('refused whole: 12 fields of 1 messages'),
      'the message refused whole counted apart, the other one of its type among the messages judged '
      'or unjudged: %s, %s' % (n, cov.refused))

# The free rows live beside their message type's judges: the tables of every module of handler/
# are read, each row named by its table.
where = {r.where.split(' row ')[0] for r in fields.Tables().free}
check({'c_fields_free', 'c_bssap_free_assignment_request', 'c_dtap_free_cc_setup', 'c_ranap_free_every',
       'c_mncc_free_setup_ind'} <= where, 'the free rows of each judge module are read: %s' % sorted(where))
BAD = [
    (fields.FreeRow('BSSAP', 'bssmap.clearCommand', 'cause.causeValue', 'x'), None),
    (fields.FreeRow('BSSAB', '*', 'x', 'x'), 'no interface BSSAB'),
    (fields.FreeRow('DTAP', 'mm.locationUpdateAccepted', 'nsd', 'x'), 'DTAP has no message type mm.locationUpdateAccepted'),
    (fields.FreeRow('DTAP', '*', 'tiOrSkip..tio', 'x'), '"tiOrSkip..tio" is no field path'),
    (fields.FreeRow('RANAP', '*', 'protocolIEs[*].value_.causes', 'x'), 'no type of RANAP has a field causes'),
    (fields.FreeRow('GSUP', '*', '/ies[*].val.imsi', ' '), 'no reason'),
]


class One:
    def __init__(self, row):
        self.free = [row]


for row, want in BAD:
    got = fields.table_problems(One(row), names)
    check((not got) if want is None else (len(got) == 1 and want in got[0]),
          'a row %s: %s' % (row, got or 'well formed'))
check('bssmap.assignmentRequest' in names['BSSAP'][0] and 'cc.setup' in names['DTAP'][0] and
      'rAB_AssignmentRequest' in names['RANAP'][0] and 'MNCC_RTP_CREATE' in names['MNCC'][0] and
      'deliver_sm' in names['SMPP'][0] and 'sGsAP_PAGING_REQUEST' in names['SGsAP'][0],
      'the message types as the protocol modules define them')

sys.exit(1 if failures else 0)
