"""One start of the executor for a part of a run, and another for the test cases it had not
run yet where it died.

The executor's main component can die inside a test case (the runtime's own internal errors,
"Message PTC_VERDICT arrived in invalid state", a crash of the process): the control part ends
with it, and every test case after that one would be lost.  So the part goes on where it
stopped: the test case the executor died in is an error naming the executor's words, and the
executable starts again with the planned test cases that had not run, by name, in their
order.  Every start appends to the same console.log, results and progress lines; its log files
get a prefix of their own (restart-<k>-) beside the first start's, so the test cases' logs
merge as usual; the starts' JUnit XML files become one file per module at the end, with the
test case the executor died in as an <error>.  A start that runs no test case at all is not
repeated (the executable or its configuration is at fault, not a test case)."""
import glob
import json
import os
import re
import signal
import subprocess
import sys
import xml.etree.ElementTree as ET

from . import expect, progress, reader

# What the executor (main controller, main component) says when the main component dies.
DEATH = re.compile(r'(Dynamic test case error: Internal error: .*|MTC terminated unexpectedly.*|'
                   r'The MTC terminated unexpectedly.*|Unexpected end of MTC connection.*|'
                   r'Unrecoverable error in control part.*|terminate called after throwing .*|'
                   r'Segmentation fault.*|core dumped.*)')
HOST_PREFIX = re.compile(r'^\s*(?:MTC|MC|HC)@[^:]*:\s*')


def death_words(lines):
    """The executor's words about the main component's death, once each, in order."""
    out = []
    for line in lines:
        if reader.FINISHED.search(line):
            continue  # a verdict's reason is the test case's, whatever it says
        m = DEATH.search(HOST_PREFIX.sub('', line.rstrip()))
        if m and m.group(1).strip() not in out:
            out.append(m.group(1).strip())
    return out


class Start:
    """The executor's output of one start, read line by line by progress.run."""

    def __init__(self, proc):
        self.proc = proc
        self.lines = []

    def readline(self):
        line = self.proc.stdout.readline()
        if line:
            self.lines.append(line)
        return line


def _restart_cfg(exec_dir, cfg, k):
    """The configuration of the k-th start again: the run's, with log files of its own."""
    path = os.path.join(exec_dir, 'restart-%d.cfg' % k)
    with open(path, 'w') as f:
        f.write('[INCLUDE]\n"%s"\n[LOGGING]\nLogFile := "restart-%d-%%e.%%h-%%r.%%s"\n'
                % (os.path.abspath(cfg), k))
    return path


# How many test cases a part plans before its executor binds the symbols of its libraries at
# its start (LD_BIND_NOW) instead of at their first call.  Each parallel component is a fork of
# the host controller; lazily bound, each writes its own copy of the libraries' tables as it
# calls into them (some 3000 page faults a component), and a test case starts a dozen or more
# components.  Bound once in the host controller, the components share them: on a host a set-up
# (to the end of f_init) is some 0.1 s shorter and the host controller's start some 0.3 to 0.5 s
# longer, so a part of a few test cases stays lazy.  Inside user-mode Linux, where every page
# fault and every page a component's end unmaps costs the guest a call into the host, the
# components' end after each test case took the guest's one CPU for many seconds (before the
# next test case could set up): there it is always bound at once.
BIND_NOW_FROM = 8


def _user_mode_linux():
    try:
        with open('/proc/cpuinfo', errors='replace') as f:
            return 'User Mode Linux' in f.read(4096)
    except OSError:
        return False


def executor_env(planned):
    """The executor's environment: this one, its symbols bound at once where that pays."""
    env = dict(os.environ)
    if len(planned) >= BIND_NOW_FROM or _user_mode_linux():
        env['LD_BIND_NOW'] = '1'
    return env


