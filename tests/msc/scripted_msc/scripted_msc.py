#!/usr/bin/env python3
"""A scripted MSC for the suite's end-to-end tests: it plays the MSC on every
interface the suite talks to, encoding and decoding each protocol by hand
from its standard.

  A interface   SCCPlite (SCCP in IPA on TCP), server     --a-port
  Iu-CS         SCCPlite with RANAP, server               --iu-port
  VTY           telnet, server                            --vty-port
  CTRL          IPA, server                               --ctrl-port
  SMPP          TCP, server for an ESME                   --smpp-port
  MNCC          sequenced-packet Unix socket, server      --mncc-path
                (message size of the release played       --mncc-size)
  GSUP          IPA, client of the HLR                    --hlr HOST:PORT
  MGCP          UDP, call agent of the media gateway      --mgw HOST:PORT
  SGs           SCTP, server for the MME                  --sgs-port (only when given)
  A over M3UA   SCTP, the STP's server for the BSCs' ASPs --a-m3ua-port (only when given)

Ports given as 0 are drawn by the system, also those of the HLR and the media
gateway that the MSC is to reach (a free port that the test's own peer then
listens on), and --mncc-path auto puts the socket into a new temporary folder.
Once every server listens, the ports are written as JSON to --ports-file
(written whole, then renamed), so that whoever starts this MSC can wait for
the file instead of sleeping; --announce prints them for tools/with-peer
("ENV MSC_..._PORT=n" lines, then "PORT" with the VTY port).
--frames FILE records every frame sent and received (framelog.py).
--fault NAME switches on the faulty variant of a scenario (scenarios.py).
The switches (switches.py, listed in README.md) play the behaviours in which real
MSC releases and configurations differ, or a release's known deviation; the
default of each is what the MSC of the recordings does."""
import argparse
import asyncio
import json
import os
import shutil
import signal
import socket
import sys

# Nothing written into the source tree: compiled modules go only where PYTHONPYCACHEPREFIX
# puts them (run.sh and test.sh point it into the build).
sys.dont_write_bytecode = not sys.pycache_prefix
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import auth_mm  # noqa: E402
import cc  # noqa: E402
import ctrl  # noqa: E402
import framelog  # noqa: E402
import iu  # noqa: E402
import m3ua  # noqa: E402
import mncc  # noqa: E402
import msc as core  # noqa: E402
import scenarios  # noqa: E402
import sgs  # noqa: E402
import smpp  # noqa: E402
import socket_dir  # noqa: E402
import stp  # noqa: E402
import switches  # noqa: E402
import vty  # noqa: E402


def host_port(text):
    host, _, port = text.rpartition(':')
    return host or '127.0.0.1', int(port)


def timer_setting(timers, kind):
    """The type of an option NAME=SECONDS that sets one of timers."""
    def parse(text):
        name, _, seconds = text.partition('=')
        if name not in timers:
            raise argparse.ArgumentTypeError('no %s timer %s (known: %s)' %
                                             (kind, name, ', '.join(sorted(timers))))
        return name, float(seconds)
    parse.__name__ = kind + ' timer'
    return parse


cc_timer = timer_setting(cc.TIMERS, 'call control')
sgs_timer = timer_setting(sgs.TIMERS, 'SGs')
vlr_timer = timer_setting(auth_mm.TIMERS, 'VLR')


def free_port(host, kind):
    """A port that nothing uses now, for a peer of the test to listen on."""
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def reason(e):
    return getattr(e, 'strerror', None) or str(e) or type(e).__name__


async def sync(f, *args):
    return f(*args)


async def listening(name, host, port, start):
    """What start gives; a listener that cannot start ends the MSC at once
    with one line that names it and the reason, so that whoever waits for
    the ports file does not wait for its bound."""
    try:
        return await start
    except OSError as e:
        where = host if port is None else '%s:%d' % (host, port)
        sys.exit('scripted MSC: the %s listener at %s did not start: %s' % (name, where, reason(e)))


