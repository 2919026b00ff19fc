#!/usr/bin/env python3
"""Checks the generated RANAP-PDU-Contents code against lists of what other
modules and logs name in it: which information-object set resolves each open
type, with how many rows (RANAP_PDU_Contents_sets.txt), and which descriptor
names exist (RANAP_PDU_Contents_names.txt).

The toolset numbers the IE, extension and pair field instances in the order
in which it meets them in the module, so a message out of place or a missing
set shows here as a shifted number.

usage: check_pdu_sets.py <generated code directory> <list file>...
  list lines: <set> <rows> IE|ext|pair <instance>
              descriptor <name>
              instances IE|ext|pair <count>   (field instances of the module)
"""
import glob
import os
import re
import sys

from check_names import list_lines, report

KINDS = {'IE': r'ProtocolIE__Field', 'ext': r'ProtocolExtensionField',
         'pair': r'ProtocolIE__FieldPair'}
VALUE = {'IE': 'value___type', 'ext': 'extensionValue_type', 'pair': 'firstValue_type'}


def resolved_sets(code):
    """(kind, instance) -> (set name, number of rows) from the BER open-type
    resolution of each field's value type."""
    found = {}
    for kind, field in KINDS.items():
        pat = re.compile(r'\n void _root_RANAP__Containers_' + field +
                         r'_RANAP__PDU__Contents_inst(\d+)_' + VALUE[kind] +
                         r'::BER_decode_opentypes\(.*?\n\}', re.S)
        for m in pat.finditer(code.replace('\nvoid ', '\n void ')):
            rows = re.findall(r'f_1 == ([A-Za-z0-9_]+?)_(\d+)_id\b', m.group(0))
            if not rows:
                continue
            name = rows[0][0].replace('__', '_')
            found[(kind, int(m.group(1)))] = (name, len(rows))
    return found


def main():
    gen, lists = sys.argv[1], sys.argv[2:]
    code = ''
    for f in sorted(glob.glob(os.path.join(gen, 'RANAP_PDU_Contents*.cc'))):
        with open(f) as fh:
            code += fh.read()
    found = resolved_sets(code)
    with open(os.path.join(gen, 'RANAP_PDU_Contents.hh')) as fh:
        header = fh.read()
    descr = set(re.findall(r'TTCN_Typedescriptor_t [A-Za-z0-9_]+ = \{ "([^"]+)"', code))
    failures = []
    for where, words in list_lines(lists):
        if words[0] == 'instances':
            kind, want = words[1], int(words[2])
            have = len(set(re.findall(r'class _root_RANAP__Containers_' + KINDS[kind] +
                                      r'_RANAP__PDU__Contents_inst(\d+) ', header)))
            if have != want:
                failures.append(f'{where}: {have} {kind} field instances, expected {want}')
            continue
        if words[0] == 'descriptor':
            if words[1] not in descr:
                failures.append(f'{where}: no descriptor named "{words[1]}"')
            continue
        name, rows, kind, inst = words[0], int(words[1]), words[2], int(words[3])
        got = found.get((kind, inst))
        if got is None:
            failures.append(f'{where}: {kind} {inst} is resolved by no set, expected {name}')
        elif got != (name, rows):
            failures.append(f'{where}: {kind} {inst} is resolved by {got[0]} with {got[1]} rows,'
                            f' expected {name} with {rows}')
    return report(failures)


if __name__ == '__main__':
    sys.exit(main())
