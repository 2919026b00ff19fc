"""run.sh's command line: its forms, its options with their help, and its refusals, in one
place.  run.sh hands its arguments to `suite-tool parse-args`, which parses them here and
prints what they set as shell assignments for run.sh to eval (every value quoted), or
refuses them with exit status 2; `./run.sh --help` prints help_text().

Everything here is checked before anything is installed, built or connected: an option
run.sh does not know, an option without its value, the files the options name, the
options that do not go together, the deviations to accept (against the names the checks
know) and the test cases named (against the test cases that the test modules in msc/
define, read from their sources, so that no build is needed).  A configuration named is
left to run.sh, which reads it from the tree's root, as before."""
import argparse
import difflib
import glob
import os
import sys
import re
import shlex

from . import config, deviations, expect, shards, reader

PROG = './run.sh'
# The forms of the command line, as the usage shows them (argparse prefixes "usage: ").
FORMS = [
    '%(prog)s [OPTION...] [config.cfg...] [Module.TC_name...]',
    '%(prog)s --scripted-msc [OPTION...] [Module.TC_name...]',
    '%(prog)s --shard I/N [--durations FILE]... [OPTION...] [config.cfg...] [Module.TC_name...]',
    '%(prog)s --merge [--expect FILE] [--write-accept FILE] DIR...',
    '%(prog)s --list [config.cfg...]',
    '%(prog)s --help',
]
DESCRIPTION = """\
Runs test cases against the MSC of the configurations given (msc/MSC_Tests.cfg, or the
configuration of the named test cases' module, when none is): those named, else the control
parts that the configurations' [EXECUTE] sections name, one after another.  Installs the
Debian packages that are missing, builds the test module's executable, checks that the MSC's
VTY answers, prints a line per test case as it ends and the verdict counts at the end, and
leaves the report and the logs in build/suite-logs/<time>/."""
EXAMPLES = """\
examples:
  ./run.sh --scripted-msc MSC_Tests.TC_lu_imsi_noauth_tmsi
      one test case against the project's scripted MSC, which a fresh machine needs nothing for
  ./run.sh my-msc.cfg --accept-file my-msc.accept --expect my-msc.accept.verdicts
      the control part against your MSC, failing only on what its baseline does not expect"""
HELP_HINT = '%s --help lists the forms and options' % PROG


class Refused(Exception):
    """A command line that run.sh refuses: the text says why."""


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        # argparse's "argument --shard: expected one argument" as run.sh said it: "--shard
        # needs I/N".
        m = re.match(r'argument (-[-\w]+)(?:/\S+)?: expected one argument$', message)
        if m:
            action = next(a for a in self._actions if m.group(1) in a.option_strings)
            raise Refused('%s needs %s; %s' % (m.group(1), action.metavar, HELP_HINT))
        raise Refused('%s; %s' % (message, HELP_HINT))


class _Formatter(argparse.RawDescriptionHelpFormatter):
    """One line for each option, whatever the terminal's width."""

    def __init__(self, prog):
        super().__init__(prog, max_help_position=40, width=200)


def write_out(text):
    """Writes text to standard output for a reader that may stop early (`| head`): what was
    read is all that was wanted, so a closed pipe ends the output quietly, without a
    traceback, and exit status stays the command's own."""
    try:
        sys.stdout.write(text)
        sys.stdout.flush()
    except BrokenPipeError:
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())


def parser():
    p = _Parser(prog=PROG, usage='\n       '.join(FORMS), description=DESCRIPTION, epilog=EXAMPLES,
                formatter_class=_Formatter, add_help=False, allow_abbrev=False)
    forms = p.add_argument_group('forms')
    forms.add_argument('--scripted-msc', action='store_true',
                       help="against the project's scripted MSC: the test cases named, or all CI plays")
    forms.add_argument('--shard', metavar='I/N',
                       help='run the I-th of N slices of the run, for N CI jobs with an MSC each')
    forms.add_argument('--merge', action='store_true',
                       help="one run's logs folder of the logs folders (DIR...) of all its shards")
    forms.add_argument('--list', action='store_true',
                       help="print the test cases the configurations' control parts run; run none")
    forms.add_argument('-h', '--help', action='store_true', help='print this help; run nothing')
    options = p.add_argument_group('options')
    options.add_argument('--expect', metavar='FILE',
                         help="fail only on a regression from FILE's verdicts (JUnit XML, results.txt)")
    # One list of both, in the order given: a refusal names the first unknown entry.
    options.add_argument('--accept', metavar='NAME[,NAME...]', dest='accepts', action='append', default=[],
                         type=lambda v: ('accept', v),
                         help='accept these deviations of the MSC, NAME or NAME=VALUE, either with " in ROW" for one '
                              'row of a table; repeatable')
    options.add_argument('--accept-file', metavar='FILE', dest='accepts', action='append',
                         type=lambda v: ('file', v),
                         help='accept the deviations FILE lists, one a line ("#" comments); repeatable')
    options.add_argument('--write-accept', metavar='FILE',
                         help='FILE: the deviations seen; FILE.verdicts: the verdicts with them accepted')
    options.add_argument('--durations', metavar='FILE', action='append', default=[],
                         help="with --shard: balance the slices by an earlier run's times; repeatable")
    options.add_argument('--no-capture', action='store_true', help='record no traffic (SUITE_CAPTURE=off)')
    options.add_argument('--capture-on', metavar='IF[,IF...]',
                         help='capture on these interfaces, not loopback (SUITE_CAPTURE_INTERFACES)')
    p.add_argument('args', nargs='*', help=argparse.SUPPRESS)
    return p


