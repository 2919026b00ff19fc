"""The faults that run one of the MSC's timers at the wrong time: under the fault
<timer>_early (lower case: t3260_early) the timer runs half its value, under
<timer>_late twice it, so that the test case that lets the timer expire sees the
MSC act outside the window around the value its setting gives, and names the time
it took (the deviation timer-expiry-time).  Each part of the MSC asks here where
it starts the timer: auth_mm.py for T3250, T3260 and T3270, cc.py for T303,
T305, T308 and T313, mt_call.py for T310, sgs.py for Ts11, mgcp.py for its wait for the media gateway's
answer (mgcp_response_timer), ussd.py for the paging of a session the HLR opens (ss_paging).  The
scenarios are in the scenario file of each timer's area (scenarios_auth_mm.py, scenarios_cc_ran.py,
scenarios_sgs_reset.py, scenarios_ussd.py)."""

EARLY = 0.5
LATE = 2.0


def seconds(faults, name, secs, imsi=None):
    """secs, the value of the MSC's timer name ('T3260'), or the value a fault of it plays for
    the subscriber imsi (a scenario without a subscriber plays it for every one)."""
    key = name.lower()
    if faults is not None and faults.on(key + '_early', imsi):
        print('timer: fault: %s runs %.1f s instead of %.1f s' % (name, secs * EARLY, secs), flush=True)
        return secs * EARLY
    if faults is not None and faults.on(key + '_late', imsi):
        print('timer: fault: %s runs %.1f s instead of %.1f s' % (name, secs * LATE, secs), flush=True)
        return secs * LATE
    return secs


def _re(text):
    """text as a regular expression of the reasons' style: each '.', '(', ')', '+' and ';' (a
    list separator to CMake, which carries the reasons) in brackets."""
    out = ''
    for ch in text:
        out += '[%s]' % ch if ch in '.()+;' else ch
    return out


def _secs(v):
    """A timer's value as the reasons write it: 12 s, 2.5 s."""
    return ('%d' % v) if v == int(v) else ('%g' % v)


def reason(when, tmr, act, after, secs, setting, clause='', early=0.5, late=1.0):
    """The regular expression of the reason a test case gives for a timer that ran early or late
    (when), of its value secs as MSC_Settings.<setting> gives it: timer-expiry-time where 3GPP
    fixes it (clause), msc-timer-expiry-time where the value is the MSC's own (no clause); the
    time it took, in tenths, whatever it is."""
    name = 'timer-expiry-time' if clause else 'msc-timer-expiry-time'
    why = 'MSC_Settings.%s; %s' % (setting, clause) if clause else 'MSC_Settings.%s, the MSC\'s configuration' % setting
    return ('\\[%s\\] %s: %s [0-9]+[.][0-9] s after %s, %s: expected at the timer\'s expiry, %s s %s, within '
            '%s to %s s' % (name, _re(tmr), _re(act), _re(after), when, _secs(secs), _re('(' + why + ')'),
                             _re('%.1f' % (secs - early)), _re('%.1f' % (secs + late))))
