#!/usr/bin/env python3
"""Checks the generated RANAP-PDU-Contents and RANAP-PDU-Descriptions code
against a list of what other modules and logs name in it:

  descriptor <name>
      a type, field or instance descriptor of that name exists in either
      module;
  alternative <set> <row> <name>
      the open type constrained by the information-object set <set> decodes
      an IE or extension whose id is that of row <row> as alternative <name>;
  procedure <open type> <n> <procedure> <alternative>
      alternative <n> of the message open type <open type> (InitiatingMessage,
      SuccessfulOutcome, UnsuccessfulOutcome or Outcome) is chosen by the
      procedure code of elementary procedure <procedure> and is named
      <alternative>; the list holds every alternative of the four open types,
      so one missing or out of order shows.

Names are written as in the generated code with single underscores.

usage: check_pdu_procedures.py <generated code directory> <list file>...
"""
import glob
import os
import re
import sys

from check_names import list_lines, report


def read(gen, pattern):
    code = ''
    for f in sorted(glob.glob(os.path.join(gen, pattern))):
        with open(f) as fh:
            code += fh.read()
    return code


def resolutions(code):
    """Union class -> list of (compared constant, alternative), in the order
    the BER open-type resolution compares them."""
    found = {}
    for m in re.finditer(r'\nvoid (\w+)::BER_decode_opentypes\(.*?\n\}', code, re.S):
        steps = re.findall(r'if \(f_1 == (\w+)\) \{\s*union_selection = ALT_(\w+);', m.group(0))
        if steps:
            found[m.group(1)] = [(c.replace('__', '_'), a.replace('__', '_')) for c, a in steps]
    return found


def main():
    gen, lists = sys.argv[1], sys.argv[2:]
    contents = read(gen, 'RANAP_PDU_Contents*.cc')
    descriptions = read(gen, 'RANAP_PDU_Descriptions.cc')
    descr = set(re.findall(r'TTCN_Typedescriptor_t [A-Za-z0-9_]+ = \{ "([^"]+)"',
                           contents + descriptions))
    rows = {}
    for steps in resolutions(contents).values():
        for const, alt in steps:
            m = re.fullmatch(r'(\w+?)_(\d+)_id', const)
            if m:
                rows[(m.group(1), int(m.group(2)))] = alt
    pdu = resolutions(descriptions)
    seen = {}
    failures = []
    for where, words in list_lines(lists):
        if words[0] == 'descriptor':
            if words[1] not in descr:
                failures.append(f'{where}: no descriptor named "{words[1]}"')
        elif words[0] == 'alternative':
            key = (words[1], int(words[2]))
            if key not in rows:
                failures.append(f'{where}: no open type compares with row {key[1]} of {key[0]}')
            elif rows[key] != words[3]:
                failures.append(f'{where}: row {key[1]} of {key[0]} selects {rows[key]},'
                                f' expected {words[3]}')
        elif words[0] == 'procedure':
            union, n, proc, alt = words[1] + '_value___type', int(words[2]), words[3], words[4]
            steps = pdu.get(union, [])
            seen[union] = max(seen.get(union, 0), n)
            want = (proc + '_procedureCode', alt)
            if n > len(steps) or steps[n - 1] != want:
                got = steps[n - 1] if n <= len(steps) else None
                failures.append(f'{where}: {union} alternative {n} is {got}, expected {want}')
        else:
            failures.append(f'{where}: unknown line kind "{words[0]}"')
    for union, n in seen.items():
        if len(pdu.get(union, [])) != n:
            failures.append(f'{union} has {len(pdu.get(union, []))} alternatives, the list {n}')
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