def help_text():
    return parser().format_help()


# --- the test cases that the modules define ------------------------------------------------

def defined_testcases(root=config.ROOT):
    """{module: [test case...]} of the test modules in msc/, from their sources."""
    paths = sorted(glob.glob(os.path.join(root, 'msc', '*.ttcn')))
    return reader.kept('testcases', paths, lambda: _defined(paths))


def _defined(paths):
    out = {}
    for path in paths:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = reader.strip_comments(f.read(), strings=False)
        m = re.search(r'\bmodule\s+(\w+)', text)
        tcs = re.findall(r'\btestcase\s+(\w+)\s*\(', text)
        if m and tcs:
            out[m.group(1)] = tcs
    return out


def is_defined(name, defined):
    """A test case as ttcn3_start takes it: Module.TC, or Module or Module.control for the
    module's control part."""
    module, _, tc = name.partition('.')
    return module in defined and (tc in ('', 'control') or tc in defined[module])


def nearest(name, defined, n=3):
    """The defined names nearest to name: the same test case in another module first (or
    named without its module), then those whose whole name is near, then those whose test
    case is."""
    full = ['%s.%s' % (m, tc) for m, tcs in defined.items() for tc in tcs]
    full += ['%s.control' % m for m in defined]
    tc = name.rsplit('.', 1)[-1]
    by_tc = {}
    for f in full:
        by_tc.setdefault(f.split('.', 1)[1], []).append(f)
    out = list(by_tc.get(tc, []))
    out += difflib.get_close_matches(name, full, n, 0.6)
    for close in difflib.get_close_matches(tc, list(by_tc), n, 0.6):
        out += by_tc[close]
    return list(dict.fromkeys(f for f in out if f != name))[:n]


def unknown_testcases(names, defined):
    """A line for each name that no module defines, with the nearest names that are."""
    out = []
    for name in names:
        if is_defined(name, defined):
            continue
        near = nearest(name, defined)
        same = [n for n in near if n.split('.', 1)[1] == name]
        if same:
            out.append('%s is no test module: a test case is named with its module, %s (%s --list prints those '
                       'that a configuration runs)' % (name, ' or '.join(same), PROG))
        elif near:
            out.append('no module defines the test case %s; the nearest: %s (%s --list prints those that a '
                       'configuration runs)' % (name, ', '.join(near), PROG))
        else:
            out.append('no module defines the test case %s, nor one with a name near it (a test case is named '
                       'Module.TC_name; %s --list prints those that a configuration runs)' % (name, PROG))
    return out


# --- the command line, checked ------------------------------------------------------------

def _accept_entries(a):
    """The entries to accept of --accept and --accept-file, joined to those SUITE_ACCEPT
    already holds (a part of a run gets its run's), each name checked against the checks'."""
    entries = deviations.from_environment()
    from_files = []
    try:
        for kind, value in a.accepts:
            if kind == 'accept':
                entries += deviations.from_option(value)
            else:
                read = deviations.from_file(os.path.abspath(value))
                entries += read
                from_files += read
        why = deviations.refusal(entries, deviations.known_names)
    except deviations.Refused as e:
        raise Refused('--accept-file: %s' % e)
    if why:
        raise Refused(why)
    # an accept file of the form before rows: still read, and what it covers said
    note = deviations.rowless_note(from_files)
    if note:
        sys.stderr.write('run.sh: %s\n' % note)
    return ','.join(deviations.unique([e for e, _ in entries]))


