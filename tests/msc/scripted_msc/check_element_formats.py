"""The scripted MSC's forms of the BSSMAP elements (bssmap.py FIXED_VALUE and TL16, as it reads
and builds them) against the element walk's (the table tools/element_registry.py writes for
bssmap_defs() of emulation/inspection/Element_Coding_Walk.cc): every element the walk reads
without a one-octet length has the same form and value length here, and every element here
that the walk knows has the walk's form.  Both are read from the element's declaration in
protocols/bssap/BSSAP_Types.ttcn, so that a form changed there changes both; what the check
finds is a form the scripted MSC gives an element of its own (bssmap.py OWN_FORMS).  Prints
each difference and fails on one; --root checks another copy of the tree (its self-test's)."""
import argparse
import importlib.util
import os
import re
import sys

REGISTRY = 'tools/element_registry.py'
BSSMAP = 'tests/msc/scripted_msc/bssmap.py'


def _load(root, path, name):
    spec = importlib.util.spec_from_file_location(name, os.path.join(root, path))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def walk_formats(root):
    """{iei: (name, form, octets)} of the elements of the messages the walk judges, as the
    registry of the tree writes them into its table."""
    reg_mod = _load(root, REGISTRY, 'element_registry_checked')
    reg = reg_mod.Registry(root)
    out = {}
    for code in reg_mod.WALKED:
        for iei, _ in reg.messages[code].elements:
            e = reg.elements[iei]
            out[iei] = (e.name, e.form, e.octets or 0)
    return out


def scripted_formats(root):
    """{iei: (form, octets)} of bssmap.py's tables, TLV left out."""
    os.environ['DEZUD_SOURCE_ROOT'] = os.path.abspath(root)
    mod = _load(root, BSSMAP, 'bssmap_checked')
    out = {iei: ('T' if n == 0 else 'TV', n) for iei, n in mod.FIXED_VALUE.items()}
    out.update({iei: ('TL16', 0) for iei in mod.TL16})
    return out


def _form(form, n):
    return 'TV of %d octet%s' % (n, 's' if n != 1 else '') if form == 'TV' else form


def differences(root):
    walk, ours = walk_formats(root), scripted_formats(root)
    if not walk:
        return ['%s: no element of the walk\'s messages' % REGISTRY]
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
