"""The message sequence chart of a test case's capture: the MSC as one lane, each peer
that the suite plays as its own lane named after the configuration (BSC 0, RNC, MME, HLR,
MGW, SMSC, StatsD, ...), one arrow per message as tshark names it.

What a reader of a failure wants first is the procedure, so the chart folds what is not:
a run of VTY frames is one arrow with its commands, a run of StatsD datagrams one arrow
with its counts (and the metrics the test case checked in it); the messages of the test
case's set-up (up to the end of f_init) and those after its verdict are each one group,
closed until clicked (HTML details, no script).  Each data chunk of a bundled SCTP packet
is an arrow of its own, and chunks that carry no data (SACK, HEARTBEAT and their ACKs)
are left out (chunks.py).  The full chart, nothing folded but the VTY's runs, is drawn
by the same code (folded=False).

Each arrow is a <g class="arrow"> with its frame number, lanes and label as data
attributes and an id (m<frame>, m<frame>.<chunk>) that other parts of the page can link
to.  The message that a named deviation came with is marked with the deviation's name
(mark_deviations)."""
import bisect
import functools
import html
import json
import os
import subprocess
import tempfile
import time

from . import chunks, deviations, reader

FIELDS = ['frame.number', 'frame.time_epoch', 'ip.src', 'ipv6.src', 'tcp.srcport', 'tcp.dstport',
          'udp.srcport', 'udp.dstport', 'sctp.srcport', 'sctp.dstport', '_ws.col.Protocol',
          '_ws.col.Info', 'sccp.calling.pc', 'm3ua.protocol_data_opc', 'telnet.data', 'udp.payload']
# The VTY's command lines come in runs of many frames: each run is one arrow.
FOLDED = ('VTY', 'STP VTY')
STATSD = 'StatsD'
# Frames that carry a message: TCP with payload, UDP, SCTP DATA and I-DATA chunks.
DISPLAY = ('(tcp.len > 0 or udp or sctp.chunk_type == 0 or sctp.chunk_type == 64) '
           'and not icmp and not icmpv6')
ORDER = ('MSC', 'BSC', 'RNC', 'STP', 'MME', 'HLR', 'MGW', 'SMSC', 'CTRL', 'VTY', 'STP VTY',
         'StatsD')
# A deviation that fails the test case, and one the user accepted.
DEVIATION_COLOUR, ACCEPTED_COLOUR = '#d93025', '#00796b'


class Arrow:
    """A message, or a run of VTY frames or StatsD datagrams between the same two lanes.

    frame, chunk: the first frame's number (last: the last's) and, where its packet bundled several data
    chunks, the chunk's place in it (1, 2, ...; 0 otherwise); time, end: the first and
    last frame's time; kind: 'message', 'VTY' or 'StatsD'; commands: a VTY run's command
    lines; metrics: each StatsD datagram's metric names; checked: the metric names the
    test case checked in a StatsD run; deviations: the deviations (deviations.Deviation)
    that came with this message."""

    def __init__(self, frame, chunk, time, src, dst, label, proto, kind='message'):
        self.frame, self.chunk, self.time, self.end, self.last = frame, chunk, time, time, frame
        self.src, self.dst, self.label, self.proto, self.kind = src, dst, label, proto, kind
        self.frames = 1
        self.commands = []
        self.metrics = []
        self.checked = []
        self.deviations = []

    def copy(self):
        a = Arrow(self.frame, self.chunk, self.time, self.src, self.dst, self.label, self.proto, self.kind)
        a.end, a.last, a.frames = self.end, self.last, self.frames
        a.commands, a.metrics, a.checked = list(self.commands), list(self.metrics), list(self.checked)
        a.deviations = list(self.deviations)
        return a

    def absorb(self, other):
        """other, the next frame of this run, joins it."""
        self.frames += other.frames
        self.end, self.last = other.end, other.last
        self.commands = self.commands + other.commands
        self.metrics = self.metrics + other.metrics
        self.checked = self.checked + [n for n in other.checked if n not in self.checked]
        self.deviations = self.deviations + other.deviations

    def text(self):
        if self.kind == 'VTY':
            return 'VTY: %s (%d frame%s)' % ('; '.join(self.commands) if self.commands else 'output',
                                            self.frames, '' if self.frames == 1 else 's')
        if self.kind == STATSD:
            names = {n for m in self.metrics for n in m}
            text = '%s: %d datagram%s, %d metric%s' % (STATSD, self.frames, '' if self.frames == 1 else 's',
                                                       len(names), '' if len(names) == 1 else 's')
            return text + ('; checked %s' % ', '.join(self.checked) if self.checked else '')
        return self.label

    def anchor(self):
        return 'm%d.%d' % (self.frame, self.chunk) if self.chunk else 'm%d' % self.frame


