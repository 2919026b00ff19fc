"""The executor's log files of a run merged by time (ttcn3_logmerge) and cut into one
file per test case: <logs>/<Module>.<TC>.log, from its "started" to its verdict."""
import glob
import os
import re
import subprocess
import threading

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
    return _merge_cut(exec_dir, files, logs, qualify)


def _merge_cut(exec_dir, files, logs, qualify, work=None):
    """ttcn3_logmerge of files, cut into <logs>/<Module>.<TC>.log: each test case from its
    "started" line to its verdict.  Returns {Module.TC: path}."""
    work = work or exec_dir
    merged = os.path.join(work, 'merged.tmp')
    with open(merged, 'wb') as out, open(os.path.join(exec_dir, 'logmerge.err'), 'ab') as err:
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


class Merger:
    """The part's test case logs merged as the run goes, each once the next test case has
    begun (its components have ended then: the main component starts the next one only after
    they have), in a thread of its own at the lowest priority, so that it takes the processor
    only where the test case that runs leaves it free.  The part's end merges what is left (the
    last test case) instead of the whole part's logs at once, which took most of the time after
    the last verdict of a long part (ttcn3_logmerge of thousands of files, 16 s of CPU for 257
    test cases).

    A test case's inputs: every log file whose first line lies within it whole (the parallel
    components it created: each has a file of its own), and of the files that began before it
    (the main component's, the host controller's) their lines from its start to its verdict,
    in a file of the same name (ttcn3_logmerge names a component by its file's name).  What
    is cut from that merge is what the whole part's merge would give it."""

    def __init__(self, exec_dir, logs, qualify):
        self.exec_dir, self.logs, self.qualify = exec_dir, logs, qualify
        self.work = os.path.join(exec_dir, 'merging')
        self.first = {}      # log file -> its first line's time
        self.cursor = {}     # file begun before a test case -> offset of its first line not taken
        self.heads = {}      # such a file -> its first line, which the slice starts with
        self.whole = set()   # files merged whole: not looked at again
        self.lingering = []  # those of the last test case merged, sliced for the next one
        self.own = set()     # the files of parallel components (the others live through the part)
        self.mtc = {}        # main component's log -> offset read to
        self.windows = []    # [name, start, verdict's time or None], in their order
        self.merged = 0      # windows merged so far
        self.written = {}
        self.lock = threading.Lock()
        self.wake = threading.Event()
        self.stopping = False
        self.final = False
        self.thread = None
        # Called in this thread with {Module.TC: path} merged so far, after each step as the
        # run goes (the report's pages: suite-tool's _Pages); not at the part's end.
        self.after = None

    def start(self):
        self.thread = threading.Thread(target=self._run, name='log-merge', daemon=True)
        self.thread.start()

    def nudge(self):
        """A test case has begun: the one before it can be merged."""
        self.wake.set()

    def _run(self):
        try:
            os.setpriority(os.PRIO_PROCESS, threading.get_native_id(), 19)
        except (OSError, AttributeError):
            pass
        while not self.stopping:
            self.wake.wait(1.0)
            self.wake.clear()
            if self.stopping:
                break
            with self.lock:
                self._step(final=False)
                written = dict(self.written)
            if self.after is not None and not self.stopping:
                self.after(written)

    def finish(self):
        """Merges what is left; returns {Module.TC: path} of the part."""
        self.stopping = True
        self.wake.set()
        if self.thread is not None:
            self.thread.join()
        with self.lock:
            self._step(final=True)
        try:
            os.rmdir(self.work)
        except OSError:
            pass
        return self.written

    def _classify(self):
        for path in component_logs(self.exec_dir):
            if path in self.first or path in self.whole:
                continue
            try:
                with open(path, 'rb') as f:
                    head = f.readline()
            except OSError:
                continue
            t = reader.stamp(head.decode('utf-8', 'replace')) if head.endswith(b'\n') else None
            if t is None:
                continue  # its first line not written yet
            self.first[path] = t
            self.heads[path] = head
            self.cursor[path] = len(head)
            if b'Main Test Component' in head:
                self.mtc[path] = 0
            elif b'Parallel Test Component started' in head:
                self.own.add(path)  # a component's own file, which ends with its test case

    def _windows(self):
        for path, offset in self.mtc.items():
            data = reader.read_from(path, offset)
            if data is None:
                continue
            whole = data.rfind(b'\n') + 1
            self.mtc[path] = offset + whole
            for raw in data[:whole].split(b'\n'):
                if b'est case ' not in raw:
                    continue
                line = raw.decode('utf-8', 'replace')
                if not reader.STAMP.match(line):
                    continue
                m = reader.STARTED.search(line)
                if m:
                    self.windows.append([self.qualify(m.group(1)), reader.stamp(line), None])
                    continue
                m = reader.FINISHED.search(line)
                if m and self.windows and self.windows[-1][0] == self.qualify(m.group(1)):
                    self.windows[-1][2] = reader.stamp(line)
        self.windows.sort(key=lambda w: w[1])

    def _step(self, final):
        self.final = final
        self._classify()
        self._windows()
        if final and self.merged + 1 < len(self.windows):
            # Those the run left (a machine whose processor the test cases kept busy, where this
            # thread's turn never came): in one merge, as the whole part's, from the first of
            # them on, instead of a ttcn3_logmerge start each.
            self._merge(self.windows[self.merged][1], None)
            self.merged = len(self.windows)
            return
        while self.merged < len(self.windows):
            name, begin, end = self.windows[self.merged]
            died = end is None and self.merged + 1 < len(self.windows)
            if died:
                # The executor died in it and was started again: it ends where the next
                # test case begins, as the whole part's merge cut it, and every component of
                # the dead executor has ended.
                end = self.windows[self.merged + 1][1] - 1e-6
            # (a test case that began after it: its components have all ended)
            if not final and (end is None or self.merged + 1 >= len(self.windows)):
                return
            self._merge(begin, end, died)
            self.merged += 1

    def _slice(self, path, begin, end, ended=False):
        """The lines of path from begin to end (None: to its end), from its cursor on; the
        cursor moves to the first line after end.  The last line of a component that has ended
        (ended) counts without its line end: one killed in the middle of a line leaves it so."""
        data = reader.read_from(path, self.cursor[path])
        if data is None:
            return b''
        tail = len(data) + 1
        if ended and data and not data.endswith(b'\n'):
            # (written as the component ended, whatever its time: the merge of the whole part
            # put it there too)
            tail = data.rfind(b'\n') + 1
            data += b'\n'
        out = []
        pos, taking = 0, False
        while True:
            nl = data.find(b'\n', pos)
            if nl < 0:
                break
            line = data[pos:nl + 1]
            t = reader.stamp(line.decode('utf-8', 'replace')) if line[:1].isdigit() else None
            if t is not None:
                if end is not None and t > end:
                    break
                # (in the file's order once begun, as the merge of the whole part cut it: a
                # component that ends writes a pending line with its earlier time last)
                taking = taking or t >= begin
            if taking or pos >= tail:
                out.append(line)
            pos = nl + 1
        self.cursor[path] += pos
        return b''.join(out)

    def _merge(self, begin, end, died=False):
        os.makedirs(self.work, exist_ok=True)
        files, new = [], []
        for path, t in sorted(self.first.items()):
            if end is not None and t > end:
                continue  # a later test case's
            part = self._slice(path, begin, end, self.final or died or path in self.lingering)
            if t >= begin and path in self.own:
                new.append(path)
            # (a file begun within it: its first line is this test case's too)
            if part or t >= begin:
                cut = os.path.join(self.work, os.path.basename(path))
                with open(cut, 'wb') as f:
                    f.write(self.heads[path] + part)
                files.append(cut)
        # A component of the test case before may still write its last lines ("Disconnected
        # from MC") after this one began, as the whole part's merge gave them to this one; by
        # the next test case's start it has ended.
        for path in self.lingering:
            self.whole.add(path)
            self.first.pop(path, None)
        self.lingering = new
        if files:
            self.written.update(_merge_cut(self.exec_dir, files, self.logs, self.qualify, self.work))
        for path in files:
            os.unlink(path)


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
    # (a stamp begins with a digit: the lines are tested for one before they are parsed, which
    # the report did for every line of every test case after the run)
    for line in lines:
        if line[:1].isdigit():
            start = reader.stamp(line)
            if start is not None:
                break
    for line in reversed(lines):
        if line[:1].isdigit():
            end = reader.stamp(line)
            if end is not None:
                break
    for line in lines:
        if 'finished. Verdict' in line:
            m = reader.FINISHED.search(line)
            if m and reader.stamp(line) is not None:
                final = m.group(2)
    if final:
        pat = re.compile(r'setverdict\(%s\)' % final)
        for line in lines:
            if 'setverdict(' in line and pat.search(line):
                step = reader.stamp(line)
                if step is not None and final != 'pass':
                    break
        if final == 'error' or step is None:
            for line in lines:
                if reader.dynamic_error(line) and reader.stamp(line) is not None:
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
                m = STAT_MOVED.search(line) if 'SUITE-STAT-MOVED' in line else None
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
                if setup_end is None and SETUP_DONE in line and line.rstrip().endswith(SETUP_DONE):
                    setup_end = reader.stamp(line)
                m = STATSD_CHECK.search(line) if ('EXP m' in line or 'metric mismatch' in line or
                                                  'Timeout waiting for ' in line) else None
                if m:
                    t = reader.stamp(line)
                    if t is not None:
                        checks.append((t, m.group(1) or m.group(2)))
    except OSError:
        pass
    return {'setup_end': setup_end, 'statsd_checks': checks}
