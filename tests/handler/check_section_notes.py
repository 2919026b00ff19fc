#!/usr/bin/env python3
"""The "Where:" notes of the message types' sections in handler/*_Checks.ttcn against the code.

Each section of a message type (its heading between two rule lines) opens with a note that
says where the type's other parts are: its receive step, its templates, its entry in the
element walk (emulation/inspection/Element_Coding_Walk.cc), its free rows and its self-test
module.  A note that names what was renamed or removed sends the next engineer nowhere, so
this check reads every note and finds, in the tree's sources:

- each module it names (BSC_ConnHdlr_Call_MO, MM_SGs_Checks_Test, L3_Templates): a .ttcn of
  that name; a function, altstep, template or constant after a module's name
  ("BSC_ConnHdlr_Call_MO f_mo_call_establish") defined in that module, any other one defined
  in some module of the tree;
- each walk entry ("bssmap_defs() 0x01", "dtap_defs() CC 0x2D, 0x2A"): a message of that type
  (and protocol discriminator, where one is given) in that table of Element_Coding_Walk.cc;
- a note in every section of the interfaces' Checks modules.

    check_section_notes.py SOURCE_DIR [CHECKS_MODULE ...]
    check_section_notes.py SOURCE_DIR --note TEXT     (one note's words, as a section's)

Prints each name it cannot find with its note's section, and exits 1 when there is one."""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from suiterun import reader  # noqa: E402

CHECKS = ['BSSMAP_Checks', 'DTAP_Checks', 'DTAP_MM_Checks', 'DTAP_CC_Checks', 'DTAP_SS_Checks',
          'DTAP_GCC_Checks', 'DTAP_SMS_Checks', 'RANAP_Checks', 'MNCC_Checks', 'MGCP_Checks', 'GSUP_Checks',
          'SGsAP_Checks', 'SMPP_Checks']

RULE = '/* ' + '-' * 20
_DEF = re.compile(r'^\s*(?:private\s+|public\s+|friend\s+)?(?:external\s+)?'
                  r'(?:function|altstep|testcase|signature|'
                  r'template(?:\s*\([^)]*\))?\s+[\w.]+|'
                  r'const\s+[\w.]+|'
                  r'modulepar\s+\w+)'
                  r'\s+(\w+)', re.M)
_MODULE = re.compile(r'^\s*module\s+(\w+)', re.M)
_NAME = re.compile(r'\b(?:f|as|tr|ts|t|c)_\w+\b')
_MODNAME = re.compile(r'\b[A-Z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+\b')
_WALK = re.compile(r'\b(\w+_defs)\(\)((?:\s*(?:,|and)?\s*(?:(?:MM|CC|SS|SMS)\s+)?0x[0-9A-Fa-f]+)+)')
_WALK_ENTRY = re.compile(r'(?:(MM|CC|SS|SMS)\s+)?0x([0-9A-Fa-f]+)')


def read_tree(src):
    """{module: stripped text} of every TTCN-3 module of the tree, and {name: modules} of the
    top-level definitions (a record's field of the same name is no definition)."""
    texts, defs = {}, {}
    for path in glob.glob(os.path.join(src, '**', '*.ttcn'), recursive=True):
        rel = os.path.relpath(path, src)
        if rel.startswith('build') or '/build' in rel.split(os.sep)[0]:
            continue
        with open(path, errors='replace') as f:
            text = reader.strip_comments(f.read(), strings=False)
        m = _MODULE.search(text)
        if not m:
            continue
        texts[m.group(1)] = text
        for d in _DEF.finditer(text):
            defs.setdefault(d.group(1), set()).add(m.group(1))
    return texts, defs


def sections(text):
    """(heading, note or None) for each section of a Checks module: the words between two rule
    lines, and the first comment after them where it starts with "Where:"."""
    lines = text.split('\n')
    out = []
    i = 0
    while i + 2 < len(lines):
        if lines[i].startswith(RULE) and lines[i + 2].startswith(RULE) and not lines[i + 1].startswith(RULE):
            heading = lines[i + 1].strip('/* ').strip()
            j = i + 3
            while j < len(lines) and lines[j].strip() == '':
                j += 1
            note = None
            if j < len(lines) and lines[j].startswith('/* Where:'):
                k = j
                while k < len(lines) and '*/' not in lines[k]:
                    k += 1
                note = ' '.join(re.sub(r'^\s*/?\*+/?\s?', '', l).replace('*/', '') for l in lines[j:k + 1])
            out.append((heading, note))
            i += 3
        else:
            i += 1
    return out


