"""Which fields of the MSC's messages the suite judged in a run: every field of every
message the MSC sent, marked judged (by which checks, in that message), free (with the
reason in a FreeFields table of handler/) or unjudged; and every field path of every
message type seen in the run, with the checks that judged it and its state in the messages.

Read from a run's merged test case logs, the lines of emulation/inspection/Field_Coverage.ttcn:
    SUITE-RX|<interface>|<n>#<digest>|<value>        a message of the MSC, decoded
    SUITE-MATCHED|<interface>|<digest>|"<check>"|<template>   the template it matched
    "SUITE-COMPARED|<check>|<interface>|<digest>|<kind>:<path> ..."   fields compared
A judgement of a digest is of the last message of that digest received before it in the
test case that this judgement (its check and its paths) has not judged yet, else of the last
one: messages of one digest are alike, and where several handlers each take one of them (the
same message to each of several subscribers), each handler's judgement is of a message of
its own.  A template judges the fields it constrains
(notation.judged); a comparison of kind "v" the fields at its paths, one of kind "p" only
whether they are there: a field it finds present stays unjudged for its value.  The lines
of an older suite that judged a message type rather than a message are not read.

The measure is per message: each field of each message, counted per message type and test
case (by_case); a field of a message type is judged where every message of the run had it
judged or free, unjudged where one did not.

A message type is named by the alternatives that choose it, or by the field that names
it (TYPES): "bssmap.clearCommand", "mm.locationUpdateAccept", "iu_ReleaseCommand",
"sGsAP_PAGING_REQUEST", "KERV_GSUP_MSGT_UPDATE_LOCATION_REQUEST", "MNCC_SETUP_IND", "CRCX",
"deliver_sm".  The paths of the tables are relative to the message type's own record
("cause.causeValue", "protocolIEs[*].value_.cause"), or to the message's root with a "/"
first ("/tiOrSkip.transactionId.tio"); "*" stands for one field, "**" for any number (a
path that begins with it is anywhere in the message), and a path judges or frees every
field below it.

By concern: the coverage here; the log lines and a value's message type in field_lines, the
tables and their patterns in field_tables, the tables checked against the codecs in
field_lint, the report's section and page in field_page."""
import os
import re

from . import notation, reader
from .field_lines import (ANY, INTERFACES, KEYED, TYPES, message_types, parse_line, read_lines,
                          ss_operations)
from .field_lint import codec_names, table_problems
from .field_page import PAGE, STYLE, index_section, write_page
from .field_tables import (TABLE, FreeRow, Tables, Unreadable, _key, _pattern_regex,
                           full_pattern)

# The coverage, and its neighbours' names that its callers take from here.
__all__ = ['ANY', 'INTERFACES', 'KEYED', 'TYPES', 'message_types', 'parse_line', 'read_lines',
           'ss_operations', 'codec_names', 'table_problems', 'PAGE', 'STYLE', 'index_section', 'write_page',
           'TABLE', 'FreeRow', 'Tables', 'Unreadable', 'full_pattern', 'Field', 'MessageType', 'Message',
           'MSG_STATES', 'Coverage', 'AfterEnd', 'case_lines', 'coverage']


# --- the coverage of a run -------------------------------------------------------------

class Field:
    """A field path of a message type: a value seen, the checks that judged it in some message,
    the reason it is free, and its state over the run's messages (mark())."""
    __slots__ = ('path', 'sample', 'checks', 'free', 'state')

    def __init__(self, path, sample):
        self.path, self.sample, self.checks, self.free, self.state = path, sample, [], None, 'unjudged'


class MessageType:
    def __init__(self, iface, name, prefix):
        self.iface, self.name, self.prefix = iface, name, prefix
        self.fields = {}
        self.count = 0

    def relative(self, path):
        """The path as the report shows it: from the type's own record, or from the
        root with "/" first."""
        if self.prefix and (path == self.prefix or path.startswith(self.prefix + '.')
                            or path.startswith(self.prefix + '[')):
            rest = path[len(self.prefix):]
            return rest[1:] if rest.startswith('.') else rest or '(the whole)'
        return '/' + path if self.prefix else path


