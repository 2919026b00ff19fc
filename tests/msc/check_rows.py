#!/usr/bin/env python3
"""The tables of rows (MSC_Rows f_rows_run) against their own tables: each fact once.

A table's rows run on the subscribers from its first index on, one a row; its behaviour finds
its row as the subscriber's place after that first (f_rows_index, f_rows_index_ran where the
table runs on A and on Iu from firsts of their own).  Written a second time, such a fact drifts
without a word: an Iu first written as the A first plus a number, and a behaviour that takes the
row "mod" that number, play row 0 under row 50's name once the table has 51 rows; a count
written out plays too few rows, or f_rows_run refuses the table when it runs.  This check reads
msc/*.ttcn and reports

- a call of f_rows_run whose count is not lengthof(...) of the table it walks;
- a table's first index written as another first plus or minus a number ("c_x_first + 50"):
  the place of a table among others is a constant of its own, or its row times lengthof;
- a row's place (f_rows_index, f_rows_index_ran) taken further by arithmetic ("mod 50").

A table whose rows are filtered from a larger one by the RAN or an activity has no constant
whose lengthof is its count; ALLOWED names each such test case and why, and an entry that no
longer needs its place is reported too.  f_rows_run compares such a count with the table's
length when it runs.

    check_rows.py SOURCE_DIR [--text MODULE=FILE]...

--text reads FILE in place of msc/MODULE.ttcn, so that the check can be seen failing on a
copy that drifts.  Exits 1 when anything is reported."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
from suiterun import reader  # noqa: E402
sys.path.insert(0, HERE)
from check_subscribers import split_args  # noqa: E402

# test case: why its count or first is no lengthof of a constant
ALLOWED = {
    'TC_id_change_silent_call': 'c_id_changes and the activity\'s own rows (f_id_change_kinds)',
    'TC_id_change_sms': 'c_id_changes and the activity\'s own rows, after the silent call\'s',
    'TC_id_change_ussd': 'c_id_changes and the activity\'s own rows, after the SMS\'s',
    'TC_id_change_paging': 'c_id_changes and the activity\'s own rows, after the USSD\'s',
    'TC_id_change_held_call': 'c_id_changes and the activity\'s own rows, after the paging\'s',
    'TC_iu_msg_type_revision': 'the rows of c_msg_type_rows that Iu-CS carries (f_msg_type_table)',
    'TC_sgsap_msg_type_cp': 'the R99 CP-DATA rows of c_msg_type_rows (f_sgs_msg_type_table)',
    'TC_call_addr_family': 'the rows of c_call_addr_rows that run on A (f_call_addr_rows_of)',
    'TC_iu_call_addr_family': 'the rows of c_call_addr_rows that run on Iu (f_call_addr_rows_of)',
    'TC_smpp_limits': 'rows made by loops over fields, codings and headers (f_smpp_limit_rows)',
    'TC_smpp_sar_limits': 'a row made per coding (f_smpp_sar_rows)',
}

_DEF = re.compile(r'^(?:private\s+)?(?:testcase|function|altstep)\s+(\w+)\s*\(', re.M)
_FIRST_OFFSET = re.compile(r'\b(c_\w*first\w*)\s*([+-])\s*(\d+)\b')
_INDEX_ARITH = re.compile(r'\bf_rows_index(?:_ran)?\s*\(')


def _definition_at(text, pos):
    """The name of the definition whose text holds pos."""
    name = None
    for m in _DEF.finditer(text):
        if m.start() > pos:
            break
        name = m.group(1)
    return name


def findings(texts):
    """[(definition, text)] of what drifts, in module order; the ALLOWED entries used."""
    out, used = [], set()
    for mod in sorted(texts):
        text = reader.strip_comments(texts[mod], strings=False)
        for m in re.finditer(r'\bf_rows_run\s*\(', text):
            where = _definition_at(text, m.start())
            if where == 'f_rows_run':
                continue
            op = m.end() - 1
            end = reader.closing(text, op)
            args = split_args(text[op + 1:end])
            count = [a.split(':=', 1)[1].strip() for a in args if re.match(r'count\s*:=', a)]
            if not count and len(args) > 3:
                count = [args[3]]
            if count and not count[0].startswith('lengthof'):
                if where in ALLOWED:
                    used.add(where)
                else:
                    out.append((mod, where, 'f_rows_run with count := %s: the table\'s rows are '
                                'lengthof(...) of the table it walks' % count[0]))
        for m in _FIRST_OFFSET.finditer(text):
            where = _definition_at(text, m.start())
            if where in ALLOWED:
                used.add(where)
                continue
            out.append((mod, where, '%s %s %s: a table\'s first written as another\'s plus a number; give '
                        'it a constant of its own, or its place as c_row * lengthof(c_rows)' % m.groups()))
        for m in _INDEX_ARITH.finditer(text):
            op = m.end() - 1
            end = reader.closing(text, op)
            after = text[end + 1:end + 40].lstrip()
            arith = re.match(r'(mod|rem|[-+*/])\s*\w+', after)
            if arith:
                out.append((mod, _definition_at(text, m.start()),
                            '%s) %s: a row\'s place taken further; a table on A and Iu finds its row by '
                            'f_rows_index_ran(first, iu_first)' % (text[m.start():end], arith.group(0))))
    for tc in sorted(set(ALLOWED) - used):
        out.append(('check_rows.py', tc, 'allowed a count or first that is no lengthof, and needs it no longer: '
                    'take it out of ALLOWED'))
    return out


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    msc = os.path.join(src, 'msc')
    texts = {}
    for name in sorted(os.listdir(msc)):
        if name.endswith('.ttcn'):
            with open(os.path.join(msc, name)) as f:
                texts[name[:-5]] = f.read()
    for i, a in enumerate(argv):
        if a == '--text':
            mod, path = argv[i + 1].split('=', 1)
            with open(path) as f:
                texts[mod] = f.read()
    bad = findings(texts)
    for mod, where, what in bad:
        print('%s %s: %s' % (mod, where, what))
    print('%d tables of rows read: %d findings' %
          (sum(len(re.findall(r'\bf_rows_run\s*\(', t)) for t in texts.values()) - 1, len(bad)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
