"""Expected verdicts: the JUnit XML of an earlier run, or lines of "Module.TC_x verdict"
(the results.txt that every run writes beside its report is such a file), against the
verdicts of this run; and what each test case of an earlier run took, for ./run.sh --shard
--durations."""
import os
import re
import xml.etree.ElementTree as ET

VERDICTS = ('none', 'pass', 'inconc', 'fail', 'error')


class Unreadable(Exception):
    pass


def junit_suites(path):
    """The <testsuite> elements of a JUnit XML file."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise Unreadable('%s is no JUnit XML file (%s)' % (path, e))
    return [root] if root.tag == 'testsuite' else list(root.iter('testsuite'))


def junit_testcases(path, suites=None):
    """[(Module.TC, its <testcase> element)] of a JUnit XML file (or of its suites), in its order."""
    out = []
    for suite in junit_suites(path) if suites is None else suites:
        module = suite.get('name') or ''
        for case in suite.iter('testcase'):
            name = case.get('name') or ''
            cls = case.get('classname') or module
            out.append((name if '.' in name else '%s.%s' % (cls, name) if cls else name, case))
    return out


def junit_verdict(case):
    if case.find('failure') is not None:
        return 'fail'
    if case.find('error') is not None:
        return 'error'
    if case.find('skipped') is not None:
        text = ' '.join((case.find('skipped').attrib.get('message', ''), case.find('skipped').text or ''))
        return 'none' if 'none' in text else 'inconc'
    return 'pass'


def _junit(path):
    return {MOVED.get(full, full): junit_verdict(case) for full, case in junit_testcases(path)}


# Test cases that moved to the module of the test cases that run them, by their names before:
# an expectation or a command line that names one so means it under its new name.
MOVED = {
    # run by MSC_Tests_Iu alone, which imports no test module
    'MSC_Tests.TC_reset_two_1iu': 'MSC_Tests_Iu.TC_reset_two_1iu',
}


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
        out[MOVED.get(parts[0], parts[0])] = parts[1]
    return out


def _text(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.read()
    except OSError as e:
        raise Unreadable('cannot read %s (%s)' % (path, e.strerror))


def read(path):
    """{Module.TC: verdict} of the file."""
    text = _text(path)
    if text.lstrip().startswith('<'):
        return _junit(path)
    return _lines(path, text)


# <logs>/results.txt: the verdicts of the run, one "Module.TC verdict" line each, with what
# the test case took after the "#" that --expect reads past; the skipped and stopped ones,
# which have no verdict to expect, as comments.
RESULTS = 'results.txt'
TOOK = re.compile(r'^\s*(\S+\.\S+)\s+[a-z]+\s*#\s*(\d+(?:\.\d+)?) s\b', flags=re.M)


def write_results(logs_dir, cases, title):
    path = os.path.join(logs_dir, RESULTS)
    with open(path, 'w', encoding='utf-8') as f:
        f.write('# The verdicts of the %s, for ./run.sh --expect;\n'
                '# after "#" what each test case took, for ./run.sh --shard I/N --durations.\n' % title)
        for c in cases:
            took = '  # %.3f s' % c['duration'] if c.get('duration') is not None else ''
            f.write('%s%s %s%s\n' % ('' if c['verdict'] in VERDICTS else '# ', c['name'], c['verdict'], took))
    return path


def durations(path):
    """{Module.TC: seconds} of an earlier run: the time of each test case of its JUnit XML, or
    of its results.txt (also given as the run's logs folder)."""
    if os.path.isdir(path):
        path = os.path.join(path, RESULTS)
    text = _text(path)
    if text.lstrip().startswith('<'):
        out = {}
        for full, case in junit_testcases(path):
            try:
                out[full] = float(case.get('time'))
            except (TypeError, ValueError):
                pass
        return out
    return {name: float(took) for name, took in TOOK.findall(text)}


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