def walk_tables(src):
    """{table: [(pd, type)]} of Element_Coding_Walk.cc's message tables, and under '' the
    names of its functions."""
    with open(os.path.join(src, 'emulation', 'inspection', 'Element_Coding_Walk.cc')) as f:
        cc = f.read()
    tables = {'': set(re.findall(r'^[\w:<>&*, ]+?\b(\w+)\([^;{]*\)\s*\{', cc, re.M))}
    for m in re.finditer(r'&\s*(\w+_defs)\(\)\s*\{', cc):
        depth, i = 0, m.end() - 1
        while i < len(cc):
            if cc[i] == '{':
                depth += 1
            elif cc[i] == '}':
                depth -= 1
                if depth == 0:
                    break
            i += 1
        body = cc[m.end():i]
        tables[m.group(1)] = [(pd, int(t, 16)) for pd, t in
                              re.findall(r'\{\s*(?:PD_(\w+),\s*)?0x([0-9A-Fa-f]+),\s*"', body)]
    if 'Element_Coding_Bssmap.inc' in cc:
        # the BSSMAP table, which tools/element_registry.py writes from the types: its messages
        sys.path.insert(0, os.path.join(src, 'tools'))
        import element_registry
        tables['bssmap_defs'] = [('', code) for code in element_registry.WALKED]
        tables[''].add('bssmap_defs')
    return tables


def note_faults(note, texts, defs, tables):
    faults = []
    for m in _WALK.finditer(note):
        table = m.group(1)
        if table not in tables or not table:
            faults.append('%s(): no such table in Element_Coding_Walk.cc' % table)
            continue
        for pd, t in _WALK_ENTRY.findall(m.group(2)):
            code = int(t, 16)
            if not any(code == c and (not pd or pd == p) for p, c in tables[table]):
                faults.append('%s() has no message %s0x%s' % (table, pd + ' ' if pd else '', t.upper()))
    tokens = list(re.finditer(r'[\w.]+(?:\(\))?', note))
    for i, t in enumerate(tokens):
        w = t.group(0).rstrip('.')
        if w.endswith('()'):
            if not w.endswith('_defs()') and w[:-2] not in tables['']:
                faults.append('%s: no such function in Element_Coding_Walk.cc' % w)
            continue
        if w.endswith('.cc'):
            continue
        if _MODNAME.fullmatch(w) and not _NAME.fullmatch(w):
            if w not in texts:
                faults.append('%s: no such module' % w)
        elif _NAME.fullmatch(w):
            # "BSC_ConnHdlr_Call_MO f_mo_call_establish": the module's own; "MSC_Value_Checks_Test
            # (f_cc_cause_check)" names what the module tests, defined elsewhere
            adjacent = i and note[tokens[i - 1].end():t.start()].isspace()
            prev = tokens[i - 1].group(0).rstrip('.') if adjacent else ''
            if prev in texts and _MODNAME.fullmatch(prev):
                if prev not in defs.get(w, ()):
                    faults.append('%s: not defined in %s' % (w, prev))
            elif w not in defs:
                faults.append('%s: defined nowhere' % w)
    return faults


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    texts, defs = read_tree(src)
    tables = walk_tables(src)
    if len(argv) == 4 and argv[2] == '--note':
        faults = note_faults(argv[3], texts, defs, tables)
        for fault in faults:
            print('note: %s' % fault)
        return 1 if faults else 0
    modules = argv[2:] or CHECKS
    bad = notes = 0
    for mod in modules:
        with open(os.path.join(src, 'handler', mod + '.ttcn')) as f:
            secs = sections(f.read())
        for heading, note in secs:
            if note is None:
                print('%s: section "%s" has no "Where:" note' % (mod, heading))
                bad += 1
                continue
            notes += 1
            for fault in note_faults(note, texts, defs, tables):
                print('%s: section "%s": %s' % (mod, heading, fault))
                bad += 1
    print('%d notes of %d modules read, %d names not found' % (notes, len(modules), bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
