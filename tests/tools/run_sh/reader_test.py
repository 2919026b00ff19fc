#!/usr/bin/env python3
"""The one reader of the suite's own artefacts (tools/suiterun/reader.py) on small ones made
here: what is a comment and what is a string in a source, the lines a comment leaves, ASN.1's
comments, the braces of a table with braces and quotes in its strings, a constant's value; a
control part's executes; a configuration's [EXECUTE] and module parameters; the executor's
lines of a test case's start and end and their time stamps; tshark's rows of a recording; a
module's parameters.  Then each tool that reads the sources reads the tree through it: the
deviation table, the free-field tables, the layering check's imports.

  reader_test.py <source dir>"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import deviations, fields, reader  # noqa: E402

# (what, source, asn, stripped with strings kept, stripped with strings left empty)
STRIP = [
    ('a line comment', 'x := 1; // y := 2\nz', False, 'x := 1;  \nz', 'x := 1;  \nz'),
    ('"//" and "/*" inside a string are no comment', 'c := "http://a/*b";', False,
     'c := "http://a/*b";', 'c := "";'),
    ('a doubled quote stays inside its string', 'c := "say ""//"" now"; // gone', False,
     'c := "say ""//"" now";  ', 'c := "";  '),
    ('a backslash escapes the quote after it, as the compiler reads it', 'c := "a\\"b"; // gone\nd', False,
     'c := "a\\"b";  \nd', 'c := "";  \nd'),
    ('a backslash escapes a backslash: the quote after them ends the string', 'c := "a\\\\"; // gone\nd',
     False, 'c := "a\\\\";  \nd', 'c := "";  \nd'),
    ('ASN.1: a backslash is an ordinary character', 'c "a\\" -- gone\nd', True, 'c "a\\"  \nd', 'c ""  \nd'),
    ('a block comment keeps the lines it spanned', 'a /* one\ntwo\n*/ b /* x */ c', False,
     'a \n\n b   c', 'a \n\n b   c'),
    ('"*/" inside a block comment\'s string still ends it', 'a /* "*/ b', False, 'a   b', 'a   b'),
    ('a block comment that does not end takes the rest', 'a /* b\nc', False, 'a \n', 'a \n'),
    ('ASN.1: a comment ends at the next "--" or the line\'s end', 'A -- one -- B -- two\nC', True,
     'A   B  \nC', 'A   B  \nC'),
    ('ASN.1: "//" is no comment', 'A // B', True, 'A // B', 'A // B'),
]

for what, src, asn, kept, empty in STRIP:
    got = reader.strip_comments(src, asn=asn)
    check(got == kept, '%s, strings kept: %r' % (what, got))
    got = reader.strip_comments(src, strings=False, asn=asn)
    check(got == empty, '%s, strings empty: %r' % (what, got))

TABLE = 'const T c_t := {\n  { "a{", "}b" },\n  { "q""}""", "x" }\n};\nconst T c_u := { 1 };\n'
check(reader.const_body(TABLE, 'c_t') == TABLE[TABLE.index('{'):TABLE.index('};') + 1],
      'a table\'s braces, those inside its strings not counted: %r' % reader.const_body(TABLE, 'c_t'))
check(reader.const_body(TABLE, 'c_u') == '{ 1 }', 'the next table found by its name')
check(reader.const_body(TABLE, 'c_v') is None and reader.const_body('c_v := { {', 'c_v') is None,
      'no table, or one that does not end: None')

# A constant's value read whole: nested lists, literals joined by "&", the module's charstring
# constants for their values, the comments between items kept, the escapes undone.
VALUES = ('const charstring c_w := "sh" & "all";\nconst T c_r := {\n  /* ---- part one ---- */\n'
          '  { "a \\"q\\"", "b" & "c", c_w, omit },\n  // a line comment\n  { "d""e", { 1, 2 } } /* tail */\n};\n')
got = reader.const_value(VALUES, 'c_r')
check(got == ['---- part one ----', ['a "q"', 'bc', 'shall', 'omit'], ['d"e', ['1', '2']], 'tail'] and
      isinstance(got[0], reader.Comment) and not isinstance(got[1][0], reader.Comment),
      'a constant\'s value: %r' % (got,))
check(reader.const_value(VALUES, 'c_none') is None, 'no such constant: None')

# A module's parameters: one declared alone with the comment above it, a block's introduction and
# its declarations' comments ("//" lines joined), a default over several lines; none in a comment
# or a string, a template one of type "template T", and a form not understood refused.
PARS = ('module M {\n/* Alone. */\nmodulepar float mp_a := 1.0;\nconst charstring c := "modulepar x";\n'
        '/* modulepar integer mp_gone := 0; */\n/* The block. */\nmodulepar {\n  // One,\n  // two.\n'
        '  charstring mp_b := "x;y";\n  R mp_c := {\n    1, 2\n  };\n  boolean mp_d\n}\n}\n')
check(reader.module_parameters(PARS) == ('M', [
    ('parameter', ('mp_a', 'float', '1.0', 'Alone.')), ('intro', 'The block.'),
    ('parameter', ('mp_b', 'charstring', '"x;y"', 'One, two.')),
    ('parameter', ('mp_c', 'R', '{\n    1, 2\n  }', '')), ('parameter', ('mp_d', 'boolean', '', ''))]),
    'a module\'s parameters: %r' % (reader.module_parameters(PARS),))
