"""The executor's console output into console.log, and one line per test case as it
ends on the terminal:  [12/175] MSC_Tests.TC_lu_and_mo_call  pass  12.4 s
(in a shard of a run, ./run.sh --shard 2/3, after the shard's number: [shard 2/3] [12/58] ...).
A test case that passed with accepted deviations names them after that: its verdict's
reason cannot (the runtime keeps the reason of the first pass)."""
import json
import signal
import sys
import time

from . import reader
from .deviations import accepted_text



def unquote(reason):
    reason = (reason or '').strip()
    if reason and len(reason) >= 2 and reason[0] == '"' and reason[-1] == '"':
        return reason[1:-1].replace('\\"', '"')
    return reason or ''


def first_line(text, width=100):
    line = (text or '').strip().splitlines()[0] if (text or '').strip() else ''
    return line[:width]


def progress_line(n, total, name, verdict, seconds, reason, accepted='', shard=None):
    where = ('[shard %s] ' % shard if shard else '') + '[%d/%s]' % (n, total if total else '?')
    line = '%s %s  %s  %.1f s' % (where, name, verdict, seconds)
    if verdict != 'pass' and reason:
        line += '  ' + first_line(reason)
    elif verdict == 'pass' and accepted:
        line += '  ' + accepted
    return line


def run(console_path, results_path, total, offset, qualify, part='executor', out=sys.stdout,
        src=sys.stdin, follower=None, shard=None, ignore_sigint=True, unfinished=None, merger=None,
        last=None):
    """Reads the executor's output from src to its end. qualify(tc) gives the test
    case's full name (Module.TC); follower (deviations.Follower) the deviations of the
    component logs since the last test case ended; merger (logs.Merger), where given, hears of
    each test case's start, and of the part's end at the verdict of its last test case (last,
    Module.TC); unfinished(tc), where given, the verdict and reason of a test case that started
    and did not finish (None: the run was stopped in it)."""
    # An interrupted run still reads the executor's last words and writes them down.
    if ignore_sigint:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
    n = offset
    started = {}
    with open(console_path, 'a', encoding='utf-8', errors='replace') as console, \
            open(results_path, 'a') as results:
        for line in iter(src.readline, ''):
            console.write(line)
            console.flush()
            m = reader.STARTED.search(line)
            if m:
                started[m.group(1)] = time.time()
                if merger is not None:
                    merger.nudge()
                continue
            m = reader.FINISHED.search(line)
            if m:
                tc, verdict, reason = m.group(1), m.group(2), unquote(m.group(3))
                now = time.time()
                begun = started.pop(tc, now)
                n += 1
                name = qualify(tc)
                results.write(json.dumps({'name': name, 'verdict': verdict, 'reason': reason,
                                          'start': begun, 'end': now, 'part': part}) + '\n')
                results.flush()
                met = follower.new() if follower is not None else []
                out.write(progress_line(n, total, name, verdict, now - begun, reason,
                                        accepted_text(met), shard) + '\n')
                out.flush()
                if merger is not None and name == last:
                    merger.ending()
        # A test case that started and never finished: the run was stopped in it, or the
        # executor died in it.
        for tc, begun in started.items():
            n += 1
            name = qualify(tc)
            now = time.time()
            verdict, reason = (unfinished(tc) if unfinished else None) or \
                ('stopped', 'the run was stopped during this test case')
            results.write(json.dumps({'name': name, 'verdict': verdict, 'reason': reason,
                                      'start': begun, 'end': now, 'part': part}) + '\n')
            out.write(progress_line(n, total, name, verdict, now - begun,
                                    '' if verdict == 'stopped' else reason, shard=shard) + '\n')
    if n == offset:
        # Nothing ran: what the executor said instead is the reason.
        with open(console_path, encoding='utf-8', errors='replace') as f:
            said = [l.rstrip() for l in f if l.strip()][-8:]
        out.write('run.sh: no test case ran; the executor\'s last words (%s):\n' % console_path)
        out.write(''.join('    %s\n' % l for l in said))
    out.flush()
    return n