def run(exec_dir, logs_dir, exe, cfg, args, planned, qualify, results_path, total, part,
        follower=None, shard=None, out=sys.stdout, merger=None):
    """Runs the part to its end; returns the exit status of the last start (0 where the
    executor died and the starts after it ran every test case that was left)."""
    interrupted = []
    signal.signal(signal.SIGINT, lambda *a: interrupted.append(1))
    signal.signal(signal.SIGTERM, lambda *a: interrupted.append(1))
    console = os.path.join(exec_dir, 'console.log')
    left = list(planned)
    rows = []
    start_cfg, start_args, k, status = cfg, list(args), 0, 0
    env = executor_env(planned)
    while True:
        proc = subprocess.Popen(['ttcn3_start', exe, start_cfg] + start_args, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, text=True,
                                errors='replace', env=env)
        start = Start(proc)
        words = []

        def unfinished(tc):
            words[:] = death_words(start.lines)
            if words and not interrupted:
                return 'error', 'the executor died in this test case: ' + '; '.join(words)
            return None

        before = len(_read(results_path))
        progress.run(console, results_path, total, before, qualify, part=part, out=out, src=start,
                     follower=follower, shard=shard, ignore_sigint=False, unfinished=unfinished,
                     merger=merger, last=left[-1] if left else None)
        status = proc.wait()
        ended = _read(results_path)[before:]
        rows += ended
        words = words or death_words(start.lines)
        done = {r['name'] for r in ended}
        # The control part runs its test cases in the planned order: what is left is what
        # follows the last one that ended.
        last = max((i for i, tc in enumerate(left) if tc in done), default=-1)
        left = left[last + 1:]
        if interrupted or not words or not ended or not left:
            break
        k += 1
        say = ('run.sh: %sthe executor died (%s); starting it again with the %d test case%s '
               'that had not run' % ('[shard %s] ' % shard if shard else '', '; '.join(words),
                                     len(left), '' if len(left) == 1 else 's'))
        out.write(say + '\n')
        out.flush()
        with open(console, 'a') as f:
            f.write(say + '\n')
        keep_junit(exec_dir, k)
        start_cfg, start_args = _restart_cfg(exec_dir, cfg, k), left
    if k:
        join_junit(exec_dir, rows)
    return status


def _read(path):
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except OSError:
        return []


def _testcases(path):
    """{Module.TC: <testcase>} of a JUnit XML file, and its suite's time; a file that the
    executor left unfinished gives the complete elements it holds."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    m = re.search(r'<testsuite\b[^>]*\bname=[\'"]([^\'"]*)', text)
    t = re.search(r'<testsuite\b[^>]*\btime=[\'"]([0-9.]+)', text)
    module = m.group(1) if m else ''
    cases = {}
    for chunk in re.findall(r'<testcase\b[^>]*?/>|<testcase\b.*?</testcase>', text, flags=re.S):
        try:
            case = ET.fromstring(chunk)
        except ET.ParseError:
            continue
        cls = case.get('classname') or module
        cases['%s.%s' % (cls, case.get('name'))] = case
    return cases, float(t.group(1)) if t else 0.0


def _case(row):
    """The <testcase> of a result that no start's JUnit XML holds (a start that died writes
    none), as the executor's JUnit logger writes one."""
    module, tc = row['name'].split('.', 1)
    secs = max(0.0, (row.get('end') or 0) - (row.get('start') or 0))
    case = ET.Element('testcase', classname=module, name=tc, time='%.6f' % secs)
    v, reason = row['verdict'], row.get('reason') or ''
    if v == 'fail':
        ET.SubElement(case, 'failure', type='fail-verdict').text = reason
    elif v == 'error':
        ET.SubElement(case, 'error', type='DTE', message=reason).text = reason
    elif v in ('inconc', 'none', 'stopped'):
        ET.SubElement(case, 'skipped').text = ('no verdict (none)' if v == 'none' else v) + \
            (': ' + reason if reason else '')
    return case


def keep_junit(exec_dir, k):
    """The JUnit XML files of the starts before the k-th, out of the way of its own (the
    executor gives every start's file the same name)."""
    for path in glob.glob(os.path.join(exec_dir, 'junit-*.log')):
        os.rename(path, os.path.join(exec_dir, '.start-%d-%s.xml' % (k, os.path.basename(path))))


def join_junit(exec_dir, rows):
    """One junit-<Module>.log per module of all starts of the part: the test cases in the
    order they ran, each start's <testcase> where its file has one, the others (those of a
    start that died, the one it died in as an error with the executor's words) from the
    results."""
    files = sorted(glob.glob(os.path.join(exec_dir, '.start-*.xml'))) + \
        glob.glob(os.path.join(exec_dir, 'junit-*.log'))
    known, secs = {}, {}
    for path in files:
        cases, t = _testcases(path)
        known.update(cases)
        for name in cases:
            module = name.split('.', 1)[0]
            secs[module] = secs.get(module, 0.0) + t / max(1, len(cases))
        os.unlink(path)
    suites = {}
    for row in rows:
        module = row['name'].split('.', 1)[0]
        suites.setdefault(module, []).append(known.get(row['name']) if row['name'] in known and
                                              not row['reason'].startswith('the executor died')
                                              else _case(row))
    for module, cases in suites.items():
        vs = [expect.junit_verdict(c) for c in cases]
        root = ET.Element('testsuite', name=module, tests=str(len(cases)), failures=str(vs.count('fail')),
                          errors=str(vs.count('error')), skipped=str(vs.count('none')),
                          inconc=str(vs.count('inconc')), time='%.2f' % secs.get(module, 0.0))
        root.extend(cases)
        ET.indent(root)
        ET.ElementTree(root).write(os.path.join(exec_dir, 'junit-%s.log' % module),
                                   encoding='utf-8', xml_declaration=True)
