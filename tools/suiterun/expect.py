"""Expected verdicts: the JUnit XML of an earlier run, or lines of "Module.TC_x verdict",
against the verdicts of this run."""
import re
import xml.etree.ElementTree as ET

VERDICTS = ('none', 'pass', 'inconc', 'fail', 'error')


class Unreadable(Exception):
    pass


def _junit(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise Unreadable('%s is no JUnit XML file (%s)' % (path, e))
    out = {}
    for suite in ([root] if root.tag == 'testsuite' else root.iter('testsuite')):
        module = suite.get('name') or ''
        for case in suite.iter('testcase'):
            name = case.get('name') or ''
            cls = case.get('classname') or module
            full = name if '.' in name else '%s.%s' % (cls, name) if cls else name
            if case.find('failure') is not None:
                verdict = 'fail'
            elif case.find('error') is not None:
                verdict = 'error'
            elif case.find('skipped') is not None:
                text = ' '.join((case.find('skipped').attrib.get('message', ''),
                                 case.find('skipped').text or ''))
                verdict = 'none' if 'none' in text else 'inconc'
            else:
                verdict = 'pass'
            out[full] = verdict
    return out


def _lines(path, text):
    out = {}
    for k, raw in enumerate(text.splitlines(), 1):
        line = re.sub(r'#.*', '', raw).strip()
        if not line:
            continue
        parts = line.split()
        if len(parts) != 2 or '.' not in parts[0] or parts[1] not in VERDICTS:
            raise Unreadable('%s:%d: expected "Module.TC_name verdict" (verdict one of %s), got "%s"'
                             % (path, k, ', '.join(VERDICTS), raw.strip()))
        out[parts[0]] = parts[1]
    return out


def read(path):
    """{Module.TC: verdict} of the file."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
    except OSError as e:
        raise Unreadable('cannot read %s (%s)' % (path, e.strerror))
    if text.lstrip().startswith('<'):
        return _junit(path)
    return _lines(path, text)


def compare(expected, results):
    """results: [(name, verdict, reason)] in run order.  Returns the lists
    regressions [(name, verdict, was, reason)], fixed [(name, was)], new [(name, verdict)],
    missing [(name, was)]."""
    regressions, fixed, new = [], [], []
    seen = set()
    for name, verdict, reason in results:
        seen.add(name)
        was = expected.get(name)
        if was is None:
            new.append((name, verdict))
        elif was == 'pass' and verdict != 'pass':
            regressions.append((name, verdict, was, reason))
        elif was != 'pass' and verdict == 'pass':
            fixed.append((name, was))
    missing = [(name, was) for name, was in expected.items() if name not in seen]
    return regressions, fixed, new, missing
