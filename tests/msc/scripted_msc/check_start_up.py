#!/usr/bin/env python3
"""The scripted MSC's start-up wherever the tree lies: its Unix sockets in a
short folder of their own however deep the work folder or the system's
temporary folder is, and a listener that cannot start ending the MSC at
once with one line that names it and the reason.

  check_start_up.py <workdir>

The work folder is reached through a folder name long enough that a socket
beside the logs would not fit into a Unix socket address; the MSC is then
started there as the frame checks start it and as the end-to-end tests do
(under with-scripted-msc, with TMPDIR that deep too), and its MNCC socket
must take a call control's connection and greet it."""
import os
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..'))

import check_scripted_msc as cs  # noqa: E402
import mncc  # noqa: E402
import socket_dir  # noqa: E402

check = cs.check
WITH_MSC = os.path.join(HERE, '..', 'with-scripted-msc')
# The bound that the starters of the MSC wait for its ports file: a failed
# start must end well before it.
START_BOUND = 10.0
# Connects to the MNCC socket that with-scripted-msc names and prints the
# type of the first message, which must be the MSC's HELLO.
GREETED = ('import os, socket, struct; s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET); '
           's.settimeout(5); s.connect(os.environ["MSC_MNCC_PATH"]); '
           'print("first MNCC message 0x%x" % struct.unpack_from("<I", s.recv(65536))[0])')


def deep(base, total):
    """A folder of its own under base whose path is at least total characters
    long (below a base that is already that long too: the checks must not
    share a folder, whatever the checkout's depth)."""
    path = os.path.join(base, 'deep-%d' % total)
    while len(path) < total:
        path = os.path.join(path, 'd' * min(200, total - len(path) - 1))
    os.makedirs(path, exist_ok=True)
    return path


def path_helper(work):
    """The folder helper against a TMPDIR too deep for a socket and a usual one."""
    too_deep = deep(work, 150)
    saved = os.environ.get('TMPDIR')
    os.environ['TMPDIR'] = too_deep
    tempfile.tempdir = None
    try:
        d = socket_dir.make('check-')
        check(d.startswith('/tmp/') and socket_dir.fits(os.path.join(d, 'x' * socket_dir.NAME_ROOM)),
              'socket folder: a TMPDIR of 150 characters gives way to /tmp (%s)' % d)
        os.rmdir(d)
    finally:
        if saved is None:
            del os.environ['TMPDIR']
        else:
            os.environ['TMPDIR'] = saved
        tempfile.tempdir = None
    d = socket_dir.make('check-')
    check(os.path.dirname(d) == tempfile.gettempdir(), 'socket folder: made under the system\'s '
          'temporary folder when that is short (%s)' % d)
    os.rmdir(d)


def greeted(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    s.settimeout(cs.WAIT)
    try:
        s.connect(path)
        return mncc.decode(s.recv(65536))['type'] == mncc.SOCKET_HELLO
    finally:
        s.close()


def deep_work(work):
    """The MSC started from a work folder of 120 characters, as the frame checks start it."""
    far = deep(work, 120)
    check(not socket_dir.fits(os.path.join(far, 'mncc.sock')),
          'the work folder is too deep for a socket beside the logs (%d characters)' % len(far))
    hlr, mgw = cs.Hlr(), cs.Mgw()
    p, ports = cs.start_msc(far, hlr, mgw)
    try:
        check(socket_dir.fits(ports['mncc']) and greeted(ports['mncc']),
              'MNCC: the socket of an MSC started there greets the call control (%s)' % ports['mncc'])
    finally:
        p.terminate()
        p.wait(cs.WAIT)
    check(not os.path.exists(os.path.dirname(ports['mncc'])), 'MNCC: the socket\'s folder is removed at the end')
    env = dict(os.environ, TMPDIR=deep(work, 130))
    out = subprocess.run([WITH_MSC, '--', sys.executable, '-c', GREETED], cwd=far, env=env,
                         capture_output=True, text=True, timeout=60)
    check(out.returncode == 0 and 'first MNCC message 0x%x' % mncc.SOCKET_HELLO in out.stdout,
          'with-scripted-msc from there, TMPDIR as deep: the MNCC socket greets (%r)' %
          (out.stdout.strip() or out.stderr.strip()))


def failed_listener(work):
    """An MNCC socket path that no Unix socket address can hold."""
    folder = deep(work, 140)
    impossible = os.path.join(folder, 'mncc')
    ports_file = os.path.join(folder, 'ports.json')
    want = 'scripted MSC: the MNCC listener at %s did not start: AF_UNIX path too long' % impossible
    try:
        out = subprocess.run([sys.executable, os.path.join(HERE, 'scripted_msc.py'), '--mncc-path', impossible,
                              '--ports-file', ports_file],
                             capture_output=True, text=True, timeout=START_BOUND)
        check(out.returncode == 1 and out.stderr.strip().splitlines()[-1:] == [want],
              'the MSC ends with status 1 and the line %r (status %d, %r)' %
              (want, out.returncode, out.stderr.strip()))
    except subprocess.TimeoutExpired:
        check(False, 'the MSC with an impossible MNCC path still runs after %.0f s' % START_BOUND)
    try:
        out = subprocess.run([WITH_MSC, '--mncc-path', impossible, '--', 'true'],
                             capture_output=True, text=True, timeout=START_BOUND)
        check(out.returncode != 0 and out.stderr.strip() == 'with-scripted-msc: ' + want,
              'with-scripted-msc fails and prints that line (status %d, %r)' %
              (out.returncode, out.stderr.strip()))
    except subprocess.TimeoutExpired:
        check(False, 'with-scripted-msc still waits for the failed MSC after %.0f s' % START_BOUND)
    check(not os.path.exists(ports_file), 'no ports file written')


def main():
    work, _ = cs.work_dir(sys.argv[1])
    path_helper(work)
    deep_work(work)
    failed_listener(work)
    cs.finish()


if __name__ == '__main__':
    main()
