#!/usr/bin/env python3
"""Unix-domain peer for the UD port's tests: listens in <dir> on "stream"
(SOCK_STREAM), "seq" (SOCK_SEQPACKET) and "dgram" (SOCK_DGRAM) and answers
what it receives (each read is one command); on "full" (SOCK_STREAM) it listens with
a backlog of none and accepts nothing, as a peer that hangs:

  frames       stream: two whole frames and half a third in one write, the
               rest of the third on "more" (frame: 2-octet length, then body)
  split        stream: the first octet of a frame, the rest a moment later
  plain        stream: 10 octets, then 5 octets on "more"
  more         stream: what "frames" or "plain" held back; the test asks for
               it once it has read the first part, so the two parts are two
               reads however slow the machine is
  close        stream, seq: close the connection
  connect <path> <text>   stream: connect to <path> and send <text>, then echo
  two          seq, dgram: two packets, of 3 and of 5 octets, at once
  deaf         stream, seq: read nothing more, keep the connection open
  anything else: echoed back
"""
import os
import socket
import sys
import threading
import time


def frame(body):
    return len(body).to_bytes(2, "big") + body


def serve_stream(c):
    held = b""
    while True:
        try:
            data = c.recv(65536)
        except OSError:
            break
        if not data:
            break
        if data == b"frames":
            third = frame(b"three")
            c.sendall(frame(b"one") + frame(b"two") + third[:3])
            held = third[3:]
        elif data == b"split":
            f = frame(b"hello")
            # Nothing shows the test that the first octet was read: a pause
            # makes two reads likely; one read would still give the frame.
            c.sendall(f[:1])
            time.sleep(0.5)
            c.sendall(f[1:])
        elif data == b"plain":
            c.sendall(bytes(range(10)))
            held = bytes(range(10, 15))
        elif data == b"more":
            c.sendall(held)
            held = b""
        elif data == b"close":
            break
        elif data.startswith(b"deaf"):
            threading.Event().wait()
        elif data.startswith(b"connect "):
            _, path, text = data.split(b" ", 2)
            o = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            o.connect(path.decode())
            o.sendall(text)
            threading.Thread(target=serve_stream, args=(o,), daemon=True).start()
        else:
            c.sendall(data)
    c.close()


def serve_seq(c):
    while True:
        data = c.recv(65536)
        if not data or data == b"close":
            break
        if data == b"deaf":
            threading.Event().wait()
        if data == b"two":
            c.send(b"AAA")
            c.send(b"BBBBB")
        else:
            c.send(data)
    c.close()


def accept_loop(srv, serve):
    while True:
        c, _ = srv.accept()
        threading.Thread(target=serve, args=(c,), daemon=True).start()


def dgram_loop(s):
    while True:
        data, addr = s.recvfrom(65536)
        if data == b"two":
            s.sendto(b"AAA", addr)
            s.sendto(b"BBBBB", addr)
        else:
            s.sendto(data, addr)


def main():
    d = sys.argv[1]
    stream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stream.bind(os.path.join(d, "stream"))
    stream.listen(16)
    seq = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    seq.bind(os.path.join(d, "seq"))
    seq.listen(16)
    dgram = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    dgram.bind(os.path.join(d, "dgram"))
    threading.Thread(target=accept_loop, args=(stream, serve_stream), daemon=True).start()
    threading.Thread(target=accept_loop, args=(seq, serve_seq), daemon=True).start()
    threading.Thread(target=dgram_loop, args=(dgram,), daemon=True).start()
    full = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    full.bind(os.path.join(d, "full"))
    full.listen(0)
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
