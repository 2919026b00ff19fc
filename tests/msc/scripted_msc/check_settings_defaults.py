#!/usr/bin/env python3
"""The scripted MSC's own timers, counts and names against the suite's parameters of the same
MSC value: each default is written in the suite's module that declares the parameter
(handler/MSC_Settings.ttcn, or the library below it that keeps its own, as
Kervane_VTY_Functions the prompt prefix), and where the scripted MSC keeps its own value of it
(a switch's or option's default, a module's constant) the two must agree, or a run with the
shipped configuration waits for a timer the scripted MSC does not run or for a prompt, an
endpoint, an ASP or a version it does not give.  The StatsD counters the settings name (each
mp_stat_* and every row of mp_stat_counters) must be among those the scripted MSC reports, or
the test cases that read one wait for a metric that never comes and leave it unjudged.

    check_settings_defaults.py [--root DIR] [--switches]

Prints each pair that differs, naming the parameter, the scripted MSC's place and both values,
and exits 1 when there is one; --root reads the modules of another tree.  --switches prints,
a line each, the parameters whose value is a switch of the scripted MSC and that switch
("mp_msc_conn_setup_guard --conn-guard"): a run whose configuration sets such a parameter gives
the scripted MSC the same value by its switch (tests/msc/CMakeLists.txt)."""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, 'tools'))
import auth_mm  # noqa: E402
import cc  # noqa: E402
import handover  # noqa: E402
import mgcp  # noqa: E402
import mncc  # noqa: E402
import mt_call  # noqa: E402
import sgs  # noqa: E402
import silent  # noqa: E402
import sms  # noqa: E402
import stp  # noqa: E402
import switches  # noqa: E402
import ussd  # noqa: E402
import vty  # noqa: E402
from suiterun import reader  # noqa: E402

def _switch(option):
    return next(s.default for s in switches.SWITCHES if s.option == option)


# (parameter, the scripted MSC's place, its value)
PAIRS = [
    ('mp_msc_conn_setup_guard', 'switches.py --conn-guard', lambda: _switch('--conn-guard')),
    ('mp_msc_paging_expiry', 'mt_call.py MtCall.T_PAGING', lambda: mt_call.MtCall.T_PAGING),
    ('mp_msc_paging_expiry', 'silent.py PAGING_EXPIRY', lambda: silent.PAGING_EXPIRY),
    ('mp_msc_paging_expiry', 'sms.py T_PAGING', lambda: sms.T_PAGING),
    ('mp_msc_paging_expiry', 'ussd.py PAGING_WAIT', lambda: ussd.PAGING_WAIT),
    ('mp_msc_paging_expiry', 'sgs.py T_PAGING', lambda: sgs.T_PAGING),
    ('mp_msc_ho_request_ack_guard', 'handover.py T_REQUEST_ACK', lambda: handover.T_REQUEST_ACK),
    ('mp_msc_mgcp_response_timer', 'switches.py --mgcp-response-timer', lambda: _switch('--mgcp-response-timer')),
    ('mp_t3250', 'auth_mm.py T3250', lambda: auth_mm.T3250),
    ('mp_t3260', 'auth_mm.py T3260', lambda: auth_mm.T3260),
    ('mp_t3270', 'auth_mm.py T3270', lambda: auth_mm.T3270),
    ('mp_t303', "cc.py TIMERS['T303']", lambda: cc.TIMERS['T303']),
    ('mp_t305', "cc.py TIMERS['T305']", lambda: cc.TIMERS['T305']),
    ('mp_t308', "cc.py TIMERS['T308']", lambda: cc.TIMERS['T308']),
    ('mp_t310', "cc.py TIMERS['T310']", lambda: cc.TIMERS['T310']),
    ('mp_t313', "cc.py TIMERS['T313']", lambda: cc.TIMERS['T313']),
    ('mp_mobile_reachable_margin', "auth_mm.py TIMERS['margin']", lambda: auth_mm.TIMERS['margin']),
    ('mp_sgs_ts11', "sgs.py TIMERS['Ts11']", lambda: sgs.TIMERS['Ts11']),
    ('mp_sgs_ns11', "sgs.py COUNTERS['Ns11']", lambda: sgs.COUNTERS['Ns11']),
    ('mp_sms_queue_attempts', 'switches.py --sms-queue-attempts', lambda: _switch('--sms-queue-attempts')),
    ('mp_sms_queue_retry_interval', 'switches.py --sms-queue-retry', lambda: _switch('--sms-queue-retry')),
    ('mp_prompt_prefix', 'vty.py PROMPT', lambda: vty.PROMPT),
    ('mp_stp_prompt_prefix', 'stp.py PROMPT', lambda: stp.PROMPT),
    ('mp_statsd_prefix', 'stp.py STATSD_PREFIX', lambda: stp.STATSD_PREFIX),
    ('mp_vlr_name', 'sgs.py VLR_NAME', lambda: sgs.VLR_NAME),
    ('mp_mgcp_kermux_par', 'mgcp.py KERMUX', lambda: mgcp.KERMUX),
    ('mp_mgw_domain', 'mgcp.py DOMAIN', lambda: mgcp.DOMAIN),
    ('mp_mncc_version', 'mncc.py VERSION', lambda: mncc.VERSION),
    ('mp_stp_msc_asp_name', 'stp.py MSC_ASP (its name)', lambda: stp.MSC_ASP.split()[0]),
    ('mp_stp_msc_asp_remote_port', 'stp.py MSC_ASP (its remote port)', lambda: stp.MSC_ASP.split()[1]),
    ('mp_stp_msc_asp_local_port', 'stp.py MSC_ASP (its local port)', lambda: stp.MSC_ASP.split()[2]),
    ('mp_stp_msc_asp_proto', 'stp.py MSC_ASP (its protocol)', lambda: stp.MSC_ASP.split()[3]),
]