class Message:
    """A message of the MSC in a test case: its type, its value (a key into the coverage's
    leaves), its digest and the judgements of it: ('t', check, path keys) of a template it
    matched, ('c', check, [(kind, path)]) of a comparison."""
    __slots__ = ('type', 'value', 'digest', 'own')

    def __init__(self, t, value, digest):
        self.type, self.value, self.digest, self.own = t, value, digest, []


# The states of a field of a message, in the order the counts keep them.
MSG_STATES = ('judged', 'free', 'unjudged')


class Coverage:
    """The fields of a run: feed it each test case's lines (add_lines, one call a test case),
    then mark()."""

    def __init__(self, tables=None):
        self.tables = tables
        self.types = {}
        self.judged = {}       # (iface, type) -> {path key: set of checks} of the templates matched
        self.compared = {}     # check name -> [(iface, msg, paths)] its comparisons of messages
        self._rx_type = {}
        self._leaves = {}      # value key -> [(path, text)]
        self._tmpl_cache = {}  # (iface, text) -> (types, judged paths)
        self._rx_cache = {}
        self._free_cache = {}
        self.errors = []
        # Per message: {(iface, type): {path: {test case: [n, judged, free, unjudged, sample]}}}
        self.by_case = {}
        self.msg_totals = {}   # iface -> [messages, fields, judged, free, unjudged]
        self.orphans = 0       # judgements of a digest no message of their test case had
        # (iface, type) -> [messages, fields, test cases] of the messages no handler took, its
        # handler having ended (case_lines' AfterEnd lines)
        self.after_end = {}
        # (iface, type) -> [messages, fields, test cases] of the messages a check refused whole
        # (SUITE-REFUSED): the message not the one waited for, its row or test case ended
        self.refused = {}

    def add_lines(self, lines, where=''):
        """The lines of one test case (where names it)."""
        case = {'msgs': [], 'last': {}}
        for line in lines:
            got = parse_line(line)
            if got is None:
                continue
            kind, f = got
            try:
                if kind == 'rx' and isinstance(line, AfterEnd):
                    self._add_after_end(f[0], f[1], where)
                elif kind == 'rx':
                    t, h = self.add_rx(f[0], f[1])
                    if f[2] is not None:
                        m = Message(t, h, f[2])
                        case['msgs'].append(m)
                        case['last'].setdefault((f[0], f[2]), []).append(m)
                elif kind == 'matched':
                    self._add_matched(case, *f)
                elif kind == 'compared':
                    self._add_compared(case, *f)
                elif kind == 'refused':
                    self._judged_message(case, f[1], f[2], ('r', f[0]))
            except notation.Unreadable as e:
                if len(self.errors) < 20:
                    self.errors.append('%s: %s' % (where, e))
        self._close_case(where, case)

    def _add_after_end(self, iface, value, where):
        """A message that no handler took, its handler having ended: counted apart by its
        type, its fields neither judged nor unjudged (nothing could judge them)."""
        leaves = notation.keyed(notation.paths(value), KEYED.get(iface))
        name = message_types(iface, leaves)[0][0]
        _count_apart(self.after_end, (iface, name), len(leaves), re.sub(r'\.log$', '', where))

    def refused_line(self):
        """The messages a check refused whole: how many, of how many fields."""
        msgs, fields = _apart_totals(self.refused)
        return ('refused whole: %d fields of %d messages that a check took as unexpected where they came, '
                'ending their row or test case, counted apart' % (fields, msgs))

    def after_end_line(self):
        """The messages after their handler's end: how many, of how many fields."""
        msgs, fields = _apart_totals(self.after_end)
        return ('after the handler\'s end: %d fields of %d messages that no handler took, its handler having '
                'ended (dropped by its emulation or left in its queue), counted apart' % (fields, msgs))

    def add_rx(self, iface, value):
        """The message's type and the key of its value."""
        # The same message (a RESET, a repeated paging) counts once more, read once.
        h = hash((iface, value))
        t = self._rx_type.get(h)
        if t is not None:
            t.count += 1
            return t, h
        leaves = notation.keyed(notation.paths(value), KEYED.get(iface))
        name, prefix = message_types(iface, leaves)[0]
        t = self.types.get((iface, name))
        if t is None:
            t = self.types[(iface, name)] = MessageType(iface, name, prefix)
        t.count += 1
        for path, text in leaves:
            if path not in t.fields:
                t.fields[path] = Field(path, text if len(text) <= 80 else text[:79] + '\u2026')
        self._rx_type[h] = t
        self._leaves[h] = leaves
        return t, h

    def _template(self, iface, text):
        """(the message types a template names, the paths it judges)."""
        got = self._tmpl_cache.get((iface, text))
        if got is None:
            leaves = notation.template_leaves(text)
            if iface in KEYED:
                named = notation.keyed([(p, t) for p, t, j in leaves], KEYED[iface])
                leaves = [(p, t, j) for (p, t), (_, _, j) in zip(named, leaves)]
            judged = notation.unique(p for p, t, j in leaves if j)
            got = self._tmpl_cache[(iface, text)] = (message_types(iface, [(p, t) for p, t, j in leaves]), judged)
        return got

    def _judged_message(self, case, iface, digest, judgement):
        """The message of the digest a judgement is of (see the module's text), which
        records it; None (an orphan) where the test case had none."""
        ms = case['last'].get((iface, digest))
        if not ms:
            self.orphans += 1
            return None
        m = next((m for m in reversed(ms) if judgement not in m.own), ms[-1])
        m.own.append(judgement)
        return m

    def _add_matched(self, case, iface, digest, check, text):
        _, judged = self._template(iface, text)
        keys = frozenset(_key(p) for p in judged)
        m = self._judged_message(case, iface, digest, ('t', check, keys))
        if m is None:
            return
        # Over the run, the template judges the type that matched it.
        d = self.judged.setdefault((iface, m.type.name), {})
        for k in keys:
            d.setdefault(k, set()).add('template in ' + check)

    def _add_compared(self, case, check, iface, digest, kinds):
        m = self._judged_message(case, iface, digest, ('c', check, kinds))
        if m is None:
            return
        # Over the run, as a value check's line that names its paths.
        rows = self.compared.setdefault(check, [])
        entry = (iface, m.type.name, tuple(p for _, p in kinds))
        if entry not in rows:
            rows.append(entry)

    def _rx(self, path, prefix):
        r = self._rx_cache.get((path, prefix))
        if r is None:
            r = self._rx_cache[(path, prefix)] = _pattern_regex(full_pattern(path, prefix))
        return r

    def _free(self, t, path):
        key = (t.iface, t.name, path)
        got = self._free_cache.get(key)
        if got is None:
            got = ''
            if self.tables is not None:
                k = _key(path)
                for r in self.tables.free:
                    if r.iface in (t.iface, ANY) and r.msg in (t.name, ANY) and self._rx(r.path, t.prefix).match(k):
                        got = r.reason
                        break
            self._free_cache[key] = got
        return got

    def _close_case(self, where, case):
        tc = re.sub(r'\.log$', '', where)
        for m in case['msgs']:
            t = m.type
            if any(j[0] == 'r' for j in m.own):
                _count_apart(self.refused, (t.iface, t.name), len(self._leaves[m.value]), tc)
                continue
            keys, pats = set(), []
            for j in m.own:
                if j[0] == 't':
                    keys |= j[2]
                else:
                    pats += [(k, self._rx(p, t.prefix)) for k, p in j[2]]
            tot = self.msg_totals.setdefault(t.iface, [0, 0, 0, 0, 0])
            tot[0] += 1
            fields = self.by_case.setdefault((t.iface, t.name), {})
            for path, text in self._leaves[m.value]:
                k = _key(path)
                parts = k.split('.')[:-1]
                prefixes = ['.'.join(parts[:n]) + '.' for n in range(1, len(parts) + 1)]
                if any(p in keys for p in prefixes) or any(
                        rx.match(k) and (kind == 'v' or text.strip() == 'omit') for kind, rx in pats):
                    state = 0
                elif self._free(t, path):
                    state = 1
                else:
                    state = 2
                tot[1] += 1
                tot[2 + state] += 1
                row = fields.setdefault(path, {}).setdefault(tc, [0, 0, 0, 0, None])
                row[0] += 1
                row[1 + state] += 1
                if state == 2 and row[4] is None:
                    row[4] = text if len(text) <= 80 else text[:79] + '\u2026'

    def mark(self):
        """Marks every field of every message type: the checks that judged it in some
        message, the reason it is free, and its state over the run's messages: unjudged
        where a message had it unjudged, free where every message had it free, else judged.
        A type seen only in lines without a message's identity (an older suite's) has no
        per-message counts: its fields are free by their rows, else unjudged."""
        value_checks = []
        for check, rows in self.compared.items():
            value_checks += [(check, iface, msg, list(paths)) for iface, msg, paths in rows]
        for (iface, name), t in self.types.items():
            patterns = []
            for check, ciface, msg, paths in value_checks:
                if ciface == iface and msg == name:
                    patterns += [(_pattern_regex(full_pattern(p, t.prefix)), check) for p in paths]
            judged = self.judged.get((iface, name), {})
            counts = self.by_case.get((iface, name), {})
            for path, f in t.fields.items():
                k = _key(path)
                checks = set()
                # A template's path judges its own field and every field below it.
                parts = k.split('.')[:-1]
                for n in range(1, len(parts) + 1):
                    checks.update(judged.get('.'.join(parts[:n]) + '.', ()))
                for rx, check in patterns:
                    if rx.match(k):
                        checks.add(check)
                f.checks = sorted(checks)
                f.free = self._free(t, path) or None
                rows = counts.get(path, {}).values()
                n = sum(r[0] for r in rows)
                if any(r[3] for r in rows) or (not n and not f.free):
                    f.state = 'unjudged'
                elif n and sum(r[2] for r in rows) == n or not n:
                    f.state = 'free'
                else:
                    f.state = 'judged'
        return self

    # --- what the run shows ---

    def message_totals(self):
        """[messages, fields, judged, free, unjudged] over every interface."""
        out = [0] * 5
        for v in self.msg_totals.values():
            out = [a + b for a, b in zip(out, v)]
        return out

    def case_counts(self):
        """(fields of a message type in a test case judged in every message, in some, in
        none), the free ones left out."""
        every = some = none = 0
        for fields in self.by_case.values():
            for cases in fields.values():
                for row in cases.values():
                    n, judged, free = row[0], row[1], row[2]
                    if free == n:
                        continue
                    if judged + free == n:
                        every += 1
                    elif judged:
                        some += 1
                    else:
                        none += 1
        return every, some, none

    def open_fields(self):
        """[(interface, message type, path, messages, test cases, a value seen)] of every
        field that some message left unjudged in its own message."""
        got = []
        for (iface, name), paths in sorted(self.by_case.items()):
            for path, cases in sorted(paths.items()):
                tcs = sorted(tc for tc, r in cases.items() if r[3])
                if tcs:
                    got.append((iface, name, path, sum(cases[tc][3] for tc in tcs), tcs, cases[tcs[0]][4]))
        return got

    def summary_line(self):
        """run.sh's line at the end of the run: the fields of the messages."""
        n = self.message_totals()
        every, some, none = self.case_counts()
        return ('fields: %d of %d fields of %d messages judged in their message, %d of them free, %d unjudged; '
                'a field of a message type in a test case judged in every message %d, in some %d, in none %d '
                '(see the report)' % (n[2] + n[3], n[1], n[0], n[3], n[4], every, some, none))

    def interface_line(self):
        """The fields of the messages of each interface that their message left unjudged."""
        return 'fields of messages unjudged by interface: ' + ', '.join(
            '%s %d of %d' % (iface, self.msg_totals[iface][4], self.msg_totals[iface][1])
            for iface in INTERFACES if iface in self.msg_totals)


