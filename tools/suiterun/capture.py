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


def _pidfile(settings):
    return os.path.join(settings['work'], 'dumpcap.pid')


def begin(settings, name):
    """Starts dumpcap for test case name (Module.TC) and returns once it captures."""
    end(settings, None, quiet=True)  # one left from a test case whose end was never called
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


def end(settings, name, quiet=False):
    try:
        with open(_pidfile(settings)) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    os.unlink(_pidfile(settings))
    # The test case's last messages are on the wire by now; give the capture a moment
    # to take them from the kernel's buffer.
    time.sleep(0.2)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return 0
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            done, _ = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            # Not our child (the begin command has ended): wait until it is gone.
            if not os.path.exists('/proc/%d' % pid):
                return 0
            try:
                with open('/proc/%d/stat' % pid) as f:
                    if f.read().split(')')[-1].split()[0] == 'Z':
                        return 0
            except OSError:
                return 0
        else:
            if done:
                return 0
        time.sleep(0.02)
    return 0


def load(path):
    with open(path) as f:
        return json.load(f)
