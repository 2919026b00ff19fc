#!/usr/bin/env python3
"""The one reader of the suite's sources (tools/suiterun/ttcn_source.py) on small sources made
here: what is a comment and what is a string, the lines a comment leaves, ASN.1's comments,
and the braces of a table with braces and quotes in its strings.  Then each tool that reads
the sources reads the tree through it: the deviation table, the free-field tables, the
layering check's imports.

  ttcn_source_test.py <source dir>"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(sys.argv[1], 'tools'))
from checks import check, failures  # noqa: E402
from suiterun import deviations, fields, ttcn_source  # noqa: E402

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
    got = ttcn_source.strip_comments(src, asn=asn)
    check(got == kept, '%s, strings kept: %r' % (what, got))
    got = ttcn_source.strip_comments(src, strings=False, asn=asn)
    check(got == empty, '%s, strings empty: %r' % (what, got))

TABLE = 'const T c_t := {\n  { "a{", "}b" },\n  { "q""}""", "x" }\n};\nconst T c_u := { 1 };\n'
check(ttcn_source.const_body(TABLE, 'c_t') == TABLE[TABLE.index('{'):TABLE.index('};') + 1],
      'a table\'s braces, those inside its strings not counted: %r' % ttcn_source.const_body(TABLE, 'c_t'))
check(ttcn_source.const_body(TABLE, 'c_u') == '{ 1 }', 'the next table found by its name')
check(ttcn_source.const_body(TABLE, 'c_v') is None and ttcn_source.const_body('c_v := { {', 'c_v') is None,
      'no table, or one that does not end: None')

# A constant's value read whole: nested lists, literals joined by "&", the module's charstring
# constants for their values, the comments between items kept, the escapes undone.
VALUES = ('const charstring c_w := "sh" & "all";\nconst T c_r := {\n  /* ---- part one ---- */\n'
          '  { "a \\"q\\"", "b" & "c", c_w, omit },\n  // a line comment\n  { "d""e", { 1, 2 } } /* tail */\n};\n')
got = ttcn_source.const_value(VALUES, 'c_r')
check(got == ['---- part one ----', ['a "q"', 'bc', 'shall', 'omit'], ['d"e', ['1', '2']], 'tail'] and
      isinstance(got[0], ttcn_source.Comment) and not isinstance(got[1][0], ttcn_source.Comment),
      'a constant\'s value: %r' % (got,))
check(ttcn_source.const_value(VALUES, 'c_none') is None, 'no such constant: None')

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
