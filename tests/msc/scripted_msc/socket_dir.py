"""A folder of its own for the Unix sockets of a test run.

A Unix socket address holds at most 107 characters of path, so a socket
beside a test's logs breaks as soon as the checkout lies deep enough; the
folder is therefore made under the system's temporary folder, or under /tmp
when that one (TMPDIR) is itself too deep for the names put into it."""
import os
import tempfile

# sun_path of struct sockaddr_un: 108 octets with the terminating zero.
SUN_PATH_MAX = 107
# The longest file name put into the folder ("mncc.sock" and the like).
NAME_ROOM = 16


def fits(path):
    return len(os.fsencode(path)) <= SUN_PATH_MAX


def make(prefix='dezud-'):
    """Creates the folder and returns its path; whoever calls it removes it."""
    for base in (tempfile.gettempdir(), '/tmp'):
        # mkdtemp appends 8 characters to the prefix
        if fits(os.path.join(base, prefix + 'x' * 8, 'x' * NAME_ROOM)):
            return tempfile.mkdtemp(prefix=prefix, dir=base)
    raise OSError('no temporary folder short enough for a Unix socket path')
