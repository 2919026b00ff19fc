#!/usr/bin/env python3
"""A small VTY over telnet for the VTY function tests.

Prompts "KervTST> " (view), "KervTST# " (enabled) and "KervTST(config[-node])# ".
Each connection opens with telnet option requests, echoes what it receives,
takes CR and LF each as an Enter (CR NUL as one), as a real VTY does, so that
a client ending its lines with CR LF sends an empty command after each, and
answers:
  enable / configure terminal / <node> / end / exit   -> change of node
  show commands    -> every command line received so far, one per line,
                      written in several small pieces
  show negotiation -> the telnet replies received from the client
  bogus            -> "% Unknown command."
  split prompt     -> the prompt written in two pieces
  drop             -> the connection is closed without an answer
  later TEXT       -> nothing; TEXT is printed unasked 0.2 s after the prompt
  before-next TEXT -> nothing; TEXT is printed unasked when the next command
                      has arrived, before its echo
  after-prompt TEXT -> nothing; TEXT is printed unasked right after the
                      prompt, in the same write
  say TEXT         -> TEXT, where each "\\n" in it is a line end
  asp NAME ...     -> (in "cs7 instance 0") the node of an ASP, whose
                      "shutdown" and "no shutdown" are taken; the "end" after
                      them prints the note a newer STP prints there
  stay             -> (in a configuration node) nothing: a node's line taken
                      without entering its node
  <empty line>     -> nothing

Beside it, for the tests of the port's bounds, the ports announced before
PORT as SILENT_PORT (accepts a connection and never sends anything), DEAF_PORT
(greets with a prompt, then reads nothing) and REFUSED_PORT (bound, not
listening: a connect is refused).
"""
import socket
import sys
import threading
import time

IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251
PREFIX = "KervTST"
NODES = {"network", "msc", "log stderr", "cs7 instance 0"}


def serve(conn, extra=None):
    """Serves one connection. extra(cmd) may answer further commands: it
    returns the answer text, or None for a command it does not know."""
    commands = []
    negotiation = []
    node = None  # None: view, "": enabled, "config", or "config-<node>"
    unasked_next = None  # printed when the next command arrives
    asp_switched = False  # an ASP's "[no] shutdown" since the last "end"
    buf = b""

    def prompt():
        if node is None:
            return PREFIX + "> "
        if node == "":
            return PREFIX + "# "
        return PREFIX + "(" + node + ")# "

    def send(text):
        conn.sendall(text.replace("\n", "\r\n").encode())

    # WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO WINDOW-SIZE: the client must refuse them.
    conn.sendall(bytes([IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 31]))
    send("Welcome to the test VTY\n\n" + prompt())
    while True:
        data = conn.recv(4096)
        if not data:
            return
        buf += data
        # Collect telnet replies, keep plain text.
        text = b""
        i = 0
        while i < len(buf):
            if buf[i] == IAC and i + 2 < len(buf) and buf[i + 1] in (DO, DONT, WILL, WONT):
                negotiation.append("%d %d" % (buf[i + 1], buf[i + 2]))
                i += 3
            else:
                text += buf[i:i + 1]
                i += 1
        buf = b""
        while b"\r" in text or b"\n" in text:
            cut = min(i for i in (text.find(b"\r"), text.find(b"\n")) if i >= 0)
            if text[cut:cut + 1] == b"\r" and cut + 1 >= len(text):
                break  # a CR NUL may be split over two reads
            line, text = text[:cut], text[cut + 1:]
            if text[:1] == b"\0":
                text = text[1:]
            cmd = line.decode()
            commands.append(cmd)
            if unasked_next is not None:
                send(unasked_next + "\n")
                unasked_next = None
            send(cmd + "\n")  # echo, as a VTY does
            if cmd == "drop":
                conn.close()
                return
            if cmd == "enable":
                node = ""
            elif cmd == "configure terminal":
                node = "config"
            elif cmd == "end":
                node = ""
                if asp_switched:
                    send("% NOTE: Skipping automatic restart of ASP since an explicit "
                         "'[no] shutdown' command was entered\n")
                    asp_switched = False
            elif cmd.startswith("asp ") and node == "config-cs7":
                node = "config-cs7-asp"
            elif cmd in ("shutdown", "no shutdown") and node == "config-cs7-asp":
                asp_switched = True
            elif cmd == "exit":
                node = {"config-cs7-asp": "config-cs7"}.get(
                    node, "config" if node and node.startswith("config-") else "")
            elif cmd in NODES and node is not None and node.startswith("config"):
                node = "config-" + cmd.split()[0]
            elif cmd == "show commands":
                body = "".join(c + "\n" for c in commands)
                for k in range(0, len(body), 7):
                    send(body[k:k + 7])
                    time.sleep(0.01)
            elif cmd == "show negotiation":
                send("".join(n + "\n" for n in negotiation))
            elif cmd == "split prompt":
                p = prompt()
                send("split\n" + p[:4])
                time.sleep(0.05)
                send(p[4:])
                continue
            elif cmd.startswith("later "):
                send(prompt())
                time.sleep(0.2)
                send(cmd[len("later "):] + "\n")
                continue
            elif cmd.startswith("before-next "):
                unasked_next = cmd[len("before-next "):]
            elif cmd.startswith("say "):
                send(cmd[len("say "):].replace("\\n", "\n") + "\n")
            elif cmd.startswith("after-prompt "):
                send(prompt() + cmd[len("after-prompt "):] + "\n")
                continue
            elif cmd.startswith("logp ") or cmd.startswith("authentication") or cmd == "" or \
                    (cmd == "stay" and node is not None and node.startswith("config")):
                pass
            else:
                answer = extra(cmd) if extra else None
                send("% Unknown command.\n" if answer is None else answer)
            send(prompt())
        buf = text


def _hold(srv, greeting):
    """Accepts connections on srv, sends greeting on each and then neither reads nor writes."""
    held = []
    while True:
        conn, _ = srv.accept()
        if greeting:
            conn.sendall(greeting)
        held.append(conn)


def _side_ports():
    socks = {}
    for name, listen in (("SILENT_PORT", True), ("DEAF_PORT", True), ("REFUSED_PORT", False)):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if name == "DEAF_PORT":
            # a small receive buffer (inherited by what it accepts): a client's sends fill it soon
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.bind(("127.0.0.1", 0))
        if listen:
            s.listen(8)
        socks[name] = s
        print("ENV %s=%d" % (name, s.getsockname()[1]), flush=True)
    threading.Thread(target=_hold, args=(socks["SILENT_PORT"], b""), daemon=True).start()
    threading.Thread(target=_hold, args=(socks["DEAF_PORT"], ("Welcome\r\n" + PREFIX + "> ").encode()), daemon=True).start()
    return socks


def main(extra=None, side_ports=False):
    side = _side_ports() if side_ports else None
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve, args=(conn, extra), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main(side_ports=True))
