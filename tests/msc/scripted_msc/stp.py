"""The signalling transfer point in front of the MSC, as far as the suite
drives it, and the MSC's StatsD reports of its RAN peers.

The STP's VTY (prompt prefix "KervSTP") takes "cs7 instance 0", "asp NAME
REMOTE LOCAL PROTO" and in an ASP's node "shutdown" and "no shutdown".  While
the MSC's ASP is shut down the STP carries nothing between the RANs and the
MSC: the A links stay up, but what either side sends is lost.  After an
ASP's "[no] shutdown" the next "end" is answered with the note a newer STP
prints there, which is output, not a refusal.

"stats reset" and "stats report" on the MSC's VTY: a report sends the gauges
ran_peers.total (the RAN peers that ever reset) and ran_peers.active (those
whose link is up, reset and reachable through the STP) as StatsD lines to
--statsd, named "<prefix>net.0.msc.<gauge>"."""
import socket

from vty import VtyServer, VtySession

RESTART_NOTE = ("% NOTE: Skipping automatic restart of ASP since an explicit "
                "'[no] shutdown' command was entered")


class Stp:
    def __init__(self, faults, msc_asp='msc0-0'):
        self.faults = faults
        self.msc_asp = msc_asp
        self.down = set()  # the names of the ASPs shut down

    def msc_reachable(self):
        return self.msc_asp not in self.down


def msc_reachable(msc):
    stp = getattr(msc, 'stp', None)
    return stp is None or stp.msc_reachable()


class _StpCore:
    """What the STP's VTY session asks of its system."""

    def __init__(self, stp):
        self.stp = stp
        self.asp = None
        self.switched = False

    def vty_config(self, node, line):
        words = line.split()
        if node == 'config-cs7-asp' and words[:1] == ['asp']:
            self.asp = words[1] if len(words) > 1 else None
            return []
        if node == 'config-cs7-asp' and line in ('shutdown', 'no shutdown'):
            if line == 'shutdown':
                self.stp.down.add(self.asp)
            else:
                self.stp.down.discard(self.asp)
            self.switched = True
            print('STP: ASP %s %s' % (self.asp, 'shut down' if line == 'shutdown' else 'restarted'),
                  flush=True)
            return []
        return []

    def vty_show(self, what):
        return ['% Unknown command.']

    def vty_enable_command(self, line):
        return ['% Unknown command.']


class _StpSession(VtySession):
    def command(self, line):
        if ' '.join(line.split()) == 'end' and self.node not in ('view', 'enable'):
            switched, self.msc.switched = self.msc.switched, False
            self.node = 'enable'
            faults, down = self.msc.stp.faults, self.msc.stp.down
            if switched and down and faults.on('stp_refuses_end_after_shutdown'):
                return ['% Failed to commit the ASP configuration']
            if switched and down and faults.on('stp_drops_vty_after_shutdown'):
                return None
            return [RESTART_NOTE] if switched else []
        return super().command(line)


class StpVtyServer(VtyServer):
    def __init__(self, stp, log):
        super().__init__(_StpCore(stp), log, 'KervSTP')
        self.session_class = _StpSession


class StatsReporter:
    """The MSC's StatsD reports of its RAN peers, sent on "stats report"."""

    def __init__(self, msc, address, prefix):
        self.msc, self.address, self.prefix = msc, address, prefix
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    def gauges(self):
        # A link keeps its BSC's address after it went, as the MSC keeps
        # the peer: a BSC that comes back on a new link is the same peer.
        peers = {repr(link.bsc_addr) for link in self.msc.links if link.bsc_addr is not None}
        active = sum(1 for link in self.msc.links if link.reset_seen) if msc_reachable(self.msc) else 0
        return {'ran_peers.total': len(peers), 'ran_peers.active': active}

    def vty_command(self, words):
        if words == ['stats', 'reset']:
            return []
        if words == ['stats', 'report']:
            if self.address is not None:
                lines = ''.join('%snet.0.msc.%s:%d|g\n' % (self.prefix, k, v)
                                for k, v in sorted(self.gauges().items()))
                self.sock.sendto(lines.encode(), self.address)
            return []
        return None
