"""The executor's log files of a run merged by time (as ttcn3_logmerge merges them) and cut into
one file per test case: <logs>/<Module>.<TC>.log, from its "started" to its verdict."""
import datetime
import functools
import glob
import heapq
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


def _merge_cut(exec_dir, files, logs, qualify, work=None, merger=None):
    """ttcn3_logmerge of files, cut into <logs>/<Module>.<TC>.log: each test case from its
    "started" line to its verdict.  Returns {Module.TC: path}.  merger: the Merger whose step
    this is, which the part's end may raise or take over (Merger.check)."""
    work = work or exec_dir
    merged = os.path.join(work, 'merged.tmp')
    check = merger.check if merger is not None else None
    try:
        with open(merged, 'wb') as out, open(os.path.join(exec_dir, 'logmerge.err'), 'ab') as err:
            proc = subprocess.Popen(['ttcn3_logmerge'] + files, stdout=out, stderr=err)
            if merger is not None:
                merger.proc = proc
            try:
                if check is not None:
                    check()  # (a raise asked for before the process was known)
                proc.wait()
            finally:
                if merger is not None:
                    merger.proc = None
                proc.wait()
        if check is not None:
            check()
        with open(merged, encoding='utf-8', errors='replace') as f:
            return _cut(f, logs, qualify, check)
    finally:
        os.unlink(merged)


def _cut(lines, logs, qualify, check=None):
    """The merged lines cut into <logs>/<Module>.<TC>.log; returns {Module.TC: path}.  check:
    called now and then (a merge that the part's end may take over)."""
    written = {}
    current = None
    out = None
    try:
        for k, line in enumerate(lines):
            if check is not None and not k % 2048:
                check()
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
    finally:
        if out:
            out.close()
    return written


# The merge of ttcn3_logmerge, done here: ttcn3_logmerge asks the system for the time zone and
# its input's position at every line (a stat and an lseek: 870,000 system calls for a part of 38
# test cases), which inside user-mode Linux, where every system call is trapped, took it a minute
# of the guest's processor for what it does on a host in 2 s.  Its rules, as it merges files of
# the executor's DateTime stamps: an entry is a line that starts with such a stamp (a month the
# stamp names, two-digit day and time fields, six-digit fraction; fields out of range counting on
# as its calendar counts them: day 32 of January is 1 February) and the lines after it that do
# not; the entries of all files in the order of their stamps, a tie in the order of the files;
# a file's entries in the file's order (one that comes with an earlier stamp than the entry
# before it is taken as it comes, with a warning); the component's name, the file name's part
# after its last "-" up to the next ".", after each entry's stamp; a line end after a file's
# last line that has none.  A file whose first line has no such stamp is left out by
# ttcn3_logmerge with a warning: a merge with one (or a file name without a "-") is left to it.
_STAMP = re.compile(rb'(\d{4})/(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)/(\d\d) '
                    rb'(\d\d):(\d\d):(\d\d)\.(\d{6})')
_MONTH = {m.encode(): i for m, i in reader.MONTHS.items()}
# The most that a merge here holds of its files at once; a larger one is ttcn3_logmerge's, from
# files.
HELD = 256 << 20


def _mergeable(inputs):
    """Whether the merge of inputs [(file name, its lines)] is done here (see _STAMP)."""
    return (sum(len(data) for _, data in inputs) <= HELD and
            all('-' in name and _STAMP.match(data) for name, data in inputs))


@functools.lru_cache(maxsize=None)
def _month_days(year, month):
    return datetime.date(year, month, 1).toordinal()


def _entries(name, data, err):
    """(the stamp's microseconds, the entry's text with the component's name) of each entry of
    a file's lines, in the file's order."""
    comp = b' ' + name.rsplit('-', 1)[1].split('.')[0].encode()
    lines = data.split(b'\n')
    if not lines[-1]:
        lines.pop()
    text, key, last = None, None, None
    for n, line in enumerate(lines, 1):
        m = _STAMP.match(line) if line[4:5] == b'/' else None
        if m is None:
            text.append(line)
            continue
        if text is not None:
            yield key, b'\n'.join(text) + b'\n'
        y, mon, d, hh, mi, ss, us = m.groups()
        key = ((((_month_days(int(y), _MONTH[mon]) + int(d) - 1) * 24 + int(hh)) * 60 + int(mi)) * 60 +
               int(ss)) * 1000000 + int(us)
        if last is not None and key < last:
            err.write(b'ttcn3_logmerge: warning: timestamp is in wrong order in file %s line %d\n'
                      % (name.encode(), n))
        last = key
        text = [line[:27] + comp + line[27:]]
    if text is not None:
        yield key, b'\n'.join(text) + b'\n'


