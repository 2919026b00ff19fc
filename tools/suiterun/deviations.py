"""The named deviations of a run: what the user accepts, and what the test cases met.

A check of the suite that finds a value the MSC chose wrong records a named deviation
and logs it as one line (handler/MSC_Deviations.ttcn, c_deviation_log_tag):
    SUITE-DEVIATION|<name>|<value>|<accepted or deviation>|[row:<row>|]<check>|[<name>] <reason>
(<row>, the name of the table's row that met it, where one did; <check>, the place of the
check that found it, "BSSMAP_Checks.ttcn:721(function:f_x)"; a line of a suite before them has
neither) in a component log as the runtime writes a charstring it logs, quoted, with \\" and \\\\.
The names a check may give are the first fields of that module's table c_deviations:
this module reads them from there, so that run.sh refuses an unknown name before it
builds anything and the table stays the one list.

The user accepts entries "NAME" (every value of that check) or "NAME=VALUE" (the one
value, as the deviation's value field gives it), either followed by " in ROW": only where
the row of that name met it, so that accepting one row's fault hides no other row's (the
same value in another row of the table).  --write-accept writes a deviation that a row met
so; an entry without a row, the old form, accepts it in every row and test case.  run.sh
takes them from --accept and --accept-file, and joins them to those that the configuration
sets itself in MSC_Settings.mp_accepted_deviations."""
import os
import re

from . import config, logs, reader

TABLE = os.path.join(config.ROOT, 'handler', 'MSC_Deviations.ttcn')
PARAM = 'MSC_Settings.mp_accepted_deviations'
TAG = 'SUITE-DEVIATION|'
NAME = re.compile(r'[a-z0-9][a-z0-9-]*$')
# The check's place ahead of the reason, which starts with "[<name>]"; the row's name ahead of both.
CHECK = re.compile(r'([^|\[]*\.ttcn:\d+\([^)|]*\))\|')
ROW = re.compile(r'row:([^|]*)\|')
# Between an entry's deviation and its row (MSC_Deviations c_accept_in_row).
IN_ROW = ' in '
ROW_NAME = re.compile(r'[A-Za-z0-9][A-Za-z0-9._-]*$')
# f_deviation_value drops these from a value, and blanks become "_": a value with one of
# them can never be seen.
NOT_IN_VALUE = ' \t#,|'


class Refused(Exception):
    pass


# The interfaces a row may name, and the chart's lanes of each (MNCC is a Unix socket that
# no capture holds).
INTERFACES = {'A': ('BSC',), 'Iu': ('RNC',), 'SGs': ('MME',), 'GSUP': ('HLR',), 'MNCC': (),
              'MGCP': ('MGW',), 'SMPP': ('SMSC',), 'StatsD': ('StatsD',), 'CTRL': ('CTRL',),
              'VTY': ('VTY',)}
FIELDS = ('name', 'checks', 'clause', 'words', 'fixes', 'interfaces')


class Def:
    """A row of c_deviations: its fields as FIELDS names them (interfaces a list), and the
    heading of the table's part it stands in ("---- ... ----" before it)."""

    def __init__(self, values, heading):
        for k, v in zip(FIELDS, values):
            setattr(self, k, v)
        self.interfaces = self.interfaces.split()
        self.heading = heading


def table(path=TABLE):
    """[Def] of c_deviations in its order.  A row of another length than DeviationDef's is
    refused, naming the row and the fields it must have."""
    return reader.kept('deviations', [path], lambda: _read_table(path))