def _apart_totals(rows):
    """(messages, fields) of the messages counted apart in rows (_count_apart's)."""
    return sum(r[0] for r in rows.values()), sum(r[1] for r in rows.values())


def _count_apart(rows, key, fields, tc):
    """One more message of key counted apart in rows ({key: [messages, fields, test cases]}), of
    fields fields, in the test case tc."""
    row = rows.setdefault(key, [0, 0, []])
    row[0] += 1
    row[1] += fields
    if tc not in row[2]:
        row[2].append(tc)


class AfterEnd(str):
    """The line of a message of the MSC that no handler took because its handler had ended
    (case_lines): counted apart, as after its handler's end, not among the fields of the
    messages a check could judge."""


# What the component logs say of a message's way from its emulation to a handler: the
# emulation took a message (its decoded lines follow), sent one to a component, or dropped one
# for a handler that had ended (each emulation's warning); a component's port queued a message
# from a component, and a receive took one off the queue.
_TOOK = re.compile(r'PORTEVENT (?:Receive|Trigger) operation on port (\S+) succeeded')
_SENT = re.compile(r'PORTEVENT Sent on \S+ to \S*\((\d+)\) ')
_DROPPED = re.compile(r'USER WARNING: \w+ emulation: handler \S*\((\d+)\) has ended, dropping ')
# the SMPP emulation keeps an alert whose handler had ended for the checks that need no handler
# (the next handler's end or the main component's); one that no check took before its test case
# ended (it came while the test case was being torn down) is after its handler's end too
_KEPT_ENDED = re.compile(r'USER SMPP emulation: alert_notification for "[^"]*" kept \("its handler \S*\(\d+\) '
                         r'has ended"\)')
