"""A capture per test case, <logs>/<Module>.<TC>.pcapng: one dumpcap for the whole part of the
run, cut into the test cases' captures at the times the main component logs their starts.

Starting and stopping dumpcap around each test case (from the executor's BeginTestCase and
EndTestCase commands) cost the time between test cases: the commands themselves (the main
component starts each from its own large process: 10 to 50 ms on a host, some 4 s each inside
user-mode Linux), dumpcap's start (the kernel's ring set up, until it names its file) on the
way into each test case, and its stop, which has to wait for the test case's last messages
(LINGER), before the next one's start.  So the part's capture starts once, before the executor
(start, running), and a process of its own, the follower, reads dumpcap's output as it comes
and writes each packet into the capture of the test case that ran when it was captured: from
the "Test case ... started." line of the main component's log to the next one's (or the part's
end).  The main component writes each line of its log at once, and that line before the test
case sends anything, so the follower, reading the log after the packets, knows the test case of
every packet it has read, save the packets of a TCP connection or SCTP association, which go
with the test case that opened it.  Once the next test case's packets have come (or SETTLE after
its start), a capture is closed; its chart's rows are read then (chart.Batch: one tshark, at a
lower priority than the test cases, for all the captures closed while the last pass ran, its
start paid once for them), so that the report finds them read.  The part's end stops dumpcap
LINGER after the last test case's end, once dumpcap has read what the kernel handed it by then
(DRAINED), and closes the last capture."""
import bisect
import glob
import json
import os
import re
import select
import signal
import struct
import subprocess
import sys
import time

from . import chunks, reader


def probe(interfaces):
    """None when dumpcap can capture on every interface, else the reason it cannot."""
    for iface in interfaces:
        try:
            p = subprocess.run(['dumpcap', '-L', '-i', iface], capture_output=True, text=True,
                               timeout=20)
        except FileNotFoundError:
            return 'dumpcap is not installed (Debian package wireshark-common)'
        except subprocess.TimeoutExpired:
            return 'dumpcap did not answer'
        if p.returncode != 0:
            return 'dumpcap cannot capture on %s (%s)' % (iface, _first_words(p.stderr + p.stdout,
                                                                              'status %d' % p.returncode))
    return None


def _first_words(text, otherwise):
    lines = [l.strip() for l in text.splitlines() if l.strip() and not l.startswith('Running as user')
             and not l.startswith('Capturing on') and not l.startswith('File:')]
    return lines[0] if lines else otherwise


# How long the capture goes on after the last test case's end.  dumpcap reads the kernel's ring
# (TPACKET_V3) a block at a time, and the kernel hands a block over when it fills or when
# dumpcap's read timeout of 250 ms runs out; at SIGTERM dumpcap writes what it was handed and
# drops the rest.  Stopped 0.2 s after the last datagram on the loopback, 19 captures of 20
# held none of it; 0.3 s and more, none lost one.  0.4 s leaves dumpcap 150 ms on a loaded
# machine to read the block handed over before its stop.  Between test cases nothing waits
# for it: the capture goes on.
LINGER = 0.4
# On a machine loaded enough, dumpcap may not run at all in those 150 ms, and the last test
# case's last messages were lost.  So the stop waits, from LINGER on, until each of dumpcap's
# threads has gone to sleep again (/proc's voluntary context switches): a thread sleeps in its
# wait for the kernel's ring only where nothing is ready in it, so by then dumpcap holds every
# block handed over before.  dumpcap's own read timeout wakes it every 250 ms when idle; DRAINED
# bounds the wait where /proc says nothing or a thread never sleeps.
DRAINED = 10.0
# A test case's capture is closed, and read for its chart, once dumpcap has written a packet of
# the next test case from every interface (the kernel hands each interface's packets over in
# their order), or at the latest SETTLE after the next test case's begin: by then dumpcap has
# been handed all that the kernel captured before that begin (LINGER), with room for a loaded
# machine.  A packet that still comes later is added to the capture it belongs to all the same
# (the report then reads that capture again).
SETTLE = 1.5
# The packets of a TCP connection or an SCTP association go to the capture of the test case
# that opened it (its SYN, its INIT), also where they come after the next test case's start: the
# last acknowledgements of a connection that the test case's end closed.  So a capture is
# closed only once the next test case's packets have come from TAIL after its start on.
TAIL = 0.25
# A test case that runs longer than this has its capture's rows read as it is written (chart.Live),
# from then on, instead of after its close.
LIVE = 30.0
# The longest the follower goes without listing the part's folder for a new main component's log
# (an executor started again) where the folder's time says nothing changed.
RELIST = 2.0