def _read_table(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    try:
        value = reader.const_value(text, 'c_deviations')
    except ValueError as e:
        raise Refused('%s: c_deviations not understood: %s' % (path, e))
    if value is None:
        raise Refused('%s has no table c_deviations' % path)
    out, heading = [], ''
    for item in value:
        if isinstance(item, reader.Comment):
            m = re.match(r'-+ (.*?) -+$', item)
            heading = m.group(1) if m else heading
        elif isinstance(item, list) and len(item) == len(FIELDS) - 1:
            raise Refused('%s: the row %s has no interfaces: add after its fixed or permitted the '
                          'interfaces its message crosses, blank-separated (%s)' % (path, item[0], ', '.join(INTERFACES)))
        elif not isinstance(item, list) or len(item) != len(FIELDS) or \
                not all(isinstance(v, str) for v in item):
            raise Refused('%s: the row %s is not { %s }' % (path, item[:1] if isinstance(item, list) else item,
                                                               ', '.join(FIELDS)))
        else:
            out.append(Def(item, heading))
    return out


def known_names(path=TABLE):
    """The names of c_deviations in its order."""
    return [d.name for d in table(path)]


# --- what the user accepts -------------------------------------------------------------

def split(entry):
    """(name, value or None, row or None) of an entry."""
    what, _, row = entry.partition(IN_ROW)
    name, eq, value = what.partition('=')
    return name, (value if eq else None), (row if row or IN_ROW in entry else None)


def name_of(entry):
    return split(entry)[0]


def _entry_error(entry):
    name, value, row = split(entry)
    if not NAME.match(name):
        return 'not NAME, NAME=VALUE, NAME in ROW or NAME=VALUE in ROW'
    if value == '':
        return 'no value after "="'
    if value is not None and any(c in NOT_IN_VALUE for c in value):
        return 'a value holds no blank, "#", "," or "|" (a deviation writes a blank as "_")'
    if row is not None and not ROW_NAME.match(row):
        return 'a row is named by one word of letters, digits, ".", "_" and "-" (the name a table gives it)'
    return None


def from_option(text, source='--accept'):
    """[(entry, source)] of an --accept option: entries separated by commas."""
    return [(e.strip(), source) for e in text.split(',') if e.strip()]


def from_environment():
    """The entries a part of a run gets from its run (run.sh exports them in SUITE_ACCEPT)."""
    return from_option(os.environ.get('SUITE_ACCEPT', ''), 'SUITE_ACCEPT')


def rowless(entries):
    """The entries [(entry, source)] that name no row: each accepts its deviation wherever it is
    met, in every row of every table."""
    return [(e, src) for e, src in entries if split(e)[2] is None]


def _knows_rows(path):
    """Whether an accept file is of the form with rows: one that --write-accept wrote since
    (its heading names the form) or that names a row itself."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return IN_ROW + 'ROW' in f.read() or any(split(e)[2] is not None for e, _ in from_file(path))
    except (OSError, Refused):
        return True


def rowless_note(entries):
    """What run.sh says of the entries [(entry, "file:line")] of accept files of the form
    before rows ('' where there is none): what they cover, and the form that covers one
    row."""
    files = [f for f in unique([src.rsplit(':', 1)[0] for _, src in rowless(entries)]) if not _knows_rows(f)]
    old = [(e, src) for e, src in rowless(entries) if src.rsplit(':', 1)[0] in files]
    if not old:
        return ''
    return ('%d entr%s of %s name%s no row: each accepts its deviation wherever it is met, in every row of '
            'every table (an entry "NAME=VALUE in ROW" accepts it where that row met it alone, the form '
            '--write-accept writes for a deviation a row met)'
            % (len(old), 'y' if len(old) == 1 else 'ies', ', '.join(os.path.basename(f) for f in files),
               's' if len(old) == 1 else ''))


def from_file(path, shown=None):
    """[(entry, "file:line")] of an accept file: one entry a line, "#" comments."""
    shown = shown or path
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise Refused('cannot read %s (%s)' % (shown, e.strerror))
    out = []
    for k, raw in enumerate(lines, 1):
        line = raw.split('#', 1)[0].strip()
        if line:
            out.append((line, '%s:%d' % (shown, k)))
    return out


def from_config(cfg):
    """[(entry, source)] of MSC_Settings.mp_accepted_deviations in the configuration and the
    files it includes (":=" sets the list, "&=" adds to it), as the executor reads them."""
    body = re.sub(r'(?m)(//|#).*$', '', reader.cfg_section(config.resolved_text(cfg), 'MODULE_PARAMETERS'))
    out = []
    for op, items in re.findall(r'(?<![\w.])(?:(?:MSC_Settings|MSC_Tests|\*)\.)?mp_accepted_deviations\s*(:=|&=)\s*\{([^}]*)\}',
                                body):
        entries = [(e, '%s of %s' % (PARAM, os.path.basename(cfg)))
                   for e in re.findall(r'"([^"]*)"', items)]
        out = entries if op == ':=' else out + entries
    return out


def refusal(entries, known):
    """Why the entries [(entry, source)] cannot be used, '' when they can.  known: the names
    the checks give, or a function that returns them (called only where there are entries)."""
    if not entries:
        return ''
    if callable(known):
        known = known()
    bad = ['"%s" (%s): %s' % (e, src, why) for e, src in entries
           for why in [_entry_error(e)] if why]
    if bad:
        return 'entries to accept that are not NAME or NAME=VALUE: ' + '; '.join(bad)
    unknown = ['%s (%s)' % (e, src) for e, src in entries if name_of(e) not in known]
    if unknown:
        return ('deviations to accept that no check knows: %s; the known ones: %s'
                % (', '.join(unknown), ', '.join(known)))
    return ''


def unique(entries):
    out = []
    for e in entries:
        if e not in out:
            out.append(e)
    return out


def cfg_text(entries):
    """The configuration that joins the entries to those the user's configuration sets:
    run.cfg includes it after the user's file, which the executor reads first."""
    quoted = ', '.join('"%s"' % e.replace('\\', '\\\\').replace('"', '\\"') for e in entries)
    return ('# The deviations that ./run.sh was told to accept (--accept, --accept-file).\n'
            '[MODULE_PARAMETERS]\n%s &= { %s }\n' % (PARAM, quoted))


# --- what the test cases met ----------------------------------------------------------

class Deviation:
    """One deviation as a test case's log gives it: time (seconds since the epoch, None
    where the line has no time stamp), name, value, accepted, reason (with its name in
    brackets first), check (the place of the check that found it, '' where the line has
    none), row (the name of the table's row that met it, '' outside one)."""

    def __init__(self, time, name, value, accepted, reason, check='', row=''):
        self.time, self.name, self.value, self.accepted, self.reason, self.check, self.row = \
            time, name, value, accepted, reason, check, row

    def entry(self):
        """NAME=VALUE, with " in ROW" where a row met it: what --write-accept writes."""
        e = '%s=%s' % (self.name, self.value)
        return e + IN_ROW + self.row if self.row else e

    def __repr__(self):
        return 'Deviation(%s, %s)' % (self.entry(), 'accepted' if self.accepted else 'deviation')


def parse(line):
    """The deviation a log line records, or None."""
    i = line.find(TAG)
    if i < 0:
        return None
    body = line[i + len(TAG):].rstrip('\r\n')
    if i > 0 and line[i - 1] == '"':
        # A logged charstring: to its closing quote, the runtime's escapes undone.
        body = re.sub(r'\\(.)', r'\1', body[:-1] if body.endswith('"') else body)
    parts = body.split('|', 3)
    if len(parts) != 4 or parts[2] not in ('accepted', 'deviation'):
        return None
    name, value, state, reason = parts
    row = ''
    m = ROW.match(reason)
    if m:
        row, reason = m.group(1), reason[m.end():]
    check = ''
    m = CHECK.match(reason)
    if m:
        check, reason = m.group(1), reason[m.end():]
    return Deviation(reader.stamp(line), name, value, state == 'accepted', reason, check, row)


def _recorded(lines):
    """The deviations that the lines record, in their order."""
    out = []
    for line in lines:
        if TAG in line:
            d = parse(line)
            if d is not None:
                out.append(d)
    return out


def read_log(path):
    """The deviations of a merged test case log, in the order seen."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return _recorded(f)
    except OSError:
        return []


class Follower:
    """The deviations that the component logs of an executor's folder gained since the
    last call: what the test case that has just ended met (test cases run one after
    another, and the runtime writes each log line out at once)."""

    def __init__(self, exec_dir):
        self.exec_dir = exec_dir
        self.offsets = {}
        # Logs that gained nothing since the last call: each parallel component has a file of
        # its own (its reference is never used again) and ends with its test case, so one
        # quiet across two test cases' ends has ended.  A long part leaves thousands; reading
        # them all again at every verdict grew each verdict's work with the part's length.
        self.quiet = set()
        self.ended = set()

    def new(self):
        out = []
        quiet = set()
        for path in logs.component_logs(self.exec_dir):
            if path in self.ended:
                continue
            start = self.offsets.get(path, 0)
            data = reader.read_from(path, start)
            if data is None:
                continue
            end = data.rfind(b'\n') + 1  # a line still being written waits for the next call
            self.offsets[path] = start + end
            if not data:
                if path in self.quiet:
                    self.ended.add(path)
                else:
                    quiet.add(path)
                continue
            out += _recorded(data[:end].decode('utf-8', 'replace').splitlines())
        self.quiet = quiet
        return sorted(out, key=lambda d: d.time or 0)


def fold(devs):
    """[(deviation, times)]: the deviations as a test case's verdict names them
    (f_deviations_verdict), one entry per name, value and state, in the order first seen,
    with the times it was seen and the first one's reason."""
    first, times = [], {}
    for d in devs:
        key = (d.entry(), d.accepted)
        if key not in times:
            first.append(d)
        times[key] = times.get(key, 0) + 1
    return [(d, times[(d.entry(), d.accepted)]) for d in first]


def entry_text(d, times):
    """An entry's reason as the verdict gives it: the count after the name when it was
    seen more than once ("[iu-release-cause] x2 IU RELEASE ...")."""
    head = '[%s] ' % d.name
    if times < 2 or not d.reason.startswith(head):
        return d.reason
    return '%sx%d %s' % (head, times, d.reason[len(head):])


def accepted_text(devs, width=100):
    """What the console line of a test case that passed says of its accepted deviations:
    the entry of one, as the verdict writes it, the names of several (with the times each
    was met)."""
    devs = [d for d in devs if d.accepted]
    if not devs:
        return ''
    entries = fold(devs)
    if len(entries) == 1:
        text = 'accepted: ' + entry_text(*entries[0])
        return text if len(text) <= width else text[:width - 1] + '\u2026'
    names = unique([d.name for d in devs])
    times = {n: sum(1 for d in devs if d.name == n) for n in names}
    return 'accepted: ' + ', '.join('[%s]%s' % (n, ' x%d' % times[n] if times[n] > 1 else '')
                                    for n in names)


def matches(entry, d):
    """Whether the entry accepts d: its name, its value where it gives one, its row where it
    names one."""
    name, value, row = split(entry)
    return name == d.name and value in (None, d.value) and row in (None, d.row)


class Summary:
    """A run's deviations: for each name, the values and the test cases that met it, and
    its first reason, apart for the accepted ones; and the accepted entries that no test
    case met.  cases: [{'name', 'deviations'}] in run order."""

    def __init__(self, cases, accepts):
        self.failing, self.accepted = {}, {}
        for c in cases:
            for d in c.get('deviations') or ():
                group = (self.accepted if d.accepted else self.failing).setdefault(
                    d.name, {'values': [], 'cases': [], 'reason': d.reason})
                if d.value not in group['values']:
                    group['values'].append(d.value)
                if c['name'] not in group['cases']:
                    group['cases'].append(c['name'])
        met = [d for c in cases for d in c.get('deviations') or () if d.accepted]
        self.accepts = list(accepts)
        self.unmet = [e for e in self.accepts if not any(matches(e, d) for d in met)]

    def lines(self, most=5):
        """run.sh's closing lines on them."""
        out = []
        for word, groups in (('deviation', self.failing), ('accepted', self.accepted)):
            for name, g in groups.items():
                tcs = g['cases']
                shown = ', '.join(tcs[:most]) + (' and %d more' % (len(tcs) - most) if len(tcs) > most else '')
                out.append('%s %s (%s) in %d test case%s: %s'
                           % (word, name, ', '.join(g['values']), len(tcs), '' if len(tcs) == 1 else 's',
                              shown))
        if self.unmet:
            out.append('accepted, met by no test case: %s' % ', '.join(self.unmet))
        return out


# --- the baseline: accept what the run saw --------------------------------------------

def seen_entries(cases):
    """[(NAME=VALUE, first test case, test cases)] of every deviation the run saw."""
    order, where = [], {}
    for c in cases:
        for d in c.get('deviations') or ():
            e = d.entry()
            if e not in where:
                order.append(e)
                where[e] = []
            if c['name'] not in where[e]:
                where[e].append(c['name'])
    return [(e, where[e][0], where[e]) for e in order]


SETVERDICT = re.compile(r'setverdict\((inconc|fail|error)\)(?:: \S+ -> \S+(?: reason: "+(.*))?)?')
DEVIATIONS_ONLY = re.compile(r'(\[[a-z0-9-]+\] |\d+ deviations: \[[a-z0-9-]+\] )')


def verdict_when_accepted(c):
    """The verdict the test case would have had with every deviation it met accepted:
    pass where its failure was its deviations alone (no verdict below fail set with
    another reason; the runtime does not log a pass set after them), else its own."""
    if not c.get('deviations') or c['verdict'] not in ('fail', 'inconc'):
        return c['verdict']
    try:
        with open(c['log'], encoding='utf-8', errors='replace') as f:
            for line in f:
                if reader.dynamic_error(line):
                    return c['verdict']
                m = SETVERDICT.search(line)
                if m and not (DEVIATIONS_ONLY.match(m.group(2) or '') and '; then ' not in m.group(2)):
                    return c['verdict']
    except (OSError, TypeError):
        return c['verdict']
    return 'pass'


def write_accept(path, cases, title):
    """Writes the entries of every deviation the run saw to path, and beside it
    (path.verdicts) the verdicts of the run as they are with them accepted, for --expect.
    Returns (the number of entries, the verdicts file)."""
    seen = seen_entries(cases)
    with open(path, 'w', encoding='utf-8') as f:
        f.write('# The deviations that the MSC showed in the %s, one NAME=VALUE a line,\n'
                '# "NAME=VALUE in ROW" where a table\'s row met it: only that row\'s is accepted\n'
                '# (NAME alone would accept every value, and without " in ROW" in every row).\n'
                '# ./run.sh --accept-file %s --expect %s.verdicts accepts them and fails\n'
                '# on a regression from that run.\n'
                % (title, os.path.basename(path), os.path.basename(path)))
        for entry, first, tcs in seen:
            more = ' (and %d more)' % (len(tcs) - 1) if len(tcs) > 1 else ''
            f.write('%s  # first in %s%s\n' % (entry, first, more))
    verdicts = path + '.verdicts'
    with open(verdicts, 'w', encoding='utf-8') as f:
        f.write('# The verdicts of the %s with the deviations of %s accepted.\n'
                % (title, os.path.basename(path)))
        for c in cases:
            if c['verdict'] not in ('skipped', 'stopped'):
                f.write('%s %s\n' % (c['name'], verdict_when_accepted(c)))
    return len(seen), verdicts