def tshark_rows(pcap, decode_as):
    """The capture's messages as tshark reads them, from a copy with one data chunk per
    SCTP packet; each row's frame.number is the original's, 'chunk' its data chunk's place."""
    with tempfile.TemporaryDirectory(prefix='chart-') as tmp:
        split = os.path.join(tmp, 'split.pcapng')
        frames = chunks.rewrite(pcap, split)
        found = reader.tshark_rows(split if frames else pcap, FIELDS, list(decode_as) + ['-Y', DISPLAY])
    return _numbered(found, frames)


def _numbered(found, frames):
    """tshark's rows of the copy with the original's frame numbers and the chunks' places
    (frames: chunks.rewrite's list, None where the copy is the original)."""
    rows = []
    for row in found:
        row['chunk'] = 0
        if frames:
            try:
                row['frame.number'], row['chunk'] = frames[int(row['frame.number']) - 1]
            except (ValueError, IndexError):
                continue
        rows.append(row)
    return rows


# The rows of a test case's capture, read once it is closed (capture.py's follower), while
# the executor goes on: <exec dir>/chart-rows/<Module.TC>.json, with the capture's size and
# time and the Decode As they were read with; <Module.TC>.pid, the process that reads them.
def _rows_path(work, name):
    return os.path.join(work, 'chart-rows', name + '.json')


