#!/usr/bin/env python3
"""The MSC's VTY for the handler tests: the shared test VTY, answering
"show subscriber imsi <IMSI> conn" with a VLR record and a connection part
that show cell 23 / 42, or 23 / 421 for IMSIs ending in 9421 (a cell text
that begins with the handler's own); IMSIs ending in 0404 are unknown to its
VLR, as after a location update by a TMSI it never gave out."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "protocols", "vty"))
import vty_peer  # noqa: E402


def answer(cmd):
    words = cmd.split()
    if len(words) == 5 and words[:3] == ["show", "subscriber", "imsi"] and words[4] == "conn":
        if words[3].endswith("0404"):
            return "%% No subscriber found for imsi %s\n" % words[3]
        ci = "421" if words[3].endswith("9421") else "42"
        return ("    IMSI: %s\n    LAC / cell ID: 23 / %s\n  Connection:\n    LAC / cell ID: 23 / %s\n"
                % (words[3], ci, ci))
    return None


if __name__ == "__main__":
    sys.exit(vty_peer.main(answer))
