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

Ports given as 0 are drawn by the system, also those of the HLR and the media
gateway that the MSC is to reach (a free port that the test's own peer then
listens on), and --mncc-path auto puts the socket into a new temporary folder.
Once every server listens, the ports are written as JSON to --ports-file
(written whole, then renamed), so that whoever starts this MSC can wait for
the file instead of sleeping; --announce prints them for tools/with-peer
("ENV MSC_..._PORT=n" lines, then "PORT" with the VTY port).
--frames FILE records every frame sent and received (framelog.py).
--fault NAME switches on the faulty variant of a scenario (scenarios.py).
--lu-delay, --asci-second-set-parameter, --asci-talker-media-at-connect, --asci-gcr-in-assignment,
--no-uea-setting, --iu-paging-repeat, --crcx-order, --assignment-before-setup-ind,
--release-gateway-first, --mt-refused-rej-ind, --conn-guard,
--sms-cp-data-repeat, --assignment-failure-rel-ind-at-once, --t303-release,
--crcx-before-setup-ind, --setup-ind-after-cn-crcx, --a-delay, --empty-identity-t3270,
--unknown-ti-disconnect-release, --unknown-ti-rel-ind, --unknown-ti-status-answer,
--ho-back-succeeded-over-e, --ho-back-clear-over-e, --other-identity-imsi-unknown,
--keep-classmark3, --ho-failure-sccp-release, --ho-silent-target-no-reject,
--sgs-no-reset-at-start, --ipv4-only-media and the
values 3GPP leaves to the MSC (--ho-reject-no-radio-resource, --ho-relayed-no-aoip,
--iu-paging-cause-calls-none, --iu-rtp-iufp, --gsup-unsent-mr-zero,
--purge-after-cancel, --iu-uia1-only) give behaviours in which real MSC releases and
configurations differ; --emergency-number
plays the MSC's configuration; --asci-no-gcr-in-assignment an older
release's caller ASSIGNMENT REQUEST without the Group Call Reference, which
the suite refuses; --status-cause-without-ext-bit a recent release's STATUS
whose cause is malformed, which the suite names as a deviation."""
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
import mgcp  # noqa: E402
import mncc  # noqa: E402
import msc as core  # noqa: E402
import scenarios  # noqa: E402
import sgs  # noqa: E402
import smpp  # noqa: E402
import socket_dir  # noqa: E402
import stp  # noqa: E402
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


# What a real MSC release was seen to do where 3GPP or the order of the interfaces leaves
# room, each off by default: the option (the Msc attribute of its name) and what it plays.
RELEASE_SWITCHES = [
    ('--assignment-failure-rel-ind-at-once',
     "send a mobile-originated call's ASSIGNMENT REQUEST right before its MNCC SETUP indication, so that an "
     "ASSIGNMENT FAILURE releases the call towards call control (MNCC REL indication) a few ms after that "
     "indication; act on call control's messages once the assignment's outcome is known, answer an RTP "
     "CREATE of the released call with the RTP address its connection still holds and the others for a "
     "call reference the MSC released with its release, cause 81"),
    ('--t303-release',
     "clear a mobile-terminated call whose called mobile never answered its SETUP at T303's expiry with a "
     "RELEASE #102, as a real MSC (24.008 5.4.2 lets the network clear so; default: DISCONNECT #102, "
     "5.2.2.3.1)"),
    ('--crcx-before-setup-ind',
     "create a mobile-originated call's RAN side connection at the media gateway before call control hears "
     "of the call, and on its refusal release the call towards the mobile alone (CC RELEASE and CLEAR "
     "COMMAND at once)"),
    ('--setup-ind-after-cn-crcx',
     "send a mobile-originated call's MNCC SETUP indication once the core network side's connection at the "
     "media gateway gave it an RTP address, while the RAN side's CRCX is pending, as the real MSC; a core "
     "network side refused, unanswered or without a usable address releases the call towards the mobile "
     "alone, call control never having heard of it (default: the indication before any CRCX)"),
    ('--empty-identity-t3270',
     'leave T3270 running after an identity response that names no IMSI and release the connection at its '
     'expiry without a LOCATION UPDATING REJECT (default: the answer stops T3270, the connection set-up '
     'guard rejects)'),
    ('--unknown-ti-disconnect-release',
     'answer a DISCONNECT of a transaction the MSC has no call for with a RELEASE #47 on that transaction '
     '(default: RELEASE COMPLETE #81, 24.008 8.3.1 a))'),
    ('--unknown-ti-rel-ind',
     'tell call control of the end of a transaction the MSC has no call for (after its RELEASE COMPLETE #81, '
     "or the mobile's RELEASE COMPLETE to its RELEASE) with an MNCC REL indication #81 for a call reference "
     'of its own that call control never had'),
    ('--unknown-ti-status-answer',
     'answer a STATUS ENQUIRY of a transaction the MSC has no call for with STATUS #30 and call state 0 (null), '
     'as a real MSC (24.008 5.5.3.1, Q.931 5.8.3.2 a); default: RELEASE COMPLETE #81, 24.008 8.3.1 a))'),
    ('--ho-back-succeeded-over-e',
     "relay the HANDOVER SUCCEEDED of the hand-back of an inter-MSC handover to the other MSC, whose BSS is "
     "the old one, already at the HANDOVER DETECT (default: at the HANDOVER COMPLETE, as the real MSC)"),
    ('--ho-back-clear-over-e',
     "end the hand-back of an inter-MSC handover with a CLEAR COMMAND for the other MSC's BSS in an E FORWARD "
     "ACCESS SIGNALLING REQUEST before the E CLOSE, as an older release (default: the HANDOVER SUCCEEDED and "
     "the E CLOSE alone, on which the other MSC releases its BSS, as the real MSC)"),
    ('--other-identity-imsi-unknown',
     "reject a further CM SERVICE REQUEST that names another subscriber on an established connection with #4 "
     "IMSI unknown in VLR (default: #3 illegal MS, as the real MSC; 24.008 Annex G.1 fits both)"),
    ('--keep-classmark3',
     "keep a subscriber's classmark 3 from one location update to the next and relay it in a later "
     "connection's HANDOVER REQUEST (default: forgotten at the next location update)"),
    ('--ho-failure-reject-after-clear',
     "after a handover that failed (the target's HANDOVER FAILURE or silence), clear the target's connection "
     "first and send the serving BSC its HANDOVER REQUIRED REJECT after it, as a real MSC's two connections "
     "may deliver them (default: the REJECT first)"),
    ('--ho-failure-sccp-release',
     "after a handover that failed (the target's HANDOVER FAILURE or silence), release the target's SCCP "
     "connection without CLEAR COMMAND, the target BSS holding nothing for the call, as the real MSC (default: "
     "CLEAR COMMAND, CLEAR COMPLETE, then the SCCP release)"),
    ('--ho-silent-target-no-reject',
     "leave the serving BSC without HANDOVER REQUIRED REJECT when the target never answered the HANDOVER "
     "REQUEST, as the real MSC (48.008 3.1.5.1 lets the MSC send one or not; default: the REJECT)"),
    ('--ho-reject-no-radio-resource',
     'refuse a handover to a cell the MSC has no neighbour for with HANDOVER REQUIRED REJECT cause 0x21 no '
     'radio resource available, as the real MSC (default: 0x27 invalid cell; 48.008 3.1.5 leaves it to the MSC)'),
    ('--ho-request-msc-chosen-codec',
     "name the codec the MSC chose for the call, the first of its preferred ones, in a Speech Codec (MSC "
     "Chosen) at the end of every HANDOVER REQUEST (48.008 3.2.1.8 lets the MSC add one; default: none, as "
     "the real MSC)"),
    ('--ho-relayed-no-aoip',
     'relay the HANDOVER REQUEST of an inter-MSC handover (GSUP E PREPARE HANDOVER REQUEST) without an AoIP '
     'Transport Layer Address, whose address of this MSC\'s gateway means nothing to the other MSC\'s BSS '
     '(default: the address of the call\'s connection, as to a BSC of this MSC)'),
    ('--iu-paging-cause-calls-none',
     'leave the optional Paging Cause out of the RANAP PAGING of a call, as the real MSC, which sends '
     'terminating low priority signalling (4) for a short message (default: terminating conversational call)'),
    ('--iu-rtp-iufp',
     'name the Iu user plane framed in RTP on an Iu call\'s connection facing the RNC, a:VND.3GPP.IUFP in its '
     'CRCX\'s options and a=rtpmap:96 VND.3GPP.IUFP/16000 in its MDCX\'s SDP, as the real MSC (default: AMR, '
     'as on A)'),
    ('--gsup-unsent-mr-zero',
     'answer an MT-Forward-SM whose paging timed out, no RP-DATA having gone out, with SM-RP-MR 00, as the real '
     'MSC (default: the request\'s; after an RP-DATA always its RP-Message Reference)'),
    ('--purge-after-cancel',
     'purge a subscriber that the HLR\'s LOCATION CANCEL REQUEST removes at once (PURGE MS right after the '
     'LOCATION CANCEL RESULT), as the real MSC (default: no purge, the HLR having removed the record itself)'),
    ('--sgs-no-reset-at-start',
     'open an SGs association without a RESET-INDICATION of the VLR\'s own, as the real MSC, which sends one '
     'only after it lost its associations\' state (29.118 5.7; default: one at every association\'s start, '
     'which the suite\'s SGsAP emulation drops with no handler registered yet)'),
    ('--ipv4-only-media',
     "refuse a call once a peer gives it an IPv6 address (the media gateway's CRCX answer, the BSS's "
     "ASSIGNMENT COMPLETE, the RNC's RAB ASSIGNMENT RESPONSE, call control's RTP CONNECT), towards the mobile "
     "and call control with cause #79 service or option not implemented, as an MSC that carries IPv4 media "
     "alone (default: the IPv6 address relayed as an IPv4 one is)"),
    ('--iu-uia1-only',
     'permit UIA1 alone in the SECURITY MODE COMMAND, as an MSC set so does (default: UIA1 and UIA2; 25.413 '
     '8.18.2 leaves the choice to the CN)'),
]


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
    m.utran = iu.Settings(uea_setting=not args.no_uea_setting, paging_repeat=args.iu_paging_repeat)
    m.lu_delay = args.lu_delay
    m.policy.key_reuse_setting = not args.no_key_reuse_setting
    m.t3212_minutes = args.t3212_minutes
    m.a_paging_repeat = args.a_paging_repeat
    m.reset_peers_at_link_start = args.reset_peers_at_link_start
    m.sms.queue_attempts = args.sms_queue_attempts
    m.sms.queue_retry = args.sms_queue_retry
    m.ss_stray_release_answered = args.ss_stray_release_complete == 'answer'
    m.ss_end_after_clear = args.ss_end_after_clear
    m.assignment_before_setup_ind = args.assignment_before_setup_ind
    m.release_gateway_first = args.release_gateway_first
    m.mt_refused_rej_ind = args.mt_refused_rej_ind
    m.status_cause_without_ext_bit = args.status_cause_without_ext_bit
    for name, _ in RELEASE_SWITCHES:
        attr = name[2:].replace('-', '_')
        setattr(m, attr, getattr(args, attr))
    m.a_delay = args.a_delay
    m.conn_guard = args.conn_guard
    m.sms_cp_data_repeat = args.sms_cp_data_repeat
    m.asci.second_set_parameter = args.asci_second_set_parameter
    m.asci.gcr_in_assignment = args.asci_gcr_in_assignment
    m.asci.talker_media_at_connect = args.asci_talker_media_at_connect
    m.crcx_order = args.crcx_order
    m.emergency_number = args.emergency_number
    m.stp = stp.Stp(faults, asp_shutdown=not args.stp_no_asp_shutdown)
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
    p.add_argument('--stp-no-asp-shutdown', action='store_true',
                   help='as an older STP: no ASP shutdown ("Not supported yet"), and leaving an '
                   'active ASP\'s node restarts it, which drops the MSC\'s link (stp.py)')
    p.add_argument('--statsd', type=host_port, help='where "stats report" sends the StatsD gauges')
    p.add_argument('--statsd-prefix', default='TTCN3.')
    p.add_argument('--smpp-port', type=int, default=0)
    p.add_argument('--mncc-path')
    p.add_argument('--mncc-size', type=int, default=mncc.MSG_SIZE, choices=mncc.MSG_SIZES,
                   help='the MNCC message size that the HELLO announces and every message '
                        'is padded to: 1876 (older MSC releases) or 1896 (newer ones)')
    p.add_argument('--hlr', type=host_port)
    p.add_argument('--mgw', type=host_port)
    p.add_argument('--sgs-port', type=int, help='SCTP port of the SGs interface (needs kernel SCTP)')
    p.add_argument('--vlr-name', default='vlr.example.net', help='the VLR name SGsAP gives')
    p.add_argument('--vty-prompt', default='KervMSC')
    # Behaviours in which real MSC releases differ.
    p.add_argument('--lu-delay', type=float, default=0.0, metavar='SECONDS',
                   help='wait this long before accepting a location update')
    p.add_argument('--asci-second-set-parameter', action='store_true',
                   help='a group call\'s second SET PARAMETER, after the uplink is confirmed')
    p.add_argument('--asci-talker-media-at-connect', action='store_true',
                   help='the group channel\'s connection at the gateway to confecho once the caller, who holds the '
                        'uplink, is connected on it (a recent release; by default only when an uplink is confirmed)')
    p.add_argument('--asci-gcr-in-assignment', action='store_const', const='after-codecs',
                   default='in-order',
                   help='the Group Call Reference in the caller\'s ASSIGNMENT REQUEST after the codec '
                        'list (a newer release; by default where 48.008 puts it)')
    p.add_argument('--asci-no-gcr-in-assignment', action='store_const', const='none',
                   dest='asci_gcr_in_assignment',
                   help='no Group Call Reference in the caller\'s ASSIGNMENT REQUEST (an older release)')
    p.add_argument('--fault', action='append', default=[], metavar='SCENARIO')
    p.add_argument('--no-uea-setting', action='store_true',
                   help='as a release without "encryption uea": Iu always offers UEA1 and UEA2')
    p.add_argument('--no-key-reuse-setting', action='store_true',
                   help='as a release without "authentication key-reuse" in the network node: '
                   'both forms of the command are unknown')
    p.add_argument('--t3212-minutes', action='store_true',
                   help='as a release whose "timer vlr T3212 N" counts minutes and sets the '
                   'mobile reachable timer itself, without the 4 minutes\' margin')
    p.add_argument('--iu-paging-repeat', type=float, default=0.0, metavar='S',
                   help='send an unanswered Iu paging again after S seconds (default: never)')
    p.add_argument('--reset-peers-at-link-start', action='store_true',
                   help='as a real MSC on M3UA, whose route to a known peer comes up: send the MSC\'s own '
                   'RESET on a new link to the BSC or RNC of the last link that went (one RAN at a time)')
    p.add_argument('--a-paging-repeat', type=float, default=0.0, metavar='S',
                   help='send an unanswered A paging again after S seconds, up to 3 times (default: never)')
    p.add_argument('--sms-queue-attempts', type=int, default=1, metavar='N',
                   help='page for a stored short message in N attempts in all while the mobile does '
                   'not answer (default: 1, no retry)')
    p.add_argument('--sms-queue-retry', type=float, default=10.0, metavar='S',
                   help='the next attempt S seconds after a failed one (default: 10)')
    p.add_argument('--ss-stray-release-complete', choices=('answer', 'silent'), default='answer',
                   help='answer an SS RELEASE COMPLETE for an unknown transaction with one (as a real '
                   'MSC) or not (all that 24.008 8.3.1 asks)')
    p.add_argument('--ss-end-after-clear', action='store_true',
                   help="tell the HLR of a session the mobile released only after the connection is "
                   "cleared (the two interfaces have no order 3GPP fixes; default: the HLR first)")
    p.add_argument('--assignment-before-setup-ind', action='store_true',
                   help="send a mobile-originated call's ASSIGNMENT REQUEST before its MNCC SETUP "
                   "indication (the two interfaces have no order 3GPP fixes; default: call control "
                   "first)")
    p.add_argument('--release-gateway-first', action='store_true',
                   help="delete a released call's connections at the media gateway, their DLCX "
                   "answered, before telling call control and the mobile (no order 3GPP fixes; "
                   "default: the gateway last)")
    p.add_argument('--mt-refused-rej-ind', action='store_true',
                   help="tell call control of a mobile-terminated call that the mobile refused before "
                   "alerting with MNCC REJ indication, the mobile's cause relayed, as a real MSC "
                   "(default: a release confirmation)")
    p.add_argument('--status-cause-without-ext-bit', action='store_true',
                   help="answer a STATUS ENQUIRY with a STATUS whose cause leaves octet 3's extension "
                   "bit at 0 (02 60 9E for #30), as a recent MSC release does: malformed, the suite "
                   "names it as the deviation cc-status-enquiry-answer (default: well formed)")
    for name, text in RELEASE_SWITCHES:
        p.add_argument(name, action='store_true', help=text)
    p.add_argument('--a-delay', type=float, default=0.0, metavar='SECONDS',
                   help='take every message of a BSC SECONDS late, as over an STP path, while call '
                   'control\'s come at once (a DISCONNECT request sent shortly after a HANDOVER COMPLETE '
                   'then reaches the call while it is still on the old BSS; default 0)')
    p.add_argument('--conn-guard', type=float, default=auth_mm.CONN_GUARD, metavar='SECONDS',
                   help='the guard for the set-up of a subscriber connection: the request that '
                   'never follows a CM SERVICE ACCEPT, an identity response without an IMSI and an '
                   'MT short message left unanswered end at it (default %(default)s s)')
    p.add_argument('--sms-cp-data-repeat', type=float, default=0.0, metavar='SECONDS',
                   help='send an unacknowledged MT CP-DATA again after SECONDS (TC1*), at most twice '
                   '(24.011 5.3.2.1; default: never)')
    p.add_argument('--crcx-order', choices=('cn-first', 'ran-first'), default='cn-first',
                   help="order of a call's CRCX: both as the assignment starts, the core network "
                   "side first (newer MSC releases), or the RAN side first and the core network "
                   "side after its MDCX (older ones)")
    p.add_argument('--emergency-number', default='112',
                   help='the number emergency calls are routed to (the suite expects 112)')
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
