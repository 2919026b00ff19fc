#!/usr/bin/env python3
"""Checks the generated RANAP-IEs and RANAP-Containers code against the names
and extension instance numbering listed in RANAP_IEs_names.txt.

usage: check_names.py <names file> <generated code directory>
"""
import glob
import os
import re
import sys


def list_lines(paths):
    """(place, words) of each line of the list files that says something;
    a "#" starts a comment."""
    for path in paths:
        with open(path) as fh:
            for lineno, line in enumerate(fh, 1):
                words = line.split('#', 1)[0].split()
                if words:
                    yield f'{path}:{lineno}', words


def main():
    names_file, gen = sys.argv[1], sys.argv[2]
    files = sorted(glob.glob(os.path.join(gen, 'RANAP_IEs*.cc'))) + \
        [os.path.join(gen, 'RANAP_Containers.cc')]
    code = ''
    for f in files:
        with open(f) as fh:
            code += fh.read()
    with open(os.path.join(gen, 'RANAP_IEs.hh')) as fh:
        header = fh.read()

    descr = set(re.findall(r'TTCN_Typedescriptor_t [A-Za-z0-9_]+ = \{ "([^"]+)"', code))
    aliases = dict(re.findall(
        r'const TTCN_Typedescriptor_t& ([A-Za-z0-9_]+)_descr_ = ([A-Z]+)_descr_;', code))
    # Owner of each extension container: the descriptor of an iE-Extensions
    # field names the container's parts.
    owner = {}
    for name, inst in re.findall(
            r'descr_ = \{ "@RANAP-IEs\.([^"]+)\.iE-Extensions", [^}]*?'
            r'ProtocolExtensionContainer_RANAP__IEs_inst(\d+)_json_', code):
        owner[int(inst)] = name.replace('-', '_')
    # Element type of each container class.
    field = {}
    for inst, body in re.findall(
            r'\nclass _root_RANAP__Containers_ProtocolExtensionContainer_RANAP__IEs_inst(\d+)'
            r' : public Base_Type \{(.*?)\n\};', header, re.S):
        m = re.search(r'ProtocolExtensionField_RANAP__IEs_inst(\d+)', body)
        field[int(inst)] = int(m.group(1)) if m else None

    failures = []
    with open(names_file) as fh:
        for lineno, line in enumerate(fh, 1):
            words = line.split()
            if not words or words[0].startswith('#'):
                continue
            where = f'{names_file}:{lineno}'
            if words[0] == 'descriptor':
                if words[1] not in descr:
                    failures.append(f'{where}: no descriptor named "{words[1]}"')
            elif words[0] == 'alias':
                cname = words[1].split('.', 1)[1].replace('_', '__').replace('-', '__')
                if aliases.get(cname) != words[2]:
                    failures.append(f'{where}: {words[1]} is not coded with the {words[2]} descriptor')
            elif words[0] == 'container':
                n = int(words[1])
                if owner.get(n) != words[2]:
                    failures.append(f'{where}: container {n} belongs to {owner.get(n)}, expected {words[2]}')
                if len(words) > 3 and field.get(n) != int(words[3]):
                    failures.append(f'{where}: container {n} holds field {field.get(n)}, expected {words[3]}')
            else:
                failures.append(f'{where}: unknown line kind "{words[0]}"')
    total = len(owner)
    if total != 94:
        failures.append(f'expected 94 extension containers, found {total}')
    return report(failures)


def report(failures):
    """Prints the mismatches and gives the exit status."""
    for f in failures:
        print(f)
    print(f'{len(failures)} mismatches')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