# In the part's folder (EXEC_DIR): capture.on once dumpcap captures, capture.off (with the
# reason) where it cannot; the follower's process number and start time; the test cases' starts
# and ends as it read them, "begin Module.TC <time>" and "end Module.TC <verdict> <time>".
ON = 'capture.on'
OFF = 'capture.off'
FOLLOWER = 'capture.follower'
MARKS = 'capture.marks'


def _path(settings, name):
    return os.path.join(settings['work'], name)


def started(pid):
    """The process's start time (/proc/<pid>/stat), '' where there is none or it has ended."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            fields = f.read().rsplit(')', 1)[-1].split()
        return '' if fields[0] == 'Z' else fields[19]
    except (OSError, IndexError):
        return ''


def _follower(settings):
    """The follower's process number, while it runs (by its start time: a process of a guest of
    user-mode Linux is no process of the host's, whatever the host has under its number)."""
    try:
        with open(_path(settings, FOLLOWER)) as f:
            pid, began = f.read().split()
        pid = int(pid)
    except (OSError, ValueError):
        return None
    return pid if started(pid) == began else None


def off_reason(settings):
    """Why the part has no captures although dumpcap could capture when it began, or None."""
    try:
        with open(_path(settings, OFF)) as f:
            return f.read().strip() or 'dumpcap ended'
    except OSError:
        return None


