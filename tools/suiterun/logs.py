"""The executor's log files of a run merged by time (ttcn3_logmerge) and cut into one
file per test case: <logs>/<Module>.<TC>.log, from its "started" to its verdict."""
import glob
import os
import re
import subprocess

from . import reader


def component_logs(exec_dir):
    out = []
    for path in sorted(glob.glob(os.path.join(exec_dir, '*.log'))):
        base = os.path.basename(path)
        if base == 'console.log' or base.startswith('junit-'):
            continue
        out.append(path)
    return out


def merge(exec_dir, logs, qualify):
    """Writes <logs>/<Module>.<TC>.log for each test case that started in the part whose
    executor files are in exec_dir; returns {Module.TC: path}."""
    files = component_logs(exec_dir)
    if not files:
        return {}
    merged = os.path.join(exec_dir, 'merged.tmp')
    with open(merged, 'wb') as out, open(os.path.join(exec_dir, 'logmerge.err'), 'wb') as err:
        subprocess.call(['ttcn3_logmerge'] + files, stdout=out, stderr=err)
    written = {}
    current = None
    out = None
    with open(merged, encoding='utf-8', errors='replace') as f:
        for line in f:
            m = reader.STARTED.search(line)
            if m and (current is None or reader.STAMP.match(line)):
                if out:
                    out.close()
                current = qualify(m.group(1))
                path = os.path.join(logs, current + '.log')
                out = open(path, 'w', encoding='utf-8')
                written[current] = path
            if out:
                out.write(line)
                fm = reader.FINISHED.search(line)
                if fm and qualify(fm.group(1)) == current:
                    # The verdict's own continuation lines, if any, are dropped with the
                    # lines between test cases.
                    out.close()
                    out, current = None, None
    if out:
        out.close()
    os.unlink(merged)
    return written


VERDICT_LINE = re.compile(r'setverdict\(|Verdict: |Dynamic test case error|testcase\.stop|'
                          r'Final verdict of PTC|Local verdict of ')


# Components that ended without a verdict of their own say nothing about the outcome.
NO_VERDICT = re.compile(r'(Final verdict of PTC: none|: none \(none -> none\)|'
                        r'Local verdict of MTC: none)\s*$')


def verdict_lines(path, limit=40):
    """The lines of a merged log that set or report verdicts."""
    out = []
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                if VERDICT_LINE.search(line) and not NO_VERDICT.search(line):
                    out.append(line.rstrip('\n'))
                    if len(out) >= limit:
                        break
    except OSError:
        pass
    return out


def times(path):
    """(start, end, verdict step) times of a merged test case log: its first and last
    stamped lines and the first setverdict that set its final verdict."""
    start = end = step = None
    final = None
    lines = []
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            lines = f.readlines()
    except OSError:
        return None, None, None
    for line in lines:
        t = reader.stamp(line)
        if t is None:
            continue
        if start is None:
            start = t
        end = t
        m = reader.FINISHED.search(line)
        if m:
            final = m.group(2)
    if final:
        pat = re.compile(r'setverdict\(%s\)' % final)
        for line in lines:
            if pat.search(line):
                step = reader.stamp(line)
                if step is not None and final != 'pass':
                    break
        if final == 'error' or step is None:
            for line in lines:
                if 'Dynamic test case error' in line and reader.stamp(line) is not None:
                    step = reader.stamp(line)
                    break
    return start, end, step


# What MSC_Common.f_init logs as its last line, once the MSC's peers are up (the VTY
# configured, the RANs reset, the emulations started and the HLR connected).
SETUP_DONE = 'f_init: set-up done'
# The StatsD checker's word on each report of a metric it was asked to check.
STATSD_CHECK = re.compile(r'(?:EXP match: |EXP mismatch: |Ignoring metric mismatch metric=)'
                          r'\{ name := "([^"]+)"|Timeout waiting for (\S+) \(min: ')


# A counter of the MSC outside the table of MSC_Settings.mp_stat_counters that moved while the
# test case's handlers ran (handler/MSC_Stat_Counters.ttcn): SUITE-STAT-MOVED|<name>|<move>.
STAT_MOVED = re.compile(r'SUITE-STAT-MOVED\|([^|"]+)\|([-+]?\d+)')


def stat_moved(path):
    """[(counter, move)] of a merged test case log, in the order logged."""
    out = []
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                m = STAT_MOVED.search(line)
                if m:
                    out.append((m.group(1), m.group(2)))
    except OSError:
        pass
    return out


def phases(path):
    """{'setup_end': time, 'statsd_checks': [(time, metric name)]} of a merged test case
    log: the end of its set-up (None where f_init did not finish) and each report of a
    metric that its StatsD checks looked at."""
    setup_end, checks = None, []
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                if setup_end is None and line.rstrip().endswith(SETUP_DONE):
                    setup_end = reader.stamp(line)
                m = STATSD_CHECK.search(line)
                if m:
                    t = reader.stamp(line)
                    if t is not None:
                        checks.append((t, m.group(1) or m.group(2)))
    except OSError:
        pass
    return {'setup_end': setup_end, 'statsd_checks': checks}
