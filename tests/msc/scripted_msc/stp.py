"""The signalling transfer point in front of the MSC, as far as the suite
drives it, and the MSC's StatsD reports of its RAN peers.

The STP's VTY (prompt prefix "KervSTP") takes "cs7 instance 0", "asp NAME
REMOTE LOCAL PROTO" and in an ASP's node "shutdown" and "no shutdown"; "show
running-config" in the enable node writes each ASP's node with a "shutdown"
line while it is shut down.  While the MSC's ASP is shut down the STP
carries nothing between the RANs and the MSC: the A links stay up, but what
either side sends is lost.  After an ASP's "[no] shutdown" the next "end" is
answered with the note a newer STP prints there, which is output, not a
refusal.

An older STP (asp_shutdown False, --stp-no-asp-shutdown) has no ASP
shutdown: it answers "shutdown" and "no shutdown" with "Not supported yet",
and leaving an ASP's node ("end", "exit") restarts the ASP, which the MSC's
ASP, of the server side, does not survive: its link is gone for the rest of
the run.  A session that closes inside the node leaves the ASP alone.

"stats reset" and "stats report" on the MSC's VTY: a report sends the gauges
ran_peers.total (the RAN peers that ever reset) and ran_peers.active (those
whose link is up, reset and reachable through the STP) and the gauges of
counters.py as StatsD lines to --statsd, named "<prefix>net.0.msc.<gauge>",
and the MSC's counters (counters.py), "<prefix>msc.0.<group>.<name>", each as
a StatsD counter does: its increase since the last report, 0 for one
unchanged, as a real MSC reports them."""
import asyncio
import socket

import counters
import switches

from vty import VtyServer, VtySession

RESTART_NOTE = ("% NOTE: Skipping automatic restart of ASP since an explicit "
                "'[no] shutdown' command was entered")


# The MSC's ASP in the STP, as its node names it: name, remote port, local port, protocol (the
# suite's MSC_Settings.mp_stp_msc_asp_name, _remote_port, _local_port and _proto).
MSC_ASP = 'msc0-0 1905 2905 m3ua'


class Stp:
    def __init__(self, faults, msc_asp=MSC_ASP):
        self.faults = faults
        self.msc_asp = msc_asp.split()[0]
        # Whether the VTY shuts an ASP down (asp_shutdown; an older STP does not:
        # --stp-no-asp-shutdown, switches.py).
        switches.set_defaults(self, 'stp')
        self.asps = {self.msc_asp: msc_asp}  # the ASPs' node lines, by name
        self.down = set()  # the names of the ASPs shut down
        self.lost = set()  # those whose link is gone without a shutdown
        # Called when the MSC's ASP is back in service: its peers are reachable again.
        self.on_msc_asp_up = None
        if faults.on('stp_msc_asp_stays_down'):
            print('STP: fault: the MSC\'s ASP starts shut down and stays down', flush=True)
            self.down.add(self.msc_asp)

    def msc_reachable(self):
        return self.msc_asp not in self.down and self.msc_asp not in self.lost

    def restart(self, asp):
        """An older STP leaving the node of an active ASP."""
        print('STP: asp-%s: ASP Restart for server not implemented yet!' % asp, flush=True)
        self.lost.add(asp)

    def running_config(self):
        lines = ['!', 'cs7 instance 0', ' point-code 0.23.3']
        for name in sorted(self.asps):
            lines += [' asp ' + self.asps[name], '  local-ip 127.0.0.1', '  remote-ip 127.0.0.1']
            if name in self.down:
                lines.append('  shutdown')
        # The application server lists its ASPs by name one level deeper.
        lines += [' as as-msc m3ua', '  asp ' + self.msc_asp, '  routing-key 0 0.23.3',
                  '!', 'line vty', ' no login', '!', 'end']
        return lines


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
            if self.asp is not None and len(words) > 2:
                self.stp.asps[self.asp] = ' '.join(words[1:])
            return []
        if node == 'config-cs7-asp' and line in ('shutdown', 'no shutdown'):
            if not self.stp.asp_shutdown:
                return ['Not supported yet']
            if line == 'shutdown':
                self.stp.down.add(self.asp)
            else:
                self.stp.down.discard(self.asp)
                if self.stp.faults.on('stp_msc_asp_stays_down') and self.asp == self.stp.msc_asp:
                    print('STP: fault: ASP %s left down after its "no shutdown"' % self.asp, flush=True)
                    self.stp.lost.add(self.asp)
            self.switched = True
            print('STP: ASP %s %s' % (self.asp, 'shut down' if line == 'shutdown' else 'restarted'),
                  flush=True)
            if line == 'no shutdown' and self.asp == self.stp.msc_asp and self.stp.msc_reachable() and \
                    self.stp.on_msc_asp_up is not None:
                self.stp.on_msc_asp_up()
            return []
        return []

    def vty_show(self, what):
        if ' '.join(what.split()) == 'running-config':
            return self.stp.running_config()
        return ['% Unknown command.']

    def vty_enable_command(self, line):
        return ['% Unknown command.']


