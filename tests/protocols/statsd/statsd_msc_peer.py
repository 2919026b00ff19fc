#!/usr/bin/env python3
"""Plays the MSC's VTY and StatsD reporting for the StatsD checker tests.

Besides the VTY of vty_peer.py it knows:
  stats reset                 -> counted, nothing else
  stats report                -> sends the next queued report (if any) as one
                                 UDP datagram to the target
  test target <ip> <port>     -> where reports go
  test source <ip>            -> the address reports are sent from
  test queue <text>           -> queues one report; "\\n" in the text is a line end
  test send <text>            -> sends one report at once, unasked, as the MSC's
                                 own reporting interval does
  test ahead <text>           -> one such report that the next "stats report" overtakes:
                                 sent just before the report that answers it
  test queue-js <metric>...   -> queues one report that js/send.js encodes
                                 (<name>:<kind>:<value>, kind c, g, ms or s)
  test burst <n> <lines>      -> sends at once n datagrams of <lines> counter lines each
  test interval <n> <lines>   -> sends n datagrams of the same <lines> counters, each moved
                                 by 1, one every 10 ms, as the MSC's own reporting
                                 interval does over a long test case (three a second);
                                 at that pace a loaded machine that holds the checker
                                 back for a moment does not fill the socket's buffer
  test resets                 -> the number of "stats reset" seen
  test clear                  -> forgets target, source, queues and count
                                 (the peer outlives one test case)
"""
import os
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../vty"))
import vty_peer  # noqa: E402

lock = threading.Lock()
state = {"target": None, "source": "127.0.0.1", "queue": [], "ahead": [], "resets": 0}


JS_SENDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "js", "send.js")


def send_report(report):
    with lock:
        target = state["target"]
    if isinstance(report, list):
        # Encoded by an independent StatsD client library.
        if target is not None:
            subprocess.run(["node", JS_SENDER, target[0], str(target[1])] + report, check=True, timeout=20)
        return
    send_datagrams([report.encode("latin-1")])


def send_datagrams(datagrams, pause=0.0):
    """Each datagram from the MSC's source address to the suite's StatsD server, one every
    `pause` seconds; nothing where the suite named no server yet."""
    with lock:
        target, source = state["target"], state["source"]
    if target is None:
        return
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((source, 0))
    # Paced by the clock, not by the sleeps: on a loaded machine each sleep overruns, and 400
    # of them overran the suite's 10 s wait for the command's prompt.
    start = time.monotonic()
    for k, d in enumerate(datagrams):
        s.sendto(d, target)
        if pause:
            time.sleep(max(0.0, start + (k + 1) * pause - time.monotonic()))
    s.close()


def extra(cmd):
    if cmd == "stats reset":
        with lock:
            state["resets"] += 1
        return ""
    if cmd == "stats report":
        with lock:
            report = state["queue"].pop(0) if state["queue"] else None
            ahead, state["ahead"] = state["ahead"], []
        for own in ahead:
            send_report(own)
        if report is not None:
            send_report(report)
        return ""
    words = cmd.split(" ", 2)
    if words[0] != "test" or len(words) < 2:
        return None
    if words[1] == "target":
        ip, port = words[2].split()
        with lock:
            state["target"] = (ip, int(port))
        return ""
    if words[1] == "source":
        with lock:
            state["source"] = words[2]
        return ""
    if words[1] == "queue":
        text = words[2].replace("\\n", "\n").replace("\\x", "\x80")
        with lock:
            state["queue"].append(text)
        return ""
    if words[1] == "send":
        send_report(words[2].replace("\\n", "\n"))
        return ""
    if words[1] == "ahead":
        with lock:
            state["ahead"].append(words[2].replace("\\n", "\n"))
        return ""
    if words[1] == "queue-js":
        with lock:
            state["queue"].append(words[2].split())
        return ""
    if words[1] == "burst":
        n, lines = (int(w) for w in words[2].split())
        send_datagrams("".join("TTCN3.msc.0.burst.%d.%d:%d|c\n" % (d, k, k) for k in range(lines)).encode()
                       for d in range(n))
        return ""
    if words[1] == "interval":
        n, lines = (int(w) for w in words[2].split())
        send_datagrams(("".join("TTCN3.msc.0.own.%d:1|c\n" % k for k in range(lines)).encode()
                        for _ in range(n)), pause=0.01)
        return ""
    if words[1] == "clear":
        with lock:
            state.update({"target": None, "source": "127.0.0.1", "queue": [], "ahead": [], "resets": 0})
        return ""
    if words[1] == "resets":
        with lock:
            return "%d\n" % state["resets"]
    return None


def free_udp_port():
    # Tests of several trees may run at once: a fixed port would be shared.
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


if __name__ == "__main__":
    if not os.path.isdir(os.path.join(os.path.dirname(JS_SENDER), "node_modules")):
        sys.exit("statsd_msc_peer: the npm packages of js/ are not installed; run tools/install-deps")
    print("ENV STATSD_PORT=%d" % free_udp_port(), flush=True)
    sys.exit(vty_peer.main(extra))
