"""The scripted MSC's forms of the BSSMAP elements (bssmap.py FIXED_VALUE and TL16) against the
element walk's (the BssIe constants of emulation/inspection/Element_Coding_Walk.cc, which the
CTest Element_Coding_layout holds against the suite's types): every element the walk reads
without a one-octet length has the same form and value length here, and every element here
that the walk knows has the walk's form.  Prints each difference and fails on one; --root
checks another copy of the tree (its self-test's)."""
import argparse
import importlib.util
import os
import re
import sys

WALK = 'emulation/inspection/Element_Coding_Walk.cc'
BSSMAP = 'tests/msc/scripted_msc/bssmap.py'
_BSS_IE = re.compile(r'const BssIe \w+ \{0x([0-9A-Fa-f]+), "([^"]*)", BFmt::(\w+), (\d+), \d+\};')


def walk_formats(root):
    """{iei: (name, form, octets)} of the walk's BssIe constants."""
    with open(os.path.join(root, WALK)) as f:
        return {int(m.group(1), 16): (m.group(2), m.group(3), int(m.group(4)))
                for m in _BSS_IE.finditer(f.read())}


def scripted_formats(root):
    """{iei: (form, octets)} of bssmap.py's tables, TLV left out."""
    spec = importlib.util.spec_from_file_location('bssmap_checked', os.path.join(root, BSSMAP))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    out = {iei: ('T' if n == 0 else 'TV', n) for iei, n in mod.FIXED_VALUE.items()}
    out.update({iei: ('TL16', 0) for iei in mod.TL16})
    return out


def _form(form, n):
    return 'TV of %d octet%s' % (n, 's' if n != 1 else '') if form == 'TV' else form


def differences(root):
    walk, ours = walk_formats(root), scripted_formats(root)
    if not walk:
        return ['%s: no BssIe constant found' % WALK]
    out = []
    for iei, (name, form, n) in sorted(walk.items()):
        mine = ours.get(iei, ('TLV', 0))
        if (form, n if form == 'TV' else 0) != (mine[0], mine[1] if mine[0] == 'TV' else 0):
            out.append('0x%02X %s: %s in the walk, %s in the scripted MSC\'s bssmap.py'
                       % (iei, name, _form(form, n), _form(*mine)))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
    args = ap.parse_args()
    out = differences(args.root)
    for line in out:
        print(line)
    if out:
        sys.exit(1)
    print('the scripted MSC reads the %d BSSMAP elements of the walk in the walk\'s forms'
          % len(walk_formats(args.root)))


if __name__ == '__main__':
    main()