def start(settings):
    """Starts the part's capture: a follower process (a fork of this one, which must stay until
    the part's end: the follower stops with it), which starts dumpcap and cuts its output.
    running() says whether it captures."""
    for name in (ON, OFF, MARKS):
        try:
            os.unlink(_path(settings, name))
        except OSError:
            pass
    sys.stdout.flush()
    sys.stderr.flush()
    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            null = os.open(os.devnull, os.O_RDWR)
            err = os.open(_path(settings, 'capture.err'), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(null, 0)
            os.dup2(null, 1)
            os.dup2(err, 2)
            os.closerange(3, os.sysconf('SC_OPEN_MAX'))
            sys.stderr = os.fdopen(2, 'w', buffering=1)
            follow(settings, parent=os.getppid())
        except BaseException:
            import traceback
            traceback.print_exc()
        finally:
            os._exit(0)
    with open(_path(settings, FOLLOWER) + '.new', 'w') as f:
        f.write('%d %s\n' % (pid, started(pid)))
    os.replace(_path(settings, FOLLOWER) + '.new', _path(settings, FOLLOWER))


def running(settings, seconds=20):
    """Waits until the capture that start() began runs: None then, else the reason it does not
    (its follower stopped)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(_path(settings, ON)):
            return None
        why = off_reason(settings)
        if why is None and _follower(settings) is None:
            # (The follower writes its reason before it ends: read again, it is there if any.)
            why = off_reason(settings) or 'the capture ended at its start'
        if why is not None:
            stop(settings)
            return why
        time.sleep(0.005)
    stop(settings)
    return 'dumpcap did not answer'


def stop(settings, wait=True):
    """The part's end: the follower stops dumpcap LINGER after the last test case's end, once
    dumpcap has read what it was handed (DRAINED), writes what dumpcap had left and closes the
    last capture.  wait: returns once it has (else
    stopped() waits)."""
    pid = _follower(settings)
    if pid is not None:
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    if wait:
        stopped(settings)


def stopped(settings):
    """Returns once the follower has closed every capture (a bound against one that hangs)."""
    pid = _follower(settings)
    deadline = time.monotonic() + LINGER + 30
    while pid is not None and time.monotonic() < deadline:
        try:
            done, _ = os.waitpid(pid, os.WNOHANG)
            if done:
                break
        except ChildProcessError:
            if started(pid) == '':
                break
        time.sleep(0.01)


# -- the follower ----------------------------------------------------------------------------

SHB, IDB, EPB, SPB, OPB, ISB = 0x0A0D0D0A, 1, 6, 3, 2, 5


class Blocks:
    """pcapng blocks out of a stream, as they become whole."""

    def __init__(self):
        self.buf = b''
        self.e = '<'

    def feed(self, data):
        self.buf += data
        out, pos = [], 0
        while len(self.buf) - pos >= 12:
            btype = struct.unpack_from('<I', self.buf, pos)[0]
            if btype == SHB:
                self.e = '<' if self.buf[pos + 8:pos + 12] == b'\x4d\x3c\x2b\x1a' else '>'
            blen = struct.unpack_from(self.e + 'I', self.buf, pos + 4)[0]
            if blen < 12 or blen % 4:
                raise ValueError('not a pcapng stream (a block of %d octets)' % blen)
            if len(self.buf) - pos < blen:
                break
            out.append((struct.unpack_from(self.e + 'I', self.buf, pos)[0], self.buf[pos:pos + blen]))
            pos += blen
        self.buf = self.buf[pos:]
        return out


def _tsresol(block, e):
    """Seconds per unit of an interface's time stamps (its if_tsresol option; microseconds
    where it has none)."""
    pos, end = 16, len(block) - 4
    while pos + 4 <= end:
        code, length = struct.unpack_from(e + 'HH', block, pos)
        if code == 0:
            break
        if code == 9 and length >= 1:
            v = block[pos + 4]
            return 2.0 ** -(v & 0x7F) if v & 0x80 else 10.0 ** -v
        pos += 4 + length + (-length % 4)
    return 1e-6


class Cutter:
    """The part's capture cut into its test cases' captures by the marks."""

    def __init__(self, settings, read_ahead=True):
        self.settings = settings
        self.e = '<'
        self.head = []        # the section and interface blocks each capture opens with
        self.resol = []       # seconds per time stamp unit, by interface
        self.packets = False  # a packet seen: the head is complete
        self.names, self.begins = [], []
        self.files = {}       # test case index -> open file
        self.closed = set()
        self.last_mark = None
        self.last_kind = None
        self.dropped = 0
        self.latest = {}      # interface -> the latest time stamp written
        self.linktypes = []   # by interface
        self.owner = {}       # connection -> the test case that opened it
        self.late = {}        # a closed capture that got a packet since -> when it got the last
        self.opened = {}      # connection -> how often it was opened (its SYN, its INIT)
        self.streams = {}     # (connection, that count) -> the test cases whose captures hold it
        self.waiting = []     # closed captures whose chart's rows are to be read
        self.reading = []     # tshark's readings under way
        self.ahead = None     # a tshark started ahead for the next captures closed (chart.Batch)
        self.live = {}        # test case index -> the tshark reading its capture as it is written
        self.ending = False   # the part's end: every reading at the end's own priority
        try:
            with open(os.path.join(settings['work'], 'roles.json')) as f:
                self.decode_as = json.load(f)['decode_as'] if read_ahead else None
        except (OSError, ValueError, KeyError):
            self.decode_as = None

    def mark(self, event):
        """A test case's start ('begin', Module.TC, time) or end ('end', Module.TC, verdict,
        time)."""
        t = event[-1]
        self.last_mark, self.last_kind = t, event[0]
        if event[0] == 'begin':
            self.names.append(event[1])
            self.begins.append(t)
            if self.resol:
                self._open(len(self.names) - 1)

    def _file(self, name):
        return os.path.join(self.settings['logs'], name + '.pcapng')

    def _open(self, i):
        f = open(self._file(self.names[i]), 'wb')
        f.write(b''.join(self.head))
        self.files[i] = f
        if self.decode_as is not None:
            self._reading(i)
            if self.ahead is None:
                self.ahead = self._begin(lambda chart: chart.Batch(self.settings['work'], self.decode_as,
                                                                   self._nice(chart)))

    def block(self, btype, raw, e):
        self.e = e
        if btype == ISB:
            return  # dumpcap's statistics of the whole part, at its end
        if btype not in (EPB, OPB, SPB):
            # The section and its interfaces, and any other block (a name resolution): in every
            # capture from here on.
            if btype == SHB and not self.packets:
                self.head, self.resol, self.linktypes = [], [], []
            if btype == IDB:
                self.resol.append(_tsresol(raw, e))
                self.linktypes.append(struct.unpack_from(e + 'H', raw, 8)[0])
            self.head.append(raw)
            for f in self.files.values():
                f.write(raw)
            if btype == SHB or not self.packets:
                for i in range(len(self.names)):
                    if i not in self.files and i not in self.closed:
                        self._open(i)
            return
        self.packets = True
        if btype == SPB or not self.names:
            i = len(self.names) - 1  # (no time stamp: the test case running)
        else:
            if btype == EPB:
                iface, th, tl = struct.unpack_from(e + 'III', raw, 8)
            else:
                iface, th, tl = struct.unpack_from(e + 'HxxII', raw, 8)
            t = ((th << 32) | tl) * (self.resol[iface] if iface < len(self.resol) else 1e-6)
            self.latest[iface] = max(t, self.latest.get(iface, t))
            i = bisect.bisect_right(self.begins, t) - 1
            caplen = struct.unpack_from(e + 'I', raw, 20)[0]
            conn = _connection(self.linktypes[iface] if iface < len(self.linktypes) else None, raw[28:28 + caplen])
            if conn is not None and i >= 0:
                key, opens = conn
                if opens:
                    self.owner[key] = i
                    self.opened[key] = self.opened.get(key, 0) + 1
                elif self.owner.get(key, i) < i:
                    i = self.owner[key]
                self.streams.setdefault((key, self.opened.get(key, 0)), set()).add(i)
        if i < 0:
            self.dropped += 1  # before the first test case
            return
        f = self.files.get(i)
        if f is not None:
            f.write(raw)
            return
        # Later than its capture's close (the last words of a connection of its, or a machine
        # loaded beyond SETTLE): added all the same, and its chart's rows read again once no
        # more have come for a while.
        with open(self._file(self.names[i]), 'ab') as late:
            late.write(raw)
        self.late[i] = time.time()

    def started(self):
        """Whether dumpcap captures: it has written its section and an interface for each
        interface it was given."""
        return len(self.resol) >= len(self.settings['interfaces'])

    def settle(self, now):
        """Closes the captures that can hold nothing more: their next test case's packets have
        come from every interface, or it began SETTLE ago.  The capture of a test case that has
        run LIVE is read as it is written."""
        if self.decode_as is not None and self.files:
            i = max(self.files)
            if i == len(self.begins) - 1 and i not in self.live and now >= self.begins[i] + LIVE:
                # (the tshark started ahead for the next captures reads this one: its start paid)
                ahead, self.ahead = self.ahead, None
                r = self._begin(lambda chart: chart.Live(self.settings['work'], self.names[i],
                                                         self._file(self.names[i]), self.decode_as, ahead,
                                                         self._nice(chart)))
                if r is not None:
                    r.indices = [i]
                    self.live[i] = r
        for i, r in self.live.items():
            self.files[i].flush()
            r.feed()
        for i in sorted(self.files):
            if i + 1 < len(self.begins):
                after = self.begins[i + 1]
                passed = all(self.latest.get(k, 0) >= after + TAIL for k in range(len(self.resol)))
                if passed or now >= after + SETTLE:
                    self._close(i)
        for i, t in list(self.late.items()):
            if now >= t + SETTLE:
                self._reread(i)
        self.reading_done()

    def _reread(self, i):
        """A capture that got packets after its close (the last words of a connection of its,
        which a peer may close minutes later): read again with the captures that wait, in the
        next pass, as one closed now (a tshark start each took most of a guest's processor at
        the end of a part whose peer closed many at once)."""
        del self.late[i]
        if self.decode_as is not None:
            self._reading(i)
            if i not in self.waiting:
                self.waiting.append(i)

    def _nice(self, chart):
        """The priority of a tshark started now: below the test cases' while they run, the end's
        own once the part ends (the end waits for it)."""
        return 0 if self.ending else chart.LOW

    def _reading(self, i):
        """The capture's rows are to be read: the report waits for them (the pid file,
        chart.rows_read_ahead) as long as this process runs."""
        os.makedirs(os.path.join(self.settings['work'], 'chart-rows'), exist_ok=True)
        with open(os.path.join(self.settings['work'], 'chart-rows', self.names[i] + '.pid'), 'w') as f:
            f.write('%d %s\n' % (os.getpid(), started(os.getpid())))

    def _begin(self, start):
        from . import chart
        try:
            return start(chart)
        except OSError:
            return None  # (no tshark: the report says so)

    def _start(self, start, indices):
        r = self._begin(start)
        if r is not None:
            r.indices = indices
            self.reading.append(r)

    def _close(self, i):
        self.files.pop(i).close()
        self.closed.add(i)
        if i in self.live:
            r = self.live.pop(i)
            r.close()
            self.reading.append(r)
        elif self.decode_as is not None:
            self.waiting.append(i)

    def _crossed(self, i):
        """Whether a TCP connection or SCTP association of the capture has packets in another
        capture too (one opened before the part's capture began: its packets go by their time):
        then tshark reads the capture alone, so that nothing of the other's part of the stream
        comes into its chart (tshark carries a TCP stream's reassembly from one pcapng section
        into the next).  A connection opened again on the same addresses and ports (the kernel
        gave a client the same port again) is another stream: tshark starts it anew at its SYN
        or INIT; in a whole-module part, each of the 62 captures of 260 that hold such a
        connection got the same rows read in one pass as alone."""
        return any(len(held) > 1 and i in held for held in self.streams.values())

    def reading_done(self):
        """Whether every capture closed has its rows (tshark's readings kept).  The captures
        closed since the last pass began are read together once it is done, by the tshark
        started ahead (chart.Batch), and the next one is started; those with a stream crossing a
        cut are read each alone (chart.Reread).  At the part's end what waits is read at once,
        beside a pass under way: the end waits for both."""
        self.reading = [r for r in self.reading if not r.done()]
        if self.waiting and (not self.reading or self.ending):
            batch = []
            for i in sorted(self.waiting):
                if self._crossed(i):
                    self._start(lambda chart, i=i: chart.Reread(self.settings['work'], self.names[i],
                                                                self._file(self.names[i]), self.decode_as,
                                                                self._nice(chart)), [i])
                else:
                    batch.append(i)
            self.waiting = []
            if batch:
                r, self.ahead = self.ahead, None
                if r is None:
                    r = self._begin(lambda chart: chart.Batch(self.settings['work'], self.decode_as,
                                                              self._nice(chart)))
                if r is not None:
                    r.read([(self.names[i], self._file(self.names[i])) for i in batch])
                    r.indices = batch
                    self.reading.append(r)
                if self.files:
                    self.ahead = self._begin(lambda chart: chart.Batch(self.settings['work'], self.decode_as,
                                                                       self._nice(chart)))
        return not self.reading and not self.waiting

    def discard(self):
        """The part's end: the tshark started ahead, where none of it is needed."""
        if self.ahead is not None:
            self.ahead.discard()
            self.ahead = None

    def close_all(self):
        """The part's end: every capture closed, and every reading of their rows (which the end
        waits for) at the end's own priority from here on: those under way raised to it, and
        where the system does not let a process raise a priority back, read again at it, with
        the captures that wait, in one pass."""
        self.ending = True
        if self.head:
            for i in range(len(self.names)):
                if i not in self.files and i not in self.closed:
                    self._open(i)  # a test case without a packet still has its (empty) capture
        for i in sorted(self.files):
            self._close(i)
        for i in list(self.late):
            self._reread(i)
        kept = []
        for r in self.reading:
            if r.hurry():
                kept.append(r)
            else:
                r.discard()
                self.waiting += [i for i in r.indices if i not in self.waiting]
        self.reading = kept
        if self.ahead is not None and not self.ahead.hurry():
            self.ahead.discard()
            self.ahead = None

    def stop_at(self, asked):
        """When dumpcap may be stopped: LINGER after the last test case's end, or after the stop
        was asked where a test case was still running (the executor died in it, or the run was
        stopped)."""
        if self.last_kind == 'end' and self.last_mark is not None:
            return min(asked, self.last_mark) + LINGER
        return asked + LINGER


def _connection(linktype, pkt):
    """(the TCP connection or SCTP association of a packet, whether the packet opens it: a SYN
    without ACK, an INIT), or None for another packet."""
    where = chunks._ip_offset(linktype, pkt) if linktype is not None else None
    if where is None:
        return None
    off, version = where
    if version == 4:
        if struct.unpack_from('>H', pkt, off + 6)[0] & 0x1FFF:
            return None  # a fragment after the first
        proto, src, dst, l4 = pkt[off + 9], pkt[off + 12:off + 16], pkt[off + 16:off + 20], off + (pkt[off] & 0x0F) * 4
    else:
        proto, src, dst, l4 = pkt[off + 6], pkt[off + 8:off + 24], pkt[off + 24:off + 40], off + 40
    if proto == 6 and len(pkt) >= l4 + 14:
        opens = pkt[l4 + 13] & 0x12 == 0x02
    elif proto == 132 and len(pkt) >= l4 + 13:
        opens = pkt[l4 + 12] == 1
    else:
        return None
    sport, dport = struct.unpack_from('>HH', pkt, l4)
    return (proto, frozenset(((bytes(src), sport), (bytes(dst), dport)))), opens


class Timeline:
    """The test cases' starts and ends in the main component's logs of the part (its first
    start's, and those of its starts again after a death: the files of EXEC_DIR whose name says
    mtc or whose first line is the main component's), read as they are written."""

    EXECUTING = re.compile(r'Executing test case (\w+) in module (\w+)\.')

    def __init__(self, settings):
        self.settings = settings
        self.files = {}      # path -> [position, the rest of a line not yet whole]
        self.others = set()  # log files of the other components
        self.modules = {}    # test case -> its module, as the log says it
        self.planned = None
        self.scanned = 0.0
        self.listed = None   # the folder's time when it was last listed
        self.relisted = 0.0

    def _scan(self, now):
        # Every parallel component adds a log file of its own, thousands over a long part: the
        # folder is listed again once it has changed (a new file changes its time; the time's
        # grain can hide a file made just after a listing, hence a listing every RELIST all the
        # same), not five times a second beside the test case that runs.
        try:
            changed = os.stat(self.settings['work']).st_mtime_ns
        except OSError:
            return
        if changed == self.listed and now < self.relisted + RELIST:
            return
        self.listed, self.relisted = changed, now
        for path in sorted(glob.glob(os.path.join(self.settings['work'], '*.log'))):
            if path in self.files or path in self.others:
                continue
            base = os.path.basename(path)
            if base == 'console.log' or base.startswith('junit-'):
                self.others.add(path)
            elif 'mtc' in base.lower():
                self.files[path] = [0, b'']
            else:
                try:
                    with open(path, 'rb') as f:
                        head = f.read(512)
                except OSError:
                    continue
                if b'\n' not in head:
                    self.listed = None
                    continue  # its first line not written yet: looked at again
                if b'Main Test Component' in head.split(b'\n')[0]:
                    self.files[path] = [0, b'']
                else:
                    self.others.add(path)

    def _name(self, tc):
        """Module.TC: the module the log named, else the planned list's (planned.txt)."""
        if tc in self.modules:
            return '%s.%s' % (self.modules[tc], tc)
        if self.planned is None:
            self.planned = {}
            try:
                with open(os.path.join(self.settings['work'], 'planned.txt')) as f:
                    for line in f:
                        if '.' in line.strip():
                            self.planned.setdefault(line.strip().split('.', 1)[1], line.strip())
            except OSError:
                pass
        return self.planned.get(tc) or '%s.%s' % (self.settings.get('module', 'MSC_Tests'), tc)

    @staticmethod
    def _lines(data, end):
        """The whole lines of data[:end] that tell of a test case ("Executing test case",
        "Test case"), found without splitting the rest: the main component's log holds
        every event of the run."""
        pos = data.find(b'est case ', 0, end)
        while pos >= 0:
            start = data.rfind(b'\n', 0, pos) + 1
            stop = data.find(b'\n', pos, end)
            yield data[start:stop]
            pos = data.find(b'est case ', stop, end)

    def new(self, now):
        """The starts and ends written since the last call, in their order: ('begin', Module.TC,
        time) and ('end', Module.TC, verdict, time)."""
        if now >= self.scanned + 0.2:
            self.scanned = now
            self._scan(now)
        out = []
        for path, state in self.files.items():
            data = reader.read_from(path, state[0])
            if data is None:
                continue
            state[0] += len(data)
            data = state[1] + data
            whole = data.rfind(b'\n') + 1
            state[1] = data[whole:]
            for raw in self._lines(data, whole):
                line = raw.decode('utf-8', 'replace')
                m = self.EXECUTING.search(line)
                if m:
                    self.modules[m.group(1)] = m.group(2)
                    continue
                t = reader.stamp(line) if reader.STAMP.match(line) else None
                if t is None:
                    continue
                m = reader.STARTED.search(line)
                if m:
                    out.append(('begin', self._name(m.group(1)), t))
                    continue
                m = reader.FINISHED.search(line)
                if m:
                    out.append(('end', self._name(m.group(1)), m.group(2), t))
        out.sort(key=lambda e: e[-1])
        if out:
            with open(_path(self.settings, MARKS), 'a') as f:
                f.write(''.join(' '.join(str(w) if not isinstance(w, float) else '%.6f' % w for w in e) + '\n'
                                for e in out))
        return out


def _dumpcap_cmd(settings):
    cmd = ['dumpcap', '-q', '-f', settings['filter'], '-w', '-']
    for iface in settings['interfaces']:
        cmd[1:1] = ['-i', iface]
    return cmd


def _sleeps(pid):
    """{thread: its voluntary context switches so far} of a process, {} where /proc has none."""
    out = {}
    try:
        tids = os.listdir('/proc/%d/task' % pid)
    except OSError:
        return out
    for tid in tids:
        try:
            with open('/proc/%d/task/%s/status' % (pid, tid)) as f:
                for line in f:
                    if line.startswith('voluntary_ctxt_switches:'):
                        out[tid] = int(line.split()[1])
        except (OSError, ValueError):
            pass
    return out


def _slept_since(pid, before):
    """Whether every thread of before has gone to sleep since (new threads apart); True where
    /proc says nothing, as before it did."""
    now = _sleeps(pid)
    return all(now.get(tid, n + 1) > n for tid, n in before.items())


def _die_with_parent():
    import ctypes
    try:
        ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def follow(settings, parent=None, read_ahead=True):
    """The follower: starts dumpcap, cuts its output by the marks until it is asked to stop
    (SIGTERM) or its parent, the part's executor step, has gone."""
    asked = []
    signal.signal(signal.SIGTERM, lambda *a: asked.append(time.time()))
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    with open(_path(settings, 'dumpcap.err'), 'w') as err:
        p = subprocess.Popen(_dumpcap_cmd(settings), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=err, preexec_fn=_die_with_parent)
    blocks, cut, marks = Blocks(), Cutter(settings, read_ahead), Timeline(settings)
    fd = p.stdout.fileno()
    terminated = False
    draining = None  # (since when, dumpcap's threads' sleeps then) once dumpcap may be stopped
    while True:
        # (Awake at the moment dumpcap may be stopped, not up to a round later.)
        wait = 0.05 if not asked or terminated else min(0.05, max(0.0, cut.stop_at(asked[0]) - time.time()))
        if draining is not None and not terminated:
            wait = 0.01
        try:
            ready, _, _ = select.select([fd], [], [], wait)
        except InterruptedError:
            ready = []
        data = os.read(fd, 1 << 16) if ready else None
        # The log after the packets: a test case's start is in it before the test case sends
        # anything, so every packet read here finds the start of its test case.
        for event in marks.new(time.time()):
            cut.mark(event)
        if data == b'':
            break  # dumpcap has ended
        if data:
            for btype, raw in blocks.feed(data):
                cut.block(btype, raw, blocks.e)
            if cut.started() and not os.path.exists(_path(settings, ON)):
                open(_path(settings, ON), 'w').close()
        now = time.time()
        cut.settle(now)
        if parent is not None and not asked and os.getppid() != parent:
            asked.append(now)  # the executor's step has gone without stopping the capture
        if asked and not terminated and now >= cut.stop_at(asked[0]):
            if draining is None:
                draining = (now, _sleeps(p.pid))
            if _slept_since(p.pid, draining[1]) or now >= draining[0] + DRAINED:
                p.terminate()
                terminated = True
    p.wait()
    for event in marks.new(float('inf')):
        cut.mark(event)
    if not cut.started():
        with open(_path(settings, 'dumpcap.err'), errors='replace') as f:
            why = _first_words(f.read(), 'dumpcap ended with status %d' % p.returncode)
        # Whole or not at all: running() reads it while the follower writes it.
        with open(_path(settings, OFF) + '.new', 'w') as f:
            f.write('dumpcap could not capture (%s)\n' % why)
        os.replace(_path(settings, OFF) + '.new', _path(settings, OFF))
    cut.close_all()
    deadline = time.monotonic() + 60
    while not cut.reading_done() and time.monotonic() < deadline:
        time.sleep(0.01)
    cut.discard()
    return 0


def load(path):
    with open(path) as f:
        return json.load(f)