def _merged(inputs, err, check=None):
    """The lines of inputs [(file name, its lines)] merged as ttcn3_logmerge merges those
    files, read back as text as the merge's output file is (universal line ends)."""
    streams = [_entries(name, data, err) for name, data in inputs]
    for k, (_, text) in enumerate(heapq.merge(*streams, key=lambda e: e[0])):
        if check is not None and not k % 2048:
            check()
        text = text.decode('utf-8', 'replace')
        if '\r' in text:
            text = text.replace('\r\n', '\n').replace('\r', '\n')
        if text.find('\n') == len(text) - 1:
            yield text
        else:
            for line in text[:-1].split('\n'):
                yield line + '\n'


class _TakenOver(Exception):
    """The part's end takes over the merge: the step under way is dropped, its state as it was
    before the step."""


class Merger:
    """The part's test case logs merged as the run goes, each once the next test case has
    begun (its components have ended then: the main component starts the next one only after
    they have), in a thread of its own at the lowest priority, so that it takes the processor
    only where the test cases that run leave it free; test cases that it could not merge in
    time (a processor that the test cases keep busy) are merged together once it has a turn,
    in one merge as the whole part's, not one each.  The part's end merges what is left (the
    last test case, and any that the run left) in one merge, instead of the whole part's logs
    at once, which took most of the time after the last verdict of a long part (ttcn3_logmerge
    of thousands of files, 16 s of CPU for 257 test cases).  The merge is done here, as
    ttcn3_logmerge does it (_merged), where it can be: inside user-mode Linux ttcn3_logmerge's
    system calls cost it ten times the merge's own work.

    From the part's end on (its last test case's verdict, ending(), or finish()) the end waits
    for this thread: it then runs at the priority of the end's own steps, and so does a
    ttcn3_logmerge it runs.  Where the system does not let a process raise a priority back (a
    user without the privilege), the end takes the merge over instead: the thread drops the
    step under way, its state as it was before the step, and the end merges from there, so
    that nothing the end waits for stays at the lowest priority.

    A test case's inputs: every log file whose first line lies within it whole (the parallel
    components it created: each has a file of its own), and of the files that began before it
    (the main component's, the host controller's) their lines from its start to its verdict,
    under the file's name (the merge names a component by its file's name).  What is cut from
    that merge is what the whole part's merge would give it."""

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
        self.tid = None         # the thread's own id (its priority is its own)
        self.proc = None        # its ttcn3_logmerge under way
        self.ended = False      # the part's end has begun
        self.taken_over = False  # the end merges what the thread has not committed
        self.priority = os.getpriority(os.PRIO_PROCESS, 0)  # the part's own step's, the end's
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
        self.tid = threading.get_native_id()
        try:
            os.setpriority(os.PRIO_PROCESS, self.tid, 19)
        except (OSError, AttributeError):
            pass
        if self.ended:
            self._raise()  # (the end began before this thread had its id)
        while not self.stopping:
            self.wake.wait(1.0)
            self.wake.clear()
            if self.stopping:
                break
            with self.lock:
                try:
                    self._step(final=False)
                except _TakenOver:
                    break
                written = dict(self.written)
            if self.after is not None and not self.stopping:
                self.after(written)

    def ending(self):
        """The part's end has begun (its last test case has ended): from here on it waits for
        this thread, which so runs at the end's priority (that of the caller, the part's own
        step), or, where it cannot be raised, drops what it does for the end to merge."""
        if self.ended:
            return
        self.ended = True
        if self.thread is not None and self.tid is not None:
            self._raise()

    def _raise(self):
        for pid in (self.tid, getattr(self.proc, 'pid', None)):
            if pid is None:
                continue
            try:
                os.setpriority(os.PRIO_PROCESS, pid, self.priority)
            except ProcessLookupError:
                pass  # (its ttcn3_logmerge has just ended)
            except OSError:
                self.stopping = self.taken_over = True
                self.wake.set()
        if self.taken_over:
            proc = self.proc
            if proc is not None:
                try:
                    proc.kill()
                except OSError:
                    pass

    def check(self):
        """In the thread's step: drops it where the end has taken the merge over; raises its
        ttcn3_logmerge where the end began after it was started."""
        if self.taken_over:
            raise _TakenOver()
        proc = self.proc
        if self.ended and proc is not None and threading.get_native_id() == self.tid:
            try:
                os.setpriority(os.PRIO_PROCESS, proc.pid, self.priority)
            except OSError:
                pass

    def finish(self):
        """Merges what is left; returns {Module.TC: path} of the part."""
        self.ending()
        self.stopping = True
        self.wake.set()
        if self.thread is not None:
            self.thread.join()
        with self.lock:
            self.taken_over = False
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
            # The test cases after it that can be merged too, in the same merge: each ended and
            # its next one begun (the components of all but the last of them have ended).
            last = self.merged
            while not died and last + 2 < len(self.windows) and self.windows[last + 1][2] is not None:
                last += 1
            self._merge(begin, self.windows[last][2] if last > self.merged else end, died,
                        self.windows[last][1])
            self.merged = last + 1

    def _slice(self, path, begin, end, ended=False):
        """(the lines of path from begin to end (None: to its end), from its cursor on; the
        offset of the first line after end, for its cursor).  The last line of a component that
        has ended (ended) counts without its line end: one killed in the middle of a line leaves
        it so."""
        data = reader.read_from(path, self.cursor[path])
        if data is None:
            return b'', self.cursor[path]
        tail = len(data) + 1
        if ended and data and not data.endswith(b'\n'):
            # (written as the component ended, whatever its time: the merge of the whole part
            # put it there too)
            tail = data.rfind(b'\n') + 1
            data += b'\n'
        out = []
        pos, taking, k = 0, False, 0
        while True:
            nl = data.find(b'\n', pos)
            if nl < 0:
                break
            k += 1
            if not k % 2048:
                self.check()
            line = data[pos:nl + 1]
            t = reader.stamp(line.decode('utf-8', 'replace')) if line[:1].isdigit() else None
            if t is not None:
                if end is not None and t > end:
                    break
                # (in the file's order once begun, as the merge of the whole part cut it: a
                # component that ends writes a pending line with its earlier time last)
                taking = taking or t >= begin
            if taking and end is None:
                # (nothing after it can end the slice: the rest is taken as it is)
                stop = data.rfind(b'\n') + 1
                out.append(data[pos:stop])
                pos = stop
                break
            if taking or pos >= tail:
                out.append(line)
            pos = nl + 1
        return b''.join(out), self.cursor[path] + pos

    def _merge(self, begin, end, died=False, last_begin=None):
        """One merge of the test cases from begin to end; last_begin: the start of the last of
        them (the components of those before it have ended).  Its state is taken only once the
        merge is written: a step that the end takes over leaves it as it was."""
        inputs, new, cursors = [], [], {}
        check = None if self.final else self.check
        for path, t in sorted(self.first.items()):
            if end is not None and t > end:
                continue  # a later test case's
            if check is not None:
                check()
            ended = (self.final or died or path in self.lingering or
                     (path in self.own and last_begin is not None and begin <= t < last_begin))
            part, cursors[path] = self._slice(path, begin, end, ended)
            if t >= begin and path in self.own:
                new.append(path)
            # (a file begun within it: its first line is this test case's too)
            if part or t >= begin:
                inputs.append((os.path.basename(path), self.heads[path] + part))
        written = {}
        if inputs and _mergeable(inputs):
            with open(os.path.join(self.exec_dir, 'logmerge.err'), 'ab') as err:
                written = _cut(_merged(inputs, err, check), self.logs, self.qualify, check)
        elif inputs:
            os.makedirs(self.work, exist_ok=True)
            files = []
            try:
                for name, data in inputs:
                    files.append(os.path.join(self.work, name))
                    with open(files[-1], 'wb') as f:
                        f.write(data)
                written = _merge_cut(self.exec_dir, files, self.logs, self.qualify, self.work,
                                     None if self.final else self)
            finally:
                for path in files:
                    os.unlink(path)
        self.cursor.update(cursors)
        # A component of the test case before may still write its last lines ("Disconnected
        # from MC") after this one began, as the whole part's merge gave them to this one; by
        # the next test case's start it has ended.
        for path in self.lingering:
            self.whole.add(path)
            self.first.pop(path, None)
        self.lingering = new
        self.written.update(written)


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