async def main(args):
    if args.hlr and args.hlr[1] == 0:
        args.hlr = (args.hlr[0], free_port(args.hlr[0], socket.SOCK_STREAM))
    if args.mgw and args.mgw[1] == 0:
        args.mgw = (args.mgw[0], free_port(args.mgw[0], socket.SOCK_DGRAM))
    if args.mncc_path != 'auto':
        return await serve(args)
    own_dir = socket_dir.make('scripted-msc-')
    args.mncc_path = os.path.join(own_dir, 'mncc')
    try:
        return await serve(args)
    finally:
        shutil.rmtree(own_dir, ignore_errors=True)


async def serve(args):
    log = framelog.FrameLog(args.frames)
    faults = scenarios.Faults(args.fault)
    m = core.Msc(faults, log, mgw=args.mgw, hlr=args.hlr)
    m.utran = iu.Settings(faults)
    m.stp = stp.Stp(faults)
    switches.apply(m, args)
    m.stp.on_msc_asp_up = m.peers_reachable_again
    m.stats = stp.StatsReporter(m, args.statsd, args.statsd_prefix)
    cc.TIMERS.update(args.cc_timer)
    sgs.TIMERS.update(args.sgs_timer)
    auth_mm.TIMERS.update(args.vlr_timer)
    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    failed = []
    smpp_listener = smpp.SmppListener(log)
    m.sms.attach_smpp(smpp_listener)
    servers = {
        'a': await listening('A interface', args.bind, args.a_port,
                             asyncio.start_server(m.serve_a_link, args.bind, args.a_port)),
        'iu': await listening('Iu-CS', args.bind, args.iu_port,
                              asyncio.start_server(lambda r, w: iu.serve_link(m, r, w), args.bind,
                                                   args.iu_port)),
        'vty': await listening('VTY', args.bind, args.vty_port,
                               asyncio.start_server(vty.VtyServer(m, log, args.vty_prompt).serve,
                                                    args.bind, args.vty_port)),
        'stp_vty': await listening('STP VTY', args.bind, args.stp_vty_port,
                                   asyncio.start_server(stp.StpVtyServer(m.stp, log).serve,
                                                        args.bind, args.stp_vty_port)),
        'ctrl': await listening('CTRL', args.bind, args.ctrl_port,
                                asyncio.start_server(ctrl.CtrlServer(m, log).serve, args.bind,
                                                     args.ctrl_port)),
        'smpp': await listening('SMPP', args.bind, args.smpp_port,
                                asyncio.start_server(smpp_listener.serve, args.bind, args.smpp_port)),
    }
    ports = {k: s.sockets[0].getsockname()[1] for k, s in servers.items()}
    tasks = []

    def watch(name, coro):
        """A task whose end is the MSC's end: an exception in it would else
        be read by nobody, and the MSC would live on without that part."""
        def done(t):
            if not t.cancelled() and t.exception() is not None:
                failed.append('scripted MSC: the %s stopped: %s' % (name, reason(t.exception())))
                stop.set()
        task = loop.create_task(coro)
        task.add_done_callback(done)
        tasks.append(task)

    if args.sgs_port is not None:
        m.sgs = sgs.SgsInterface(m, log, args.vlr_name)
        ports['sgs'] = await listening('SGs', args.bind, args.sgs_port, sync(m.sgs.listen, args.bind,
                                                                               args.sgs_port))
        watch('SGs listener', m.sgs.run())
    if args.a_m3ua_port is not None:
        a_m3ua = m3ua.M3uaServer(m, log)
        ports['a_m3ua'] = await listening('A over M3UA', args.bind, args.a_m3ua_port,
                                          sync(a_m3ua.listen, args.bind, args.a_m3ua_port))
        watch('A over M3UA listener', a_m3ua.run())
    if args.mgw:
        transport, proto = await listening('MGCP', args.bind, 0, loop.create_datagram_endpoint(
            lambda: m.mgcp, local_addr=(args.bind, 0)))
        ports['mgcp'] = transport.get_extra_info('sockname')[1]
    if args.mncc_path:
        mncc.set_msg_size(args.mncc_size)
        m.mncc = mncc.MnccServer(args.mncc_path, log, m.on_mncc)
        await listening('MNCC', args.mncc_path, None, sync(m.mncc.listen))
        watch('MNCC listener', m.mncc.run())
        ports['mncc'] = args.mncc_path
    if args.statsd is not None and m.statsd_interval > 0:
        watch('StatsD reporter', m.stats.every(m.statsd_interval))
    if m.gsup:
        watch('GSUP client', m.gsup.run())
        ports['hlr'] = args.hlr[1]
    if args.mgw:
        ports['mgw'] = args.mgw[1]
    if args.ports_file:
        tmp = args.ports_file + '.tmp'
        with open(tmp, 'w') as f:
            json.dump(ports, f)
        os.replace(tmp, args.ports_file)
    if args.announce:
        for k, v in sorted(ports.items()):
            print('ENV MSC_%s_%s=%s' % (k.upper(), 'PATH' if k == 'mncc' else 'PORT', v))
        print('PORT %d' % ports['vty'])
    print('scripted MSC listening: %s; faults: %s' %
          (json.dumps(ports), ', '.join(sorted(faults.names)) or 'none'), flush=True)
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if args.lifetime:
        loop.call_later(args.lifetime, stop.set)
    await stop.wait()
    for s in servers.values():
        s.close()
    for t in tasks:
        t.cancel()
    if m.sgs:
        m.sgs.close()
    if failed:
        sys.exit(failed[0])


