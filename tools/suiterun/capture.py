"""A capture per test case: dumpcap started by the executor's BeginTestCase command,
just before the test case, into <logs>/<Module>.<TC>.pcapng, and stopped by its
EndTestCase command, just after it."""
import json
import os
import signal
import subprocess
import time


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
            lines = [l.strip() for l in (p.stderr + p.stdout).splitlines() if l.strip()
                     and not l.startswith('Running as user')]
            return 'dumpcap cannot capture on %s (%s)' % (iface, lines[0] if lines else
                                                          'status %d' % p.returncode)
    return None


# How long a capture goes on after its test case's last message.  dumpcap reads the kernel's
# ring (TPACKET_V3) a block at a time, and the kernel hands a block over when it fills or when
# dumpcap's read timeout of 250 ms runs out; at SIGTERM dumpcap writes what it was handed and
# drops the rest.  Stopped 0.2 s after the last datagram on the loopback, 19 captures of 20
# held none of it; 0.3 s and more, none lost one.  0.4 s leaves dumpcap 150 ms on a loaded
# machine to read the block handed over before its stop.
LINGER = 0.4


def _pidfile(settings):
    return os.path.join(settings['work'], 'dumpcap.pid')


def _stopper_file(settings):
    return os.path.join(settings['work'], 'dumpcap.stopping')


def _gone(pid):
    """Whether a process that need not be our child has ended (or is a zombie)."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            return f.read().split(')')[-1].split()[0] == 'Z'
    except OSError:
        return True


def _wait_gone(pid, child=False, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if child:
            try:
                done, _ = os.waitpid(pid, os.WNOHANG)
                if done:
                    return
            except ChildProcessError:
                child = False
        if not child and _gone(pid):
            return
        time.sleep(0.02)


def settled(settings):
    """Returns once the capture that a test case's end left stopping is written and closed."""
    try:
        with open(_stopper_file(settings)) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    _wait_gone(pid, seconds=LINGER + 15)
    try:
        os.unlink(_stopper_file(settings))
    except OSError:
        pass


def begin(settings, name):
    """Starts dumpcap for test case name (Module.TC) and returns once it captures."""
    end(settings, None, quiet=True)  # one left from a test case whose end was never called
    settled(settings)  # the last test case's capture holds nothing of this one
    out = os.path.join(settings['logs'], name + '.pcapng')
    err_path = os.path.join(settings['work'], 'dumpcap.err')
    cmd = ['dumpcap', '-q', '-f', settings['filter'], '-w', out]
    for iface in settings['interfaces']:
        cmd[1:1] = ['-i', iface]
    with open(err_path, 'w') as err:
        p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                             start_new_session=True)
    with open(_pidfile(settings), 'w') as f:
        f.write('%d\n' % p.pid)
    # dumpcap names its file once the capture runs; what the test case sends from
    # there on is in it.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and p.poll() is None:
        with open(err_path, errors='replace') as f:
            if 'File:' in f.read():
                return 0
        time.sleep(0.02)
    return 0


def _stop(pid):
    # The test case's last messages are on the wire by now; the capture goes on until the
    # kernel has handed them to dumpcap (LINGER).
    time.sleep(LINGER)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    _wait_gone(pid, child=True)


def _read_ahead(settings, name):
    """The chart's reading of the capture just closed (chart.read_ahead), in a process of its
    own and at a lower priority than the test cases that go on: the report then finds it
    done.  Nothing where the part's Decode As is not known yet."""
    pcap = os.path.join(settings['logs'], name + '.pcapng')
    try:
        with open(os.path.join(settings['work'], 'roles.json')) as f:
            decode_as = json.load(f)['decode_as']
        if not os.path.getsize(pcap):
            return
    except (OSError, ValueError, KeyError):
        return
    from . import chart
    reader = os.fork()
    if reader == 0:
        try:
            os.nice(10)
            chart.read_ahead(settings['work'], name, pcap, decode_as)
        finally:
            os._exit(0)
    # With its start time: a reader of a guest (user-mode Linux) is no process of the host's,
    # whatever the host has under its number.
    with open(os.path.join(settings['work'], 'chart-rows', name + '.pid'), 'w') as f:
        f.write('%d %s\n' % (reader, chart.started(reader)))


def end(settings, name, quiet=False, detach=False):
    """Stops the capture running.  detach (a test case's end, run by the executor): the wait
    for its last messages goes on in a process of its own, and the executor goes on at once
    (with the next test case, whose begin waits for it, or with its own end, beside it); a
    part's end (settled) waits for it."""
    try:
        with open(_pidfile(settings)) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    os.unlink(_pidfile(settings))
    if not detach:
        _stop(pid)
        return 0
    settled(settings)
    stopper = os.fork()
    if stopper == 0:
        try:
            os.setsid()
            # Nothing of the executor's held open (the executor's components pass their
            # descriptors on to the commands they start): its reader waits for their end.
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            os.closerange(3, os.sysconf('SC_OPEN_MAX'))
            _stop(pid)
            if name:
                os.makedirs(os.path.join(settings['work'], 'chart-rows'), exist_ok=True)
                _read_ahead(settings, name)
        finally:
            os._exit(0)
    with open(_stopper_file(settings), 'w') as f:
        f.write('%d\n' % stopper)
    return 0


def load(path):
    with open(path) as f:
        return json.load(f)