_JUDGED = re.compile(r'SUITE-(?:COMPARED|MATCHED|REFUSED)\|[^|]*\|[^|]*\|(\d+)\|')
_QUEUED = re.compile(r'PORTEVENT Message enqueued on (\S+) from \S*\((\d+)\) .* id (\d+)\s*$')
_EXTRACTED = re.compile(r'PORTEVENT Message with id (\d+) was extracted from the queue of (\S+)\.')
_COMPONENT = re.compile(r'\.[^.]*-(\d+)\.log$')
# The component a log is of is a subscriber handler (the one kind of component whose end leaves
# the messages on their way to it untaken).
_HANDLER = re.compile(r'PARALLEL Initializing variables, timers and ports of component type '
                      r'BSC_ConnectionHandler\.BSC_ConnHdlr\b')


def _log_events(path, k, got, clock):
    """Appends the file's lines of this module to got as (stamp, k, n, line), the stamp read by
    clock (reader.Clock), and returns what
    happened to the messages of the MSC that its component decoded and to those it queued:
    ([indexes of got] of the messages it dropped for an ended handler, {component: [[indexes of
    got] of a message sent to it]}, {component: [(port, id)] of the messages it queued from
    that component}, {(port, id)} of those it took, [indexes of got] of the messages it kept
    for an ended handler, whether the component is a handler)."""
    dropped, sent, queued, taken, kept, handler = [], {}, {}, set(), [], False
    pending, receiving, last_sent = [], None, None
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            for n, line in enumerate(f):
                if 'SUITE-' in line or 'Test case ' in line:
                    if 'SUITE-RX|' in line:
                        pending.append(len(got))
                    got.append((clock.stamp(line) or 0.0, k, n, line))
                elif 'PORTEVENT' in line:
                    m = _TOOK.search(line)
                    if m:
                        pending = []
                        receiving = m.group(1)
                        last_sent = None
                        continue
                    m = _SENT.search(line)
                    if m:
                        sent.setdefault(int(m.group(1)), []).append(pending)
                        last_sent = int(m.group(1)) if pending else None
                        pending = []
                        continue
                    m = _QUEUED.search(line)
                    if m:
                        queued.setdefault(int(m.group(2)), []).append((m.group(1), m.group(3)))
                        continue
                    # a receive takes the message off its queue; a component that ends
                    # empties its queues too, which takes nothing
                    m = _EXTRACTED.search(line)
                    if m and m.group(2) == receiving:
                        taken.add((m.group(2), m.group(1)))
                    receiving = None
                elif not handler and _HANDLER.search(line):
                    handler = True
                elif _DROPPED.search(line):
                    # the runtime logs the send that the ended handler refused before the
                    # emulation's warning: the message is the one that send carried
                    m = _DROPPED.search(line)
                    if not pending and last_sent == int(m.group(1)):
                        pending = sent[last_sent].pop()
                    dropped += pending
                    pending = []
                    last_sent = None
                elif _KEPT_ENDED.search(line):
                    kept += pending
                    pending = []
    except OSError:
        pass
    return dropped, sent, queued, taken, kept, handler


