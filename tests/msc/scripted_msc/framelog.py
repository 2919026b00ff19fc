"""Every frame the scripted MSC writes or reads, one JSON line each, so that a
test can hand what was really on the wire to an independent decoder."""
import json
import threading
import time


class FrameLog:
    def __init__(self, path=None):
        self._f = open(path, 'a', buffering=1) if path else None
        self._lock = threading.Lock()

    def record(self, iface, direction, octets, **info):
        """iface: 'a', 'gsup', 'ctrl', 'mgcp', 'smpp', 'mncc', 'vty';
        direction: 'tx' (sent by the MSC) or 'rx'."""
        if not self._f:
            return
        line = dict(t=time.time(), iface=iface, dir=direction, hex=bytes(octets).hex())
        line.update(info)
        with self._lock:
            self._f.write(json.dumps(line) + '\n')


def read(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]
