#!/usr/bin/env python3
"""The scripted MSC's own timers and counts against the suite's settings of the same MSC
timer: each default is written in handler/MSC_Settings.ttcn, and where the scripted MSC keeps
its own value of that timer (a switch's default, a module's constant) the two must agree, or
a run with the shipped configuration waits for a timer the scripted MSC does not run.

    check_settings_defaults.py [--settings FILE]

Prints each pair that differs, naming the setting, the scripted MSC's place and both values,
and exits 1 when there is one."""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import auth_mm  # noqa: E402
import sgs  # noqa: E402
import silent  # noqa: E402
import switches  # noqa: E402

_DEFAULT = re.compile(r'^\s*[\w.]+\s+(mp_\w+)\s*:=\s*([^;]+);', re.M)


def _switch(option):
    return next(s.default for s in switches.SWITCHES if s.option == option)


def _t_paging():
    # msc.py starts the MSC's listeners on import of its parts: its constant is read as text.
    with open(os.path.join(HERE, 'msc.py')) as f:
        return float(re.search(r'^\s*T_PAGING\s*=\s*([\d.]+)', f.read(), re.M).group(1))


# (setting, the scripted MSC's place, its value)
PAIRS = [
    ('mp_msc_conn_setup_guard', 'switches.py --conn-guard', lambda: _switch('--conn-guard')),
    ('mp_msc_paging_expiry', 'msc.py T_PAGING', _t_paging),
    ('mp_msc_paging_expiry', 'silent.py PAGING_EXPIRY', lambda: silent.PAGING_EXPIRY),
    ('mp_mobile_reachable_margin', "auth_mm.py TIMERS['margin']", lambda: auth_mm.TIMERS['margin']),
    ('mp_sgs_ts11', "sgs.py TIMERS['Ts11']", lambda: sgs.TIMERS['Ts11']),
    ('mp_sgs_ns11', "sgs.py COUNTERS['Ns11']", lambda: sgs.COUNTERS['Ns11']),
    ('mp_sms_queue_attempts', 'switches.py --sms-queue-attempts', lambda: _switch('--sms-queue-attempts')),
    ('mp_sms_queue_retry_interval', 'switches.py --sms-queue-retry', lambda: _switch('--sms-queue-retry')),
]


def settings_defaults(path):
    with open(path) as f:
        text = re.sub(r'/\*.*?\*/', '', f.read(), flags=re.S)
    return {name: value.strip() for name, value in _DEFAULT.findall(text)}


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--settings', default=os.path.join(HERE, '..', '..', '..', 'handler', 'MSC_Settings.ttcn'))
    args = ap.parse_args(argv[1:])
    defaults = settings_defaults(args.settings)
    bad = 0
    for name, place, value in PAIRS:
        if name not in defaults:
            print('%s: not a setting with a default in %s' % (name, args.settings))
            bad += 1
            continue
        ours, theirs = float(defaults[name]), float(value())
        if ours != theirs:
            print('%s is %s, the scripted MSC\'s %s is %s' % (name, defaults[name], place, value()))
            bad += 1
    if not bad:
        print('%d defaults of the scripted MSC agree with the settings' % len(PAIRS))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