got = reader.module_parameters('module N { modulepar template integer mp_t := ?; }')
check(got == ('N', [('parameter', ('mp_t', 'template integer', '?', ''))]), 'a template modulepar: %r' % (got,))
try:
    reader.module_parameters('module N { modulepar integer mp_t, mp_u; }')
    check(False, 'a modulepar in a form not understood read all the same')
except ValueError as e:
    check('not a module parameter' in str(e), 'a form not understood refused: %s' % e)
# A configuration: its sections, the entries of [EXECUTE] (comments out, blanks and ";" apart),
# its module parameters, a value over several lines.
CFG = ('[MODULE_PARAMETERS]\nMSC_Settings.mp_a := 1\n*.mp_b := { "x",\n  "y" };\n[EXECUTE]\n'
       'MSC_Tests.TC_a; MSC_Tests.TC_b # one\n// two\nMSC_Tests_Iu.control\n[LOGGING]\nFileMask := LOG_ALL\n')
check(reader.cfg_execute(CFG) == ['MSC_Tests.TC_a', 'MSC_Tests.TC_b', 'MSC_Tests_Iu.control'],
      '[EXECUTE] read: %r' % reader.cfg_execute(CFG))
check(reader.cfg_settings(CFG) == {'MSC_Settings.mp_a': '1', '*.mp_b': '{ "x",\n  "y" }'},
      'module parameters read: %r' % reader.cfg_settings(CFG))
check('[EXECUTE]' not in reader.cfg_without(CFG, 'EXECUTE') and 'FileMask' in reader.cfg_without(CFG, 'EXECUTE'),
      'a configuration without its [EXECUTE]')
# A control part: its executes in order, one of another module's kept with its module, none in a
# comment or a string.
CONTROL = ('module M {\ncontrol {\n  execute(TC_a(), 5.0); /* execute(TC_x()) */\n  log("execute(TC_y())");\n'
           '  execute(Other.TC_b());\n  if (true) { execute(TC_c()); }\n}\n}\n')
check(reader.control_executes(CONTROL, 'M') == ['M.TC_a', 'Other.TC_b', 'M.TC_c'],
      'a control part read: %r' % reader.control_executes(CONTROL, 'M'))
check(reader.control_executes('module M { }', 'M') is None, 'no control part: None')
# The executor's lines: a test case's start and end with its verdict and reason, a time stamp.
END = '2026/Dec/30 10:21:09.123456 mtc TESTCASE Test case TC_a finished. Verdict: fail reason: "no; x"\n'
check(reader.finished(END) == ('TC_a', 'fail', '"no; x"') and
      reader.finished('Test case TC_a finished. Verdict: pass\n') == ('TC_a', 'pass', None) and
      reader.finished('Test case TC_a started.') is None, 'a finished line read: %r' % (reader.finished(END),))
check(reader.STARTED.search('10:21:09.1 mtc Test case TC_a started.').group(1) == 'TC_a' and
      abs(reader.stamp(END) - reader.stamp('2026/Dec/30 10:21:09.000000 x')) - 0.123456 < 1e-6 and
      reader.stamp('no stamp') is None, 'a started line and a time stamp read')
# A CTest run's time-only stamps past midnight count on into the next day, in one file and in
# another file whose first stamp is taken near the first file's; a dated stamp stays as it is.
c, d = reader.Clock(), None
a = [c.stamp('23:59:59.900000 x'), c.stamp('00:00:00.100000 x'), c.stamp('00:00:00.050000 x')]
d = reader.Clock(a[0])
b = [d.stamp('00:00:01.000000 x'), d.stamp('2026/Dec/30 10:21:09.000000 x')]
check([round(t - a[0], 2) for t in a[1:] + b[:1]] == [0.2, 0.15, 1.1] and
      b[1] == reader.stamp('2026/Dec/30 10:21:09.000000 x') and c.stamp('no stamp') is None,
      'stamps past midnight count on: %s %s' % (a, b))
# tshark's rows of a capture: one dict a frame, every field asked for there.
pcap = os.path.join(sys.argv[1], 'tests', 'msc', 'traces', 'recordings', 'a-location-update.pcap')
if os.path.exists(pcap):
    rows = reader.tshark_rows(pcap, ['frame.number', 'sccp.message_type', 'smpp.command_id'], check=False)
    frames = subprocess.run(['tshark', '-n', '-r', pcap], capture_output=True, text=True).stdout.splitlines()
    check(len(rows) == len(frames) and rows and [r['frame.number'] for r in rows] ==
          [str(i) for i in range(1, len(rows) + 1)] and any(r['sccp.message_type'] for r in rows) and
          not any(r['smpp.command_id'] for r in rows),
          "tshark's rows of a recording: %d of %d frames" % (len(rows), len(frames)))

# The tools read the tree through it.
root = sys.argv[1]
names = deviations.known_names()
check(len(names) > 100 and len(set(names)) == len(names) and all(deviations.NAME.match(n) for n in names),
      'the deviation table read whole: %d names' % len(names))
tables = fields.Tables()
check(len(tables.free) > 100 and all(r.reason for r in tables.free),
      'the free-field tables of handler/ read whole: %d rows' % len(tables.free))
out = subprocess.run([os.path.join(root, 'tools', 'check-layering'), '--root', root], capture_output=True,
                     text=True)
check(out.returncode == 0 and ' 0 faulty imports' in out.stdout,
      'the layering check reads the tree: %s' % (out.stdout.strip() or out.stderr.strip()))

sys.exit(1 if failures else 0)
