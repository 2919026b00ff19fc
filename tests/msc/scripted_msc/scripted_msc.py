#!/usr/bin/env python3
"""A scripted MSC for the suite's end-to-end tests: it plays the MSC on every
interface the suite talks to, encoding and decoding each protocol by hand
from its standard.

  A interface   SCCPlite (SCCP in IPA on TCP), server     --a-port
  VTY           telnet, server                            --vty-port
  CTRL          IPA, server                               --ctrl-port
  SMPP          TCP, server for an ESME                   --smpp-port
  MNCC          sequenced-packet Unix socket, server      --mncc-path
  GSUP          IPA, client of the HLR                    --hlr HOST:PORT
  MGCP          UDP, call agent of the media gateway      --mgw HOST:PORT

Ports given as 0 are drawn by the system; once every server listens, the
ports are written as JSON to --ports-file (written whole, then renamed), so
that whoever starts this MSC can wait for the file instead of sleeping.
--frames FILE records every frame sent and received (framelog.py).
--fault NAME switches on the faulty variant of a scenario (scenarios.py)."""
import argparse
import asyncio
import json
import os
import signal
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ctrl  # noqa: E402
import framelog  # noqa: E402
import mgcp  # noqa: E402
import mncc  # noqa: E402
import msc as core  # noqa: E402
import scenarios  # noqa: E402
import smpp  # noqa: E402
import vty  # noqa: E402


def host_port(text):
    host, _, port = text.rpartition(':')
    return host or '127.0.0.1', int(port)


async def main(args):
    log = framelog.FrameLog(args.frames)
    faults = scenarios.Faults(args.fault)
    m = core.Msc(faults, log, mgw=args.mgw, hlr=args.hlr)
    loop = asyncio.get_running_loop()
    servers = {
        'a': await asyncio.start_server(m.serve_a_link, args.bind, args.a_port),
        'vty': await asyncio.start_server(vty.VtyServer(m, log, args.vty_prompt).serve,
                                          args.bind, args.vty_port),
        'ctrl': await asyncio.start_server(ctrl.CtrlServer(m, log).serve, args.bind, args.ctrl_port),
        'smpp': await asyncio.start_server(smpp.SmppListener(log).serve, args.bind, args.smpp_port),
    }
    ports = {k: s.sockets[0].getsockname()[1] for k, s in servers.items()}
    tasks = []
    if args.mgw:
        transport, proto = await loop.create_datagram_endpoint(lambda: m.mgcp,
                                                               local_addr=(args.bind, 0))
        ports['mgcp'] = transport.get_extra_info('sockname')[1]
    if args.mncc_path:
        m.mncc = mncc.MnccServer(args.mncc_path, log, m.on_mncc)
        tasks.append(loop.create_task(m.mncc.run()))
        while not os.path.exists(args.mncc_path):
            await asyncio.sleep(0.01)
        ports['mncc'] = args.mncc_path
    if m.gsup:
        tasks.append(loop.create_task(m.gsup.run()))
    if args.ports_file:
        tmp = args.ports_file + '.tmp'
        with open(tmp, 'w') as f:
            json.dump(ports, f)
        os.replace(tmp, args.ports_file)
    print('scripted MSC listening: %s; faults: %s' %
          (json.dumps(ports), ', '.join(sorted(faults.names)) or 'none'), flush=True)
    stop = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if args.lifetime:
        loop.call_later(args.lifetime, stop.set)
    await stop.wait()
    for s in servers.values():
        s.close()
    for t in tasks:
        t.cancel()


def parse_args(argv=None):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--bind', default='127.0.0.1')
    p.add_argument('--a-port', type=int, default=0)
    p.add_argument('--vty-port', type=int, default=0)
    p.add_argument('--ctrl-port', type=int, default=0)
    p.add_argument('--smpp-port', type=int, default=0)
    p.add_argument('--mncc-path')
    p.add_argument('--hlr', type=host_port)
    p.add_argument('--mgw', type=host_port)
    p.add_argument('--vty-prompt', default='KervMSC')
    p.add_argument('--fault', action='append', default=[], metavar='SCENARIO')
    p.add_argument('--ports-file')
    p.add_argument('--frames')
    p.add_argument('--lifetime', type=float, default=0.0,
                   help='stop after this many seconds (0: run until SIGTERM)')
    return p.parse_args(argv)


if __name__ == '__main__':
    asyncio.run(main(parse_args()))