def _untaken(events):
    """The indexes of the messages that no handler took: those an emulation dropped for a
    handler that had ended, and those it sent to a component that never took them off its queue
    (it ended first: after the failure that ended it, or after its end's sweep), or, to a
    handler, that never reached its queue (it ended while they were on their way).  A message
    sent is paired with a message queued by the order on their way from one component to the
    other, those sent to a handler after the last one it queued being the ones that never reached
    it; a way whose receiving end logged more than was sent, or, to another component, another
    number, is left out."""
    out = set()
    by_comp = dict((c, ev) for c, ev in events if c is not None)
    for c, (dropped, sent, _, _, _, _) in events:
        out.update(dropped)
        if c is None:
            continue
        for dest, msgs in sent.items():
            if dest not in by_comp:
                continue
            _, _, queued, taken, _, handler = by_comp[dest]
            q = queued.get(c, [])
            if len(q) > len(msgs) or (len(q) < len(msgs) and not handler):
                continue
            for i, rx in enumerate(msgs):
                if rx and (i >= len(q) or q[i] not in taken):
                    out.update(rx)
    return out


def _kept_unjudged(events, got):
    """The indexes of the messages an emulation kept for a handler that had ended and that no
    check of another component judged afterwards (_log_events' kept)."""
    kept = set(i for _, ev in events for i in ev[4])
    if not kept:
        return set()
    judged = set()
    for _, k, _, line in got:
        m = _JUDGED.search(line)
        if m:
            judged.add((k, m.group(1)))
    out = set()
    for i in kept:
        m = re.search(r'SUITE-RX\|[^|]*\|\d+#(\d+)\|', got[i][3])
        if m and not any(d == m.group(1) and k != got[i][1] for k, d in judged):
            out.add(i)
    return out


