#!/usr/bin/env python3
"""SCTP peer for the SCTP port's tests, on the kernel's one-to-one sockets.

Listens on 127.0.0.1:<port> (default 5000).  On every association it echoes
each message back on the same stream with the same payload protocol
identifier, except messages with identifier 99, which are commands answered
with identifier 99 on stream 0:

  whoami                  -> "<peer address>:<peer port>" of this association
  connect <port> <text>   open an association to 127.0.0.1:<port>, send <text>
                          there on stream 1 with identifier 7, then echo on it
  shutdown                close this association gracefully (SHUTDOWN)
  abort                   abort this association (ABORT)
  listen-later <port> <s> after <s> seconds listen on <port> and echo there
  deaf                    read nothing more on this association, keep it open
"""
import socket
import struct
import sys
import threading
import time

IPPROTO_SCTP = 132
SCTP_EVENTS = 11
SCTP_SNDRCV = 1
MSG_NOTIFICATION = 0x8000
CONTROL_PPID = 99
# struct sctp_sndrcvinfo: stream, ssn, flags, (pad), ppid, context,
# timetolive, tsn, cumtsn, assoc_id
SNDRCV = struct.Struct("=HHHxxIIIIIi")


def sctp_socket():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM, IPPROTO_SCTP)
    # data I/O events only: the stream and identifier of each message
    s.setsockopt(IPPROTO_SCTP, SCTP_EVENTS, bytes([1] + [0] * 13))
    return s


def send(s, data, stream, ppid):
    info = SNDRCV.pack(stream, 0, 0, socket.htonl(ppid), 0, 0, 0, 0, 0)
    s.sendmsg([data], [(IPPROTO_SCTP, SCTP_SNDRCV, info)])


def recv(s):
    """One whole message: (data, stream, ppid), or None at the end."""
    parts, stream, ppid = [], 0, 0
    while True:
        data, anc, flags, _ = s.recvmsg(262144, socket.CMSG_SPACE(SNDRCV.size))
        if not data and not flags:
            return None
        for level, kind, value in anc:
            if level == IPPROTO_SCTP and kind == SCTP_SNDRCV:
                st, _, _, pp, *_ = SNDRCV.unpack(value[:SNDRCV.size])
                stream, ppid = st, socket.ntohl(pp)
        parts.append(data)
        if flags & socket.MSG_EOR:
            if flags & MSG_NOTIFICATION:
                parts, stream, ppid = [], 0, 0
                continue
            return b"".join(parts), stream, ppid


def serve(s):
    try:
        while True:
            m = recv(s)
            if m is None:
                break
            data, stream, ppid = m
            if ppid != CONTROL_PPID:
                send(s, data, stream, ppid)
                continue
            words = data.decode().split(" ", 2)
            if words[0] == "whoami":
                host, port = s.getpeername()[:2]
                send(s, f"{host}:{port}".encode(), 0, CONTROL_PPID)
            elif words[0] == "connect":
                c = sctp_socket()
                c.connect(("127.0.0.1", int(words[1])))
                send(c, words[2].encode() if len(words) > 2 else b"", 1, 7)
                threading.Thread(target=serve, args=(c,), daemon=True).start()
                send(s, b"ok", 0, CONTROL_PPID)
            elif words[0] == "shutdown":
                s.close()
                return
            elif words[0] == "abort":
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                             struct.pack("ii", 1, 0))
                s.close()
                return
            elif words[0] == "deaf":
                threading.Event().wait()
            elif words[0] == "listen-later":
                threading.Thread(target=listen_later, daemon=True,
                                 args=(int(words[1]), float(words[2]))).start()
                send(s, b"ok", 0, CONTROL_PPID)
    except OSError:
        pass
    try:
        s.close()
    except OSError:
        pass


def listen(port):
    srv = sctp_socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(16)
    return srv


def accept_loop(srv):
    while True:
        c, _ = srv.accept()
        threading.Thread(target=serve, args=(c,), daemon=True).start()


def listen_later(port, delay):
    time.sleep(delay)
    accept_loop(listen(port))


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    srv = listen(port)
    print("ready", flush=True)
    accept_loop(srv)


if __name__ == "__main__":
    main()