class _StpSession(VtySession):
    def command(self, line):
        stp = self.msc.stp
        if ' '.join(line.split()) in ('end', 'exit') and self.node == 'config-cs7-asp' and \
                not stp.asp_shutdown and self.msc.asp is not None and self.msc.asp not in stp.down:
            stp.restart(self.msc.asp)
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


# The STP's prompt prefix (the suite's MSC_Settings.mp_stp_prompt_prefix).
PROMPT = 'KervSTP'


class StpVtyServer(VtyServer):
    def __init__(self, stp, log):
        super().__init__(_StpCore(stp), log, PROMPT)
        self.session_class = _StpSession


# The prefix of every StatsD metric the MSC reports (the suite's MSC_Settings.mp_statsd_prefix;
# --statsd-prefix sets another).
STATSD_PREFIX = 'TTCN3.'
# The gauges of its RAN peers, reported beside those of counters.py under GAUGE_GROUP.
RAN_PEER_GAUGES = ('ran_peers.total', 'ran_peers.active')
GAUGE_GROUP = 'net.0.msc.'
# The largest datagram of the MSC's own reports (the recordings': 802 to 994 octets).
MAX_DATAGRAM = 1000


def metric_names():
    """Every name a report can carry after the prefix: the gauges and the counters (the
    names that the suite's MSC_Settings.mp_stat_counters and mp_stat_* must name)."""
    return ([GAUGE_GROUP + g for g in RAN_PEER_GAUGES + counters.GAUGES] +
            [counters.full_name(name) for name in counters.NAMES])


class StatsReporter:
    """The MSC's StatsD reports of its RAN peers and its counters, sent on
    "stats report", and with --statsd-interval unasked too, as the real MSC's
    own reporting interval sends them (every())."""

    def __init__(self, msc, address, prefix):
        self.msc, self.address, self.prefix = msc, address, prefix
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.reported = {}   # each counter's value at its last report

    def gauges(self):
        # A link keeps its BSC's address after it went, as the MSC keeps
        # the peer: a BSC that comes back on a new link is the same peer.
        peers = {repr(link.bsc_addr) for link in self.msc.links if link.bsc_addr is not None}
        if self.msc.faults.on('stat_peers_total_uncounted'):
            print('StatsD: fault: the RAN peers left out of ran_peers.total', flush=True)
            peers = set()
        reachable = msc_reachable(self.msc)
        if not reachable and self.msc.faults.on('stat_peers_active_while_asp_down'):
            print('StatsD: fault: the BSCs counted active while the MSC\'s ASP is down at the STP', flush=True)
            reachable = True
        active = sum(1 for link in self.msc.links if link.reset_seen) if reachable else 0
        gauges = dict(zip(RAN_PEER_GAUGES, (len(peers), active)))
        gauges.update(self.msc.counters.gauges(self.msc.links))
        return gauges

    def counter_moves(self):
        """Each counter's increase since its last report, which it is then."""
        moves = {}
        counts = [(counters.full_name(name), value) for name, value in self.msc.counters.counts.items()]
        for name, value in counts:
            moves[name] = value - self.reported.get(name, 0)
            self.reported[name] = value
        return moves

    def lines(self):
        return ([('%s%s%s:%d|g\n' % (self.prefix, GAUGE_GROUP, k, v)) for k, v in sorted(self.gauges().items())] +
                [('%s%s:%d|c\n' % (self.prefix, k, v)) for k, v in sorted(self.counter_moves().items())])

    async def every(self, seconds):
        """The report of the MSC's own interval: unasked, every seconds, in datagrams of at
        most MAX_DATAGRAM octets, whole lines each, as the real MSC sends them."""
        while True:
            await asyncio.sleep(seconds)
            datagram = ''
            for line in self.lines():
                if datagram and len(datagram) + len(line) > MAX_DATAGRAM:
                    self.send(datagram)
                    datagram = ''
                datagram += line
            if datagram:
                self.send(datagram)

    def send(self, datagram):
        """One report's datagram, kept in the frame log too (iface "statsd_report": its gauges
        are what a peer sees of them; the counters' moves are logged as they come, "statsd")."""
        self.msc.log.record('statsd_report', 'tx', datagram.encode())
        self.sock.sendto(datagram.encode(), self.address)

    def vty_command(self, words):
        if words == ['stats', 'reset']:
            self.msc.counters.reset()
            self.reported = {}
            return []
        if words == ['stats', 'report']:
            if self.address is not None:
                self.send(''.join(self.lines()))
            return []
        return None
