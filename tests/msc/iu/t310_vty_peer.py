#!/usr/bin/env python3
"""The MSC's VTY for the T310 body: the handler tests' VTY, which also takes
the body's "timer mgw X2 <s>" in the msc node."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "handler"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "protocols", "vty"))
sys.dont_write_bytecode = True
import handler_vty_peer  # noqa: E402
import vty_peer  # noqa: E402


def answer(cmd):
    if cmd.split()[:3] == ["timer", "mgw", "X2"]:
        return ""
    return handler_vty_peer.answer(cmd)


if __name__ == "__main__":
    sys.exit(vty_peer.main(answer))
