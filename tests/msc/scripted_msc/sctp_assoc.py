"""SCTP as the scripted MSC serves it (SGs towards the MME, sgs.py; A over M3UA towards a BSC's ASP,
m3ua.py): a listening one-to-one socket, and one association on it read whole message by whole
message, each recorded in the frame log and handed on.  No notification is subscribed to, so any
that comes is dropped; the association's end is a None in its queue."""
import asyncio
import errno
import socket

# Linux's flag for an SCTP notification among the data (RFC 6458 5.3.4).
MSG_NOTIFICATION = 0x8000


def listen(host, port):
    """The bound, listening, non-blocking socket; raises OSError where the kernel has no SCTP."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM, socket.IPPROTO_SCTP)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((host, port))
    s.listen(8)
    s.setblocking(False)
    return s


async def accepted(server):
    """The (socket, peer) of each association accepted on server.listener, until the listener
    is closed or server.listener set to None."""
    loop = asyncio.get_running_loop()
    while server.listener is not None:
        try:
            yield await loop.sock_accept(server.listener)
        except OSError as e:
            if e.errno in (errno.EBADF, errno.EINVAL) or server.listener is None:
                return
            await asyncio.sleep(0.1)


class Association:
    """One association: each message received is recorded under iface and handed to received()
    (by default queued)."""

    # The frame log's name of the interface.
    iface = None

    def __init__(self, sock, log, index):
        self.sock, self.log, self.index = sock, log, index
        self.queue = asyncio.Queue()
        self.closed = False

    def start(self, loop):
        self.sock.setblocking(False)
        loop.add_reader(self.sock.fileno(), self._readable, loop)

    def _readable(self, loop):
        try:
            data, _, flags, _ = self.sock.recvmsg(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data, flags = b'', 0
        if not data:
            loop.remove_reader(self.sock.fileno())
            self.closed = True
            self.queue.put_nowait(None)
            return
        if flags & MSG_NOTIFICATION:
            return
        self.log.record(self.iface, 'rx', data, assoc=self.index)
        self.received(data)

    def received(self, data):
        self.queue.put_nowait(data)

    def close(self):
        if not self.closed:
            self.closed = True
            try:
                asyncio.get_running_loop().remove_reader(self.sock.fileno())
            except (RuntimeError, ValueError):
                pass
        self.sock.close()