def parse(argv):
    """The command line's values (an argparse namespace with .form and .suite_accept, the
    files absolute), or Refused."""
    until = argv.index('--') if '--' in argv else len(argv)
    if any(a in ('-h', '--help') for a in argv[:until]):
        return argparse.Namespace(form='help')
    p = parser()
    a, unknown = p.parse_known_intermixed_args(argv)
    if unknown:
        raise Refused('unknown option %s; %s' % (unknown[0], HELP_HINT))
    a.form = 'merge' if a.merge else 'list' if a.list else 'scripted' if a.scripted_msc else 'run'
    a.suite_accept = _accept_entries(a)
    if a.write_accept is not None:
        a.write_accept = os.path.abspath(a.write_accept)
        if not os.path.isdir(os.path.dirname(a.write_accept)):
            raise Refused('no folder for %s (--write-accept)' % a.write_accept)
    if a.expect is None and os.environ.get('SUITE_EXPECT'):
        a.expect = os.environ['SUITE_EXPECT']
    if a.expect is not None:
        a.expect = os.path.abspath(a.expect)
        if not os.path.isfile(a.expect):
            raise Refused('no file %s (--expect)' % a.expect)
        a.expect = os.path.realpath(a.expect)
        try:
            expect.read(a.expect)
        except expect.Unreadable as e:
            raise Refused('--expect: %s' % e)
    a.durations = [os.path.abspath(d) for d in a.durations]
    for d in a.durations:
        if not a.shard:
            raise Refused('--durations goes with --shard, whose slices it balances')
        if not os.path.exists(d):
            raise Refused('no file %s (--durations)' % d)
    if a.shard is not None:
        try:
            shards.parse(a.shard)
        except shards.Refused as e:
            raise Refused(str(e))
    if a.list and (a.merge or a.shard or a.scripted_msc):
        raise Refused("--list prints the test cases of the configurations' control parts: no --merge, --shard "
                      "or --scripted-msc with it")
    if a.merge and (a.shard or a.scripted_msc or a.accepts):
        raise Refused("--merge takes the shards' runs as they ran: no --shard, --scripted-msc or --accept with it")
    if a.merge and not a.args:
        raise Refused('--merge needs the logs folders of the shards')
    cfgs = [x for x in a.args if x.endswith('.cfg')]
    names = [x for x in a.args if not x.endswith('.cfg')]
    for k, name in enumerate(names):
        if name in expect.MOVED:
            sys.stderr.write('run.sh: test case %s is now %s\n' % (name, expect.MOVED[name]))
            names[k] = expect.MOVED[name]
    if a.form == 'list' and names:
        raise Refused('--list takes configurations (config.cfg), not %s' % ', '.join(names))
    if a.form == 'scripted' and cfgs:
        raise Refused("--scripted-msc plays each test case with the configuration of CI's run against the "
                      "scripted MSC: no configuration with it (%s)" % ', '.join(cfgs))
    if a.form != 'merge':
        # The configurations first, as run.sh reads them.
        a.args = cfgs + names
        # A part of a run (SUITE_LOGS_DIR) takes the names its plan cut from the configurations'
        # control parts, whose module need not be one of msc/.
        checked = names and not os.environ.get('SUITE_LOGS_DIR')
        why = unknown_testcases(names, defined_testcases()) if checked else []
        if why:
            raise Refused('\n'.join(why))
    return a


def shell(a):
    """The assignments that run.sh evals."""
    q = shlex.quote
    if a.form == 'help':
        return 'form=help\n'
    shard_args = (['--shard', a.shard] + [x for d in a.durations for x in ('--durations', d)]) if a.shard else []
    lines = ['form=%s' % a.form,
             'scripted=%d' % (a.form == 'scripted'),
             'merge=%d' % (a.form == 'merge'),
             'expect_file=%s' % q(a.expect or ''),
             'write_accept=%s' % q(a.write_accept or ''),
             'shard=%s' % q(a.shard or ''),
             'shard_args=(%s)' % ' '.join(q(x) for x in shard_args),
             'export SUITE_ACCEPT=%s' % q(a.suite_accept)]
    if a.no_capture:
        lines.append('export SUITE_CAPTURE=off')
    if a.capture_on is not None:
        lines.append('export SUITE_CAPTURE_INTERFACES=%s' % q(a.capture_on))
    lines.append('set -- %s' % ' '.join(q(x) for x in a.args))
    return '\n'.join(lines) + '\n'