def _stamp(pcap):
    # Whole seconds: a capture written inside user-mode Linux has its time in seconds there
    # (its host file system), and its report is written on the host.  A capture only grows.
    st = os.stat(pcap)
    return [st.st_size, st.st_mtime_ns // 10 ** 9]


# How much lower than the capture's follower a tshark that reads beside the test cases runs
# (nice); one that the part's end waits for runs at the follower's own priority, the end's (0).
LOW = 10


def _niced(nice):
    return (lambda: os.nice(nice)) if nice else None


def _hurry(proc):
    """Gives the process the priority of this one, the part's end's; whether it has it now (or
    has ended): a user without the privilege may not raise a priority back."""
    if proc.poll() is not None:
        return True
    try:
        os.setpriority(os.PRIO_PROCESS, proc.pid, os.getpriority(os.PRIO_PROCESS, 0))
        return True
    except ProcessLookupError:
        return True
    except OSError:
        return False


def _keep(work, name, stamp, decode_as, rows):
    path = _rows_path(work, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + '.new', 'w') as f:
        json.dump({'capture': stamp, 'decode_as': list(decode_as), 'rows': rows}, f)
    os.replace(path + '.new', path)


class Reread:
    """A closed capture's rows read alone (a stream of it crosses a cut): one tshark at a lower
    priority than the test cases (nice), of the whole file; done(): whether tshark is done (its
    rows then kept)."""

    def __init__(self, work, name, pcap, decode_as, nice=LOW):
        self.work, self.name, self.pcap, self.decode_as = work, name, pcap, list(decode_as)
        os.makedirs(os.path.join(work, 'chart-rows'), exist_ok=True)
        self.tmp = tempfile.TemporaryDirectory(prefix='chart-', dir=os.path.join(work, 'chart-rows'))
        self.stamp = _stamp(pcap)
        split = os.path.join(self.tmp.name, 'split.pcapng')
        self.frames = chunks.rewrite(pcap, split)
        self.out = tempfile.TemporaryFile(dir=self.tmp.name)
        self.proc = subprocess.Popen(reader.tshark_command(split if self.frames else pcap, FIELDS,
                                                           self.decode_as + ['-Y', DISPLAY]),
                                     stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.DEVNULL,
                                     preexec_fn=_niced(nice))

    def flush(self):
        pass

    def hurry(self):
        """The part's end waits for these rows: whether tshark has the end's priority now."""
        return _hurry(self.proc)

    def discard(self):
        _discard(self.proc, self.out)
        self.tmp.cleanup()

    def done(self):
        if self.proc.poll() is None:
            return False
        if self.proc.returncode == 0 and _stamp(self.pcap) == self.stamp:
            self.out.seek(0)
            found = reader.tshark_parse(self.out.read().decode('utf-8', 'replace'), FIELDS)
            _keep(self.work, self.name, self.stamp, self.decode_as, _numbered(found, self.frames))
        self.out.close()
        self.tmp.cleanup()
        return True


def _tshark_on_stdin(work, decode_as, nice=LOW):
    """(its output file, the process): a tshark at a lower priority than the test cases (nice)
    that reads a capture from its standard input, which takes what it is given without
    blocking."""
    out = tempfile.TemporaryFile(dir=os.path.join(work, 'chart-rows'))
    proc = subprocess.Popen(reader.tshark_command('-', FIELDS, decode_as + ['-Y', DISPLAY]),
                            stdin=subprocess.PIPE, stdout=out, stderr=subprocess.DEVNULL,
                            preexec_fn=_niced(nice))
    os.set_blocking(proc.stdin.fileno(), False)
    return out, proc


def _give(proc, pending, all_given):
    """Gives tshark what it takes now of pending (a bytearray), and ends its input once
    all_given and nothing is left; where tshark has gone, the rest is dropped (the report reads
    the captures itself)."""
    while pending and proc.stdin is not None:
        try:
            n = os.write(proc.stdin.fileno(), pending)
        except BlockingIOError:
            return
        except OSError:
            pending.clear()
            break
        del pending[:n]
    if all_given and not pending and proc.stdin is not None:
        proc.stdin.close()
        proc.stdin = None


def _discard(proc, out):
    proc.kill()
    proc.wait()
    if proc.stdin is not None:
        proc.stdin.close()
    out.close()


class Live:
    """The rows of a capture still written (a test case that runs long, a table of rows), read
    as it grows: one tshark at a lower priority than the test cases, given the capture's copy
    (chunks.Copy: what Reread gives it of the closed file) on its standard input as the capture
    grows, so that its rows are read by the capture's close instead of after it, which took the
    best part of a minute after the last verdict of a part that ended on a table, on one
    processor.  tshark reads in one pass, each frame's row made from the frames before it: the
    rows are those of the closed capture read alone.  feed() gives tshark what the capture
    got since, close() once the capture is closed; done() as Reread's.  ahead: a Batch started
    ahead and given nothing yet, whose tshark (its start paid) reads this capture instead.
    Nothing here waits: what tshark has not taken yet waits in a buffer."""

    def __init__(self, work, name, pcap, decode_as, ahead=None, nice=LOW):
        self.work, self.name, self.pcap, self.decode_as = work, name, pcap, list(decode_as)
        os.makedirs(os.path.join(work, 'chart-rows'), exist_ok=True)
        if ahead is not None and ahead.decode_as == self.decode_as and ahead.parts is None:
            self.out, self.proc = ahead.out, ahead.proc
        else:
            if ahead is not None:
                ahead.discard()
            self.out, self.proc = _tshark_on_stdin(work, self.decode_as, nice)
        self.copy = chunks.Copy()
        self.offset = 0
        self.pending = bytearray()
        self.stamp = None  # the capture's, once closed

    def feed(self):
        data = reader.read_from(self.pcap, self.offset)
        if data:
            self.offset += len(data)
            self.pending += self.copy.feed(data)
        self.flush()

    def close(self):
        self.stamp = _stamp(self.pcap)
        self.feed()

    def hurry(self):
        """The part's end waits for these rows: whether tshark has the priority of the end's own
        steps now (where the system does not let a process raise a priority back, the follower
        reads the capture again at the end's own)."""
        return _hurry(self.proc)

    def flush(self):
        _give(self.proc, self.pending, self.stamp is not None)

    def discard(self):
        _discard(self.proc, self.out)

    def done(self):
        self.flush()
        if self.proc.stdin is not None or self.proc.poll() is None:
            return False
        # (a capture that got a late packet since its close is read again: capture.py)
        if (self.proc.returncode == 0 and not self.copy.rest and self.offset == self.stamp[0]
                and _stamp(self.pcap) == self.stamp):
            self.out.seek(0)
            found = reader.tshark_parse(self.out.read().decode('utf-8', 'replace'), FIELDS)
            _keep(self.work, self.name, self.stamp, self.decode_as, _numbered(found, self.copy.frames if self.copy.changed else None))
        self.out.close()
        return True


class Batch:
    """Closed captures' rows read in one tshark pass, at a lower priority than the test cases:
    their copies (each bundled SCTP packet split as chunks.rewrite splits it) one after another
    on tshark's standard input, a pcapng section each, and tshark's rows split again by frame.
    tshark's start is what a pass costs on a slow machine (3.1 s of one processor inside
    user-mode Linux, where a pass over a test case's capture takes 3.4 to 4.4 s), so the captures
    that wait are read together, its start paid once for them; and the tshark is started before
    it is given anything (capture.py starts the next one as it gives one its captures), so that
    its start lies beside the test case that runs, not after the capture's close.  Read so, every
    capture of a whole-module part (260) got the rows that reading it alone gives; a capture with
    part of a TCP connection or SCTP association that another capture holds is not given here:
    tshark carries a stream's reassembly from one section into the next (capture.py reads such a
    capture alone).  Nothing here waits: what tshark has not taken yet waits in a buffer (the
    follower must never stall dumpcap)."""

    def __init__(self, work, decode_as, nice=LOW):
        self.work, self.decode_as = work, list(decode_as)
        os.makedirs(os.path.join(work, 'chart-rows'), exist_ok=True)
        self.out, self.proc = _tshark_on_stdin(work, self.decode_as, nice)
        self.pending = bytearray()
        self.parts = None  # (Module.TC, its capture, its stamp, chunks.rewrite's frames or None, first frame)

    def read(self, captures):
        """Gives tshark these captures, [(Module.TC, its capture)] (pcapng files), and its end."""
        self.parts, first = [], 0
        with tempfile.TemporaryDirectory(prefix='chart-', dir=os.path.join(self.work, 'chart-rows')) as tmp:
            for name, pcap in captures:
                stamp = _stamp(pcap)
                split = os.path.join(tmp, 'split.pcapng')
                frames = chunks.rewrite(pcap, split)
                with open(split if frames else pcap, 'rb') as f:
                    data = f.read()
                self.parts.append((name, pcap, stamp, frames, first))
                first += len(frames) if frames else sum(1 for item in chunks._pcapng(data)[2]
                                                        if item[1] is not None)
                self.pending += data
        self.flush()

    def flush(self):
        _give(self.proc, self.pending, self.parts is not None)

    def hurry(self):
        """The part's end waits for these rows: whether tshark has the end's priority now."""
        return _hurry(self.proc)

    def discard(self):
        """A tshark started ahead that got nothing to read (the part has ended), or one that the
        part's end reads again at its own priority."""
        _discard(self.proc, self.out)

    def done(self):
        """Keeps each capture's rows once tshark has read them all; whether it has."""
        self.flush()
        if self.proc.stdin is not None or self.proc.poll() is None:
            return False
        if self.proc.returncode == 0:
            self.out.seek(0)
            found = reader.tshark_parse(self.out.read().decode('utf-8', 'replace'), FIELDS)
            starts = [p[4] for p in self.parts]
            each = [[] for _ in self.parts]
            for row in found:
                try:
                    num = int(row['frame.number'])
                except ValueError:
                    continue
                k = bisect.bisect_right(starts, num - 1) - 1
                if k >= 0:
                    row['frame.number'] = str(num - starts[k])
                    each[k].append(row)
            # (A capture that got a late packet since is read again: capture.py.)
            for (name, pcap, stamp, frames, _), rows in zip(self.parts, each):
                if _stamp(pcap) == stamp:
                    _keep(self.work, name, stamp, self.decode_as, _numbered(rows, frames))
        self.out.close()
        return True


def started(pid):
    """The process's start time (/proc/<pid>/stat), '' where there is none."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            fields = f.read().rsplit(')', 1)[-1].split()
        return '' if fields[0] == 'Z' else fields[19]
    except (OSError, IndexError):
        return ''


def rows_read_ahead(work, name, pcap, decode_as, wait=120):
    """The rows that the capture's follower kept of this capture as it is now (Batch,
    Reread), waiting for a reading
    under way; None where there are none (then the caller reads them)."""
    path = _rows_path(work, name)
    try:
        with open(os.path.splitext(path)[0] + '.pid') as f:
            pid, began = f.read().split()
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline and started(int(pid)) == began:
            time.sleep(0.02)
    except (OSError, ValueError):
        pass
    try:
        with open(path) as f:
            kept = json.load(f)
        if kept['capture'] == _stamp(pcap) and kept['decode_as'] == list(decode_as):
            return kept['rows']
    except (OSError, ValueError, KeyError, TypeError):
        pass
    return None


def _port(row, side):
    for proto in ('tcp', 'udp', 'sctp'):
        v = row.get('%s.%sport' % (proto, side))
        if v:
            try:
                return proto, int(v)
            except ValueError:
                pass
    return None, None


def _metric_names(payload):
    """The metric names of a StatsD datagram ("name:value|type" lines), from its hex."""
    try:
        text = bytes.fromhex(payload.replace(':', '')).decode('utf-8', 'replace')
    except ValueError:
        return []
    return [line.split(':', 1)[0] for line in text.splitlines() if ':' in line]


def messages(pcap, roles, rows=None):
    """[Arrow] of the capture, VTY runs folded, and the lanes in chart order; rows: its
    tshark_rows where they were read already."""
    if rows is None:
        rows = tshark_rows(pcap, roles.decode_as)
    # First pass: which endpoint of the suite is which RAN, where RANs share the MSC's port.
    endpoint_pc = {}
    order = []
    for row in rows:
        proto, sport = _port(row, 'src')
        _, dport = _port(row, 'dst')
        if dport in roles.msc_ports and isinstance(roles.msc_ports[dport], list):
            ep = (row['ip.src'] or row['ipv6.src'], sport, dport)
            if ep not in order:
                order.append(ep)
            for f in ('sccp.calling.pc', 'm3ua.protocol_data_opc'):
                try:
                    pc = int(row.get(f) or '')
                except ValueError:
                    continue
                if pc in roles.ran_pcs:
                    endpoint_pc.setdefault(ep, roles.ran_pcs[pc])
    endpoint_lane = {}
    for ep in order:
        lanes = roles.msc_ports[ep[2]]
        if ep in endpoint_pc and endpoint_pc[ep] in lanes:
            endpoint_lane[ep] = endpoint_pc[ep]
    for ep in order:
        if ep not in endpoint_lane:
            used = set(endpoint_lane.values())
            free = [l for l in roles.msc_ports[ep[2]] if l not in used]
            endpoint_lane[ep] = free[0] if free else roles.msc_ports[ep[2]][-1]

    out = []
    for row in rows:
        proto, sport = _port(row, 'src')
        _, dport = _port(row, 'dst')
        src_ip = row['ip.src'] or row['ipv6.src']
        if sport in roles.suite_ports:
            a, b = roles.suite_ports[sport], 'MSC'
        elif dport in roles.suite_ports:
            a, b = 'MSC', roles.suite_ports[dport]
        elif dport in roles.msc_ports:
            lane = roles.msc_ports[dport]
            if lane == 'STP':
                continue  # the STP's own leg to the MSC: the same message once more
            a, b = (endpoint_lane.get((src_ip, sport, dport), lane[0]) if isinstance(lane, list)
                    else lane), 'MSC'
        elif sport in roles.msc_ports:
            lane = roles.msc_ports[sport]
            if lane == 'STP':
                continue
            if isinstance(lane, list):
                lane = next((l for (ip, p, d), l in endpoint_lane.items()
                             if p == dport and d == sport), lane[0])
            a, b = 'MSC', lane
        else:
            continue
        try:
            t = float(row['frame.time_epoch'])
        except ValueError:
            continue
        label = (row['_ws.col.Info'] or row['_ws.col.Protocol']).strip()
        num = int(row['frame.number'] or 0)
        if a in FOLDED or b in FOLDED:
            vty = a if a in FOLDED else b
            arrow = Arrow(num, row['chunk'], t, vty, 'MSC', '', 'VTY', kind='VTY')
            command = (row.get('telnet.data') or '').replace('\\n', '').replace('\\r', '').strip()
            if a == vty and command:
                arrow.commands = [command]
            out.append(arrow)
            continue
        arrow = Arrow(num, row['chunk'], t, a, b, label, row['_ws.col.Protocol'])
        if STATSD in (a, b):
            arrow.kind = STATSD
            arrow.metrics = [_metric_names(row.get('udp.payload') or '')]
        out.append(arrow)
    out = _runs(out, 'VTY')
    present = {m.src for m in out} | {m.dst for m in out}

    def rank(lane):
        head = lane.split(' ')[0] if lane != 'STP VTY' else lane
        return (ORDER.index(head) if head in ORDER else len(ORDER), lane)
    lanes = ['MSC'] + sorted((l for l in present if l != 'MSC'), key=rank)
    return out, lanes


def _runs(arrows, kind):
    """The arrows with each run of that kind between the same two lanes (no other arrow
    between them) as one, a copy."""
    out = []
    for a in arrows:
        last = out[-1] if out else None
        if a.kind == kind and last is not None and last.kind == kind and \
                (last.src, last.dst) == (a.src, a.dst):
            last.absorb(a)
        else:
            out.append(a.copy() if a.kind == kind else a)
    return out


def fold_statsd(arrows):
    """The arrows with each run of StatsD datagrams as one."""
    return _runs(arrows, STATSD)


def name_checks(arrows, checks):
    """Names each of the test case's StatsD checks, (time, metric name), on the last
    StatsD arrow before it that reported the metric."""
    out = [a.copy() if a.kind == STATSD else a for a in arrows]
    for t, name in sorted(checks):
        arrow = next((a for a in reversed(out) if a.kind == STATSD and a.time <= t and
                      any(name in m for m in a.metrics)), None)
        if arrow is not None and name not in arrow.checked:
            arrow.checked.append(name)
    return out


def interface(name):
    """(the interfaces of a deviation as text, the lane kinds they are drawn on) as the
    deviation table registers them ("A or Iu", ('BSC', 'RNC')); a name the table does not
    hold (a log of another suite's) is drawn on the MSC's last message: (its text, None)."""
    ifs = _table_interfaces().get(name)
    if ifs is None:
        return 'an interface the deviation table names', None
    return ' or '.join(ifs), tuple(k for i in ifs for k in deviations.INTERFACES.get(i, ()))


@functools.lru_cache(maxsize=1)
def _table_interfaces():
    try:
        return {d.name: d.interfaces for d in deviations.table()}
    except (OSError, deviations.Refused):
        return {}


def _lane(a):
    """The lane of the suite's peer an arrow from the MSC goes to, or of the VTY run; None for
    a message to the MSC."""
    if a.kind == 'VTY':
        return a.src
    return a.dst if a.src == 'MSC' else None


def mark_deviations(arrows, devs):
    """Marks each deviation (time, name) on the message it came with: the last message
    from the MSC before the deviation's time on the lanes of the interfaces the deviation
    table registers for it (a StatsD datagram: the first of its run, which the folded chart
    shows as one; a VTY run: the run); where the capture holds none there, the last message
    from the MSC before it on any lane (not a VTY run nor a StatsD datagram).  Returns (the arrows, marked ones copied, and
    [(deviation, arrow or None, how)]) with how 'interface', 'any' or the reason why no
    message is marked."""
    out = list(arrows)
    where = []
    for d in devs:
        what, kinds = interface(d.name)
        if d.time is None:
            where.append((d, None, 'its log line has no time'))
            continue
        if kinds == ():
            where.append((d, None, '%s is not in the capture' % what))
            continue
        sent = [i for i, a in enumerate(out) if _lane(a) is not None and a.time <= d.time]
        on_if = [i for i in sent if kinds is not None and _lane(out[i]).split(' ')[0] in kinds]
        before = [i for i in sent if out[i].kind == 'message']
        if not on_if and not before:
            where.append((d, None, 'the MSC had sent nothing before it'))
            continue
        pick, how = (on_if[-1], 'interface') if on_if else (before[-1], 'any')
        while out[pick].kind == STATSD and pick > 0 and out[pick - 1].kind == STATSD and \
                (out[pick - 1].src, out[pick - 1].dst) == (out[pick].src, out[pick].dst):
            pick -= 1
        a = out[pick].copy()
        a.deviations.append(d)
        out[pick] = a
        where.append((d, a, how))
    return out, where


def sections(arrows, setup_end=None, step=None):
    """(set-up, test case, teardown): the arrows up to the end of the set-up, those up to
    the verdict, those after it.  The set-up ends at the verdict at the latest."""
    if setup_end is not None and step is not None:
        setup_end = min(setup_end, step)
    setup = [a for a in arrows if setup_end is not None and a.time <= setup_end]
    rest = arrows[len(setup):]
    body = [a for a in rest if step is None or a.time <= step]
    return setup, body, rest[len(body):]


LANE_W, LEFT, ROW_H, HEAD_H = 150, 86, 24, 38


class _Canvas:
    """The geometry shared by the chart's pieces, one SVG element each, stacked so that
    the lanes' lines run on from one to the next."""

    def __init__(self, lanes):
        self.lanes = lanes
        self.x = {l: LEFT + LANE_W // 2 + i * LANE_W for i, l in enumerate(lanes)}
        self.width = LEFT + LANE_W * len(lanes) + 10

    def svg(self, height, body, cls='msc'):
        lines = ''.join('<line class="lifeline" x1="%d" y1="0" x2="%d" y2="%d" stroke="#999" '
                        'stroke-dasharray="4 3"/>' % (x, x, height) for x in self.x.values())
        return ('<svg xmlns="http://www.w3.org/2000/svg" class="%s" width="%d" height="%d" '
                'viewBox="0 0 %d %d" font-family="sans-serif" font-size="12">%s%s</svg>'
                % (cls, self.width, height, self.width, height, lines, body))


_MARKER = ('<defs><marker id="ah" markerWidth="8" markerHeight="8" refX="8" refY="4" '
           'orient="auto"><path d="M0,0 L8,4 L0,8 z" fill="#333"/></marker></defs>')


def _head(canvas):
    e = html.escape
    parts = [_MARKER]
    for l in canvas.lanes:
        x = canvas.x[l]
        parts.append('<g class="lane" data-lane="%s"><rect x="%d" y="6" width="%d" height="26" rx="4" '
                     'fill="%s" stroke="#555"/><text x="%d" y="24" text-anchor="middle" '
                     'font-weight="bold">%s</text></g>'
                     % (e(l), x - LANE_W // 2 + 10, LANE_W - 20, '#dde6f5' if l == 'MSC' else '#eeeeee',
                        x, e(l)))
    # The lines start below the boxes: drawn over by nothing, they join the rows' lines.
    body = ''.join('<line x1="%d" y1="32" x2="%d" y2="%d" stroke="#999" stroke-dasharray="4 3"/>'
                   % (x, x, HEAD_H) for x in canvas.x.values())
    return ('<svg xmlns="http://www.w3.org/2000/svg" class="msc-head" width="%d" height="%d" '
            'viewBox="0 0 %d %d" font-family="sans-serif" font-size="12">%s%s</svg>'
            % (canvas.width, HEAD_H, canvas.width, HEAD_H, ''.join(parts), body))


def _arrow(canvas, a, y, t0):
    e = html.escape
    x1, x2 = canvas.x[a.src], canvas.x[a.dst]
    label = a.text()
    # The label starts beside the arrow's left end and may run on over the lanes to its
    # right (on a white halo): the message's name matters more than the lines.
    room = max(90, int((abs(x2 - x1) - 12) / 6.4))
    short = label if len(label) <= room else label[:room - 1] + '\u2026'
    where = 'frame %d%s' % (a.frame, ', data chunk %d' % a.chunk if a.chunk else '')
    if a.frames > 1:
        where = 'frames %d to %d (%d)' % (a.frame, a.last, a.frames)
    stroke, mark, attrs, title = '#333', '', '', ''
    if a.deviations:
        # The deviations' names after the label, in the colour of the worst of them.
        stroke = ACCEPTED_COLOUR if all(d.accepted for d in a.deviations) else DEVIATION_COLOUR
        names = deviations.unique([d.name for d in a.deviations])
        mark = ('<tspan class="deviation-mark" fill="%s" font-weight="bold"> \u2691 %s</tspan>'
                % (stroke, e(' '.join('[%s]' % n for n in names))))
        attrs = ' data-deviations="%s"' % e(' '.join(names))
        title = ''.join('\n%s: %s' % ('accepted' if d.accepted else 'deviation', d.reason)
                        for d in a.deviations)
    return ('<g class="arrow" id="%s" data-from="%s" data-to="%s" data-frame="%d"%s data-label="%s"%s>'
            '<title>%s, %s: %s%s</title>'
            '<text x="4" y="%d" fill="#666">%+.3f s</text>'
            '<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s"%s marker-end="url(#ah)"/>'
            '<text x="%d" y="%d" paint-order="stroke" stroke="#fff" '
            'stroke-width="3">%s%s</text></g>'
            % (a.anchor(), e(a.src), e(a.dst), a.frame, ' data-chunk="%d"' % a.chunk if a.chunk else '',
               e(label), attrs, e(label), e(where), e(a.proto), e(title), y + 16, a.time - t0,
               x1, y + 16, x2 + (-2 if x2 > x1 else 2), y + 16, stroke,
               ' stroke-width="1.5"' if a.deviations else '', min(x1, x2) + 8, y + 11, e(short), mark))


def _rows(canvas, arrows, t0, verdict=None):
    """One SVG of arrows, a row each, and the verdict's line after them (verdict: its text)."""
    parts = [_arrow(canvas, a, i * ROW_H, t0) for i, a in enumerate(arrows)]
    height = len(arrows) * ROW_H
    if verdict is not None:
        y = height
        parts.append('<g class="verdict-step"><line x1="4" y1="%d" x2="%d" y2="%d" stroke="#c0392b" '
                     'stroke-width="2" stroke-dasharray="6 3"/><text x="%d" y="%d" fill="#c0392b" '
                     'font-weight="bold">%s</text></g>'
                     % (y + 8, canvas.width - 4, y + 8, LEFT + 4, y + 21, html.escape(verdict)))
        height += ROW_H
    return canvas.svg(height + 4, ''.join(parts))


def _fold(canvas, name, arrows, t0):
    """A closed group of arrows: its summary row, and the arrows shown when it is opened."""
    e = html.escape
    n = len(arrows)
    text = '%s: %d message%s' % (name, n, '' if n == 1 else 's')
    span = '%+.3f s' % (arrows[0].time - t0)
    summary = canvas.svg(ROW_H + 4, '<g class="fold-row"><text x="4" y="17" fill="#666">%s</text>'
                         '<rect x="%d" y="3" width="%d" height="20" rx="4" fill="#f1f3f4" stroke="#888" '
                         'stroke-dasharray="3 2"/><text x="%d" y="17" font-weight="bold">'
                         '<tspan class="fold-closed">\u25b8 </tspan><tspan class="fold-open">\u25be </tspan>'
                         '<tspan class="fold-text">%s</tspan></text></g>' % (span, LEFT - 4, canvas.width - LEFT, LEFT + 6, e(text)))
    return ('<details class="fold" data-fold="%s" data-count="%d"><summary>%s</summary>%s</details>'
            % (e(name), n, summary, _rows(canvas, arrows, t0)))


STYLE = """
.chart svg { display: block; }
.chart details > summary { list-style: none; cursor: pointer; }
.chart details > summary::-webkit-details-marker { display: none; }
.chart details[open] .fold-closed, .chart details:not([open]) .fold-open { display: none; }
"""


def render(arrows, lanes, t0, setup_end=None, step=None, step_text='', folded=True):
    """The chart as HTML: the lanes' heads, then the arrows, a row each; the time since t0
    at the left; a marked line where the verdict was set (step, a time).  folded: the
    set-up and the teardown each a group closed until clicked."""
    canvas = _Canvas(lanes)
    parts = ['<div class="chart" style="width:%dpx">' % canvas.width, _head(canvas)]
    setup, body, teardown = sections(arrows, setup_end if folded else None, step)
    if setup:
        parts.append(_fold(canvas, 'set-up', setup, t0))
    parts.append(_rows(canvas, body, t0, step_text if step is not None else None))
    if teardown:
        parts.append(_fold(canvas, 'teardown', teardown, t0) if folded else _rows(canvas, teardown, t0))
    parts.append('</div>')
    return '\n'.join(parts)