def case_lines(paths, name=''):
    """[(test case, lines)] of the component logs of one executor run, not merged: their
    lines of this module and the "started" lines of the test cases in the order of their
    time stamps, cut at each start (lines before the first under name; a run past midnight
    counts on into the next day, each file's first stamp taken within half a day of the first
    file's).  The line of a message that no handler took, its handler having ended, is an
    AfterEnd."""
    got, events = [], []
    near = None
    for k, path in enumerate(paths):
        m = _COMPONENT.search(os.path.basename(path))
        clock = reader.Clock(near)
        events.append((int(m.group(1)) if m else None, _log_events(path, k, got, clock)))
        near = near if near is not None else clock.first
    for i in _untaken(events) | _kept_unjudged(events, got):
        s, k, n, line = got[i]
        got[i] = (s, k, n, AfterEnd(line))
    got.sort(key=lambda g: g[:3])
    out = [(name, [])]
    for _, _, _, line in got:
        m = reader.STARTED.search(line)
        if m:
            out.append((m.group(1), []))
        elif 'SUITE-' in line:
            out[-1][1].append(line)
    return [(tc, lines) for tc, lines in out if lines]


def coverage(log_paths, tables=None):
    """The marked coverage of the merged logs given."""
    if tables is None:
        try:
            tables = Tables()
        except (OSError, Unreadable):
            tables = None
    cov = Coverage(tables)
    for path in log_paths:
        cov.add_lines(read_lines(path), os.path.basename(path))
    return cov.mark()