def switch_settings():
    """[(parameter, switch)] of the pairs whose scripted MSC's place is a switch."""
    return [(name, place.split()[1]) for name, place, _ in PAIRS if place.startswith('switches.py ')]


# (parameter, the names of its default) whose every name must be one the scripted MSC reports
# (stp.py metric_names(): counters.py's counters, its and stp.py's gauges).
def _one_name(default):
    return [value(default)]


STAT_NAMES = [(name, _one_name) for name in (
    'mp_stat_lu_normal', 'mp_stat_lu_periodic', 'mp_stat_lu_attach', 'mp_stat_lu_detach',
    'mp_stat_call_mo_setup', 'mp_stat_call_mt_setup', 'mp_stat_call_active', 'mp_stat_call_complete',
    'mp_stat_call_incomplete', 'mp_stat_active_calls', 'mp_stat_active_nc_ss')] + [
    # Each row's counter, the first field of { "name", "event" }.
    ('mp_stat_counters', lambda default: re.findall(r'\{\s*"((?:[^"]|"")*)"', default))]


def value(default):
    """A TTCN-3 default as Python has it: a charstring's text, a boolean, or a number."""
    if default.startswith('"') and default.endswith('"'):
        return default[1:-1].replace('""', '"')
    if default in ('true', 'false'):
        return default == 'true'
    return float(default)


def defaults(root):
    """Each module parameter of the suite's modules with its default as the source writes it."""
    out = {}
    for _, path in reader.sources(root):
        with open(os.path.join(root, path)) as f:
            text = f.read()
        if 'modulepar' in text:
            _, items = reader.module_parameters(text)
            out.update((p[0], p[2]) for kind, p in items if kind == 'parameter' and p[2])
    return out


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=ROOT)
    ap.add_argument('--switches', action='store_true')
    args = ap.parse_args(argv[1:])
    if args.switches:
        for name, switch in switch_settings():
            print(name, switch)
        return 0
    ours = defaults(args.root)
    bad = 0
    for name, place, theirs in PAIRS:
        if name not in ours:
            print('%s: no module of the suite declares it with a default' % name)
            bad += 1
            continue
        mine, other = value(ours[name]), theirs()
        if isinstance(mine, float) and not isinstance(other, str):
            other = float(other)
        if mine != other:
            print('%s is %s, the scripted MSC\'s %s is %r' % (name, ours[name], place, theirs()))
            bad += 1
    reported = set(stp.metric_names())
    n_names = 0
    for name, names_of in STAT_NAMES:
        if name not in ours:
            print('%s: no module of the suite declares it with a default' % name)
            bad += 1
            continue
        names = names_of(ours[name])
        n_names += len(names)
        for counter in names:
            if counter not in reported:
                print('%s names the counter %s, which the scripted MSC does not report (stp.py '
                      'metric_names(): counters.py NAMES and GAUGES, stp.py RAN_PEER_GAUGES)' % (name, counter))
                bad += 1
        if not names:
            print('%s: no counter read from its default %s' % (name, ours[name]))
            bad += 1
    if not bad:
        print('%d defaults of the scripted MSC agree with the suite\'s parameters, and the %d counters '
              'of %d parameters are among those it reports' % (len(PAIRS), n_names, len(STAT_NAMES)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