def parse_args(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--bind', default='127.0.0.1')
    p.add_argument('--a-port', type=int, default=0)
    p.add_argument('--iu-port', type=int, default=0)
    p.add_argument('--vty-port', type=int, default=0)
    p.add_argument('--ctrl-port', type=int, default=0)
    p.add_argument('--stp-vty-port', type=int, default=0,
                   help='the VTY of the STP in front of the MSC (stp.py)')
    p.add_argument('--statsd', type=host_port, help='where "stats report" sends the StatsD gauges')
    p.add_argument('--statsd-prefix', default=stp.STATSD_PREFIX)
    p.add_argument('--smpp-port', type=int, default=0)
    p.add_argument('--mncc-path')
    p.add_argument('--mncc-size', type=int, default=mncc.MSG_SIZE, choices=mncc.MSG_SIZES,
                   help='the MNCC message size that the HELLO announces and every message '
                        'is padded to: 1876 (older MSC releases) or 1896 (newer ones)')
    p.add_argument('--hlr', type=host_port)
    p.add_argument('--mgw', type=host_port)
    p.add_argument('--sgs-port', type=int, help='SCTP port of the SGs interface (needs kernel SCTP)')
    p.add_argument('--a-m3ua-port', type=int,
                   help='SCTP port of the A interface over M3UA, served as the STP in front of the MSC '
                        'serves a BSC\'s ASP (m3ua.py; needs kernel SCTP)')
    p.add_argument('--vlr-name', default=sgs.VLR_NAME, help='the VLR name SGsAP gives')
    p.add_argument('--vty-prompt', default=vty.PROMPT)
    # Behaviours in which real MSC releases differ.
    switches.add_arguments(p)
    p.add_argument('--fault', action='append', default=[], metavar='SCENARIO')
    p.add_argument('--cc-timer', action='append', default=[], type=cc_timer, metavar='NAME=SECONDS',
                   help='a call control timer of the network (%s) shorter than 3GPP\'s default, '
                   'for a quick run' % ', '.join(sorted(cc.TIMERS)))
    p.add_argument('--sgs-timer', action='append', default=[], type=sgs_timer, metavar='NAME=SECONDS',
                   help='an SGs timer of the VLR (%s) shorter than its default, for a quick run'
                   % ', '.join(sorted(sgs.TIMERS)))
    p.add_argument('--vlr-timer', action='append', default=[], type=vlr_timer, metavar='NAME=SECONDS',
                   help='a timer of the VLR (%s): check, how often it looks for subscribers whose '
                   'mobile reachable timer ran out (default %g s; the real MSC looks once a minute), '
                   'margin, by how much that timer runs longer than T3212 (default %g s)'
                   % (', '.join(sorted(auth_mm.TIMERS)), auth_mm.TIMERS['check'], auth_mm.TIMERS['margin']))
    p.add_argument('--ports-file')
    p.add_argument('--announce', action='store_true')
    p.add_argument('--frames')
    p.add_argument('--lifetime', type=float, default=0.0,
                   help='stop after this many seconds (0: run until SIGTERM)')
    return p.parse_args(argv)


if __name__ == '__main__':
    asyncio.run(main(parse_args()))
