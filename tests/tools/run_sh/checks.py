"""A line per check of the run.sh tests ("ok" or "FAIL" and what was checked), and the
failures kept for the test's exit status."""
failures = []


def check(ok, what):
    print('%s  %s' % ('ok  ' if ok else 'FAIL', what), flush=True)
    if not ok:
        failures.append(what)
    return ok
