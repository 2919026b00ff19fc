#!/usr/bin/env python3
"""./run.sh's command line as a user meets it, with nothing to run against: each run has a
PATH whose cmake, ninja, apt-get, dpkg-query, sudo, npm, dumpcap and ttcn3_start only note
that they were called and fail, and a configuration whose MSC VTY is a socket of this test
that answers nothing, so that a run that went on to install, build, start the executor or
check the MSC's VTY is seen (two runs first show that the test sees each of them):
  help        --help and -h, alone and with a configuration and test cases: status 0, the
              usage with its forms, options and two examples, nothing on standard error;
  option      an option run.sh does not know, in every form, and an option without its
              value: status 2, one line naming it and ./run.sh --help;
  list        --list: the test cases of msc/MSC_Tests.cfg's control part in the order of
              the module's control part; of two configurations, the first's and then the
              second's, an [EXECUTE] of a test case and a control part in its order;
  testcase    a test case that no module defines, in every form: status 2, a line for it
              naming the nearest test cases that are defined, and for no other;
  readme      the "Commands" section of doc/commands.md (the reference the README points
              to) says what --help says: the forms, the text, each form and option with its
              line, the examples.
Nothing is run by any of them.

  cli_test.py <source dir> help|option|list|testcase|readme"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, failures  # noqa: E402

SRC, PART = sys.argv[1:3]
sys.path.insert(0, os.path.join(SRC, 'tools'))
from suiterun import reader  # noqa: E402
RUN = os.path.join(SRC, 'run.sh')
HINT = './run.sh --help lists the forms and options'
work = tempfile.mkdtemp(prefix='run-sh-cli-')
called = os.path.join(work, 'called.txt')
stubs = os.path.join(work, 'bin')
os.makedirs(stubs)
for name in ('cmake', 'ninja', 'apt-get', 'dpkg-query', 'sudo', 'debconf-set-selections', 'npm', 'dumpcap',
             'ttcn3_start'):
    path = os.path.join(stubs, name)
    with open(path, 'w') as f:
        f.write('#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' % (name, called))
    os.chmod(path, 0o755)

vty = socket.socket()
vty.bind(('127.0.0.1', 0))
vty.listen(8)
vty.setblocking(False)
cfg = os.path.join(work, 'msc.cfg')
with open(os.path.join(SRC, 'tests', 'msc', 'MSC_Tests_Scripted.cfg')) as f:
    text = f.read().replace('${MSC_VTY_PORT, charstring}', '"%d"' % vty.getsockname()[1])
with open(cfg, 'w') as f:
    f.write(text + '[EXECUTE]\nMSC_Tests.control\n')
ENV = dict(os.environ, PATH=stubs + os.pathsep + os.environ['PATH'])
ENV.pop('SUITE_BUILD_DIR', None)


def contacted():
    """The VTY's connections since the last call, and what the stubs noted."""
    n = 0
    while True:
        try:
            vty.accept()[0].close()
            n += 1
        except BlockingIOError:
            break
    noted = ''
    if os.path.exists(called):
        with open(called) as f:
            noted = f.read().strip()
        os.remove(called)
    return n, noted


def run_sh(*args, env=None, cwd=work):
    """(status, standard output, standard error, what it contacted)."""
    p = subprocess.run([RUN] + list(args), capture_output=True, text=True, env=env or ENV, cwd=cwd,
                       timeout=120)
    return p.returncode, p.stdout, p.stderr, contacted()


def untouched(what, touched):
    n, noted = touched
    return check(n == 0 and not noted, '%s: nothing installed, built, started or connected (VTY connections %d%s)'
                 % (what, n, '; called: ' + noted.replace('\n', '; ') if noted else ''))


def shown(what, rc, out, err):
    print('--- %s: status %d\n%s%s---' % (what, rc, out, err))


# The test sees a run that went on: one that checks the VTY, one that installs.
rc, out, err, touched = run_sh(cfg, 'MSC_Tests.TC_lu_imsi_noauth_tmsi', env=dict(ENV, SUITE_BUILD_DIR=work))
check(rc == 1 and touched[0] == 1, 'a run that checks the VTY is seen: status %d, %d connections' % (rc, touched[0]))
rc, out, err, touched = run_sh('--merge', os.path.join(work, 'no-shard'))
check(rc != 0 and 'dpkg-query' in touched[1], 'a run that installs is seen: status %d, called %s'
      % (rc, ', '.join(sorted({line.split()[0] for line in touched[1].splitlines()}))))


def help_part():
    outs = []
    for args in (['--help'], ['-h'], [cfg, 'MSC_Tests.TC_lu_imsi_noauth_tmsi', '--help'],
                 ['--scripted-msc', '-h', 'MSC_Tests.TC_no_such'], ['--bogus', '--help']):
        what = './run.sh %s' % ' '.join(args)
        rc, out, err, touched = run_sh(*args)
        outs.append(out)
        ok = check(rc == 0 and not err and out.startswith('usage: ./run.sh [OPTION...] [config.cfg...]'),
                   '%s: status 0, the usage on standard output, nothing on standard error' % what)
        ok = untouched(what, touched) and ok
        if not ok:
            shown(what, rc, out, err)
    check(all(o == outs[0] for o in outs), 'the same help from every one of them')
    text = outs[0]
    usage = text.split('\n\n', 1)[0].splitlines()
    forms = ['--scripted-msc', '--shard I/N', '--merge', '--list [config.cfg...]', '--help']
    check(all(any(f in u for u in usage[1:]) for f in forms), 'the usage gives the forms %s: %s' % (forms, usage))
    for opt in ('--scripted-msc', '--shard I/N', '--merge', '--list', '-h, --help', '--expect FILE',
                '--accept NAME[,NAME...]', '--accept-file FILE', '--write-accept FILE', '--durations FILE',
                '--no-capture', '--capture-on IF[,IF...]'):
        check(re.search(r'^  %s {2,}\S.*$' % re.escape(opt), text, flags=re.M) is not None,
              'the help gives %s with a line of its own' % opt)
    examples = re.findall(r'^  (\./run\.sh .*)\n {6}\S', text.split('\nexamples:\n', 1)[-1], flags=re.M)
    check(len(examples) == 2, 'two examples, each with what it does: %s' % examples)


def option_part():
    # (what, arguments, the option named)
    rows = [
        ('an unknown option', ['--bogus'], 'unknown option --bogus'),
        ('an unknown option with a value', ['--bogus=3', cfg], 'unknown option --bogus=3'),
        ('an unknown short option', [cfg, '-x', 'MSC_Tests.TC_lu_imsi_noauth_tmsi'], 'unknown option -x'),
        ('an abbreviation of --expect', ['--exp', cfg], 'unknown option --exp'),
        ('an unknown option among the others', ['--no-capture', cfg, '--expectation', 'x', '--accept',
                                                'iu-release-cause'], 'unknown option --expectation'),
        ('an unknown option with --scripted-msc', ['--scripted-msc', '--bogus', 'MSC_Tests.TC_lu_imsi_noauth_tmsi'],
         'unknown option --bogus'),
        ('an unknown option with --merge', ['--merge', '--bogus', work], 'unknown option --bogus'),
        ('an unknown option with --list', ['--list', '--bogus'], 'unknown option --bogus'),
        ('an option without its value', [cfg, '--shard'], '--shard needs I/N'),
        ('an option followed by another', ['--capture-on', '--no-capture', cfg], '--capture-on needs IF[,IF...]'),
    ]
    for what, args, named in rows:
        rc, out, err, touched = run_sh(*args)
        want = 'run.sh: %s; %s\n' % (named, HINT)
        ok = check(rc == 2 and err == want and not out, '%s: status %d, %r' % (what, rc, err))
        ok = untouched(what, touched) and ok
        if not ok:
            shown(what, rc, out, err)


def control_order(module):
    """The test cases of the module's control part, as the suite's reader of its sources
    gives them."""
    with open(os.path.join(SRC, 'msc', module + '.ttcn')) as f:
        return reader.control_executes(f.read(), module)


def list_part():
    a, asci = control_order('MSC_Tests'), control_order('MSC_Tests_ASCI')
    two = os.path.join(work, 'two.cfg')
    with open(cfg) as f:
        text = f.read().replace('[EXECUTE]\nMSC_Tests.control\n', '')
    with open(two, 'w') as f:
        f.write(text + '[EXECUTE]\nMSC_Tests_Iu.TC_iu_lu_imsi_reject\nMSC_Tests_ASCI.control\n')
    quoted = os.path.join(work, "it's \"two\" $(false).cfg")
    shutil.copy(two, quoted)
    rows = [
        ("msc/MSC_Tests.cfg, the default", [], a),
        ('msc/MSC_Tests.cfg named', [os.path.join(SRC, 'msc', 'MSC_Tests.cfg')], a),
        ('two configurations: the second an [EXECUTE] of a test case and a control part',
         [os.path.join(SRC, 'msc', 'MSC_Tests_ASCI.cfg'), two], asci + ['MSC_Tests_Iu.TC_iu_lu_imsi_reject'] + asci),
        ('a configuration whose name holds quotes, a blank and a command', [quoted],
         ['MSC_Tests_Iu.TC_iu_lu_imsi_reject'] + asci),
    ]
    for what, args, want in rows:
        rc, out, err, touched = run_sh('--list', *args)
        got = out.splitlines()
        ok = check(rc == 0 and got == want and len(want) > 4 and not err,
                   '--list of %s: status %d, %d test cases in the control order (want %d)'
                   % (what, rc, len(got), len(want)))
        ok = untouched(what, touched) and ok
        if not ok:
            shown(what, rc, out, err)
            print('first difference: %s' % next(((k, g, w) for k, (g, w) in enumerate(zip(got, want)) if g != w),
                                                None))
    rc, out, err, touched = run_sh('--list', cfg, 'MSC_Tests.TC_lu_imsi_noauth_tmsi')
    check(rc == 2 and err == 'run.sh: --list takes configurations (config.cfg), not MSC_Tests.TC_lu_imsi_noauth_tmsi\n',
          '--list with a test case: refused, %r' % err)


def testcase_part():
    iu = os.path.join(SRC, 'msc', 'MSC_Tests_Iu.cfg')
    # (what, arguments, the refusal lines: the name, then the nearest names it must give first)
    rows = [
        ('a misspelt test case', [cfg, 'MSC_Tests.TC_lu_imsi_noauth_tmsi', 'MSC_Tests.TC_lu_imsi_rejct'],
         [('MSC_Tests.TC_lu_imsi_rejct', ['MSC_Tests.TC_lu_imsi_reject'])]),
        ('a test case of another module', [cfg, 'MSC_Tests.TC_iu_lu_imsi_reject'],
         [('MSC_Tests.TC_iu_lu_imsi_reject', ['MSC_Tests_Iu.TC_iu_lu_imsi_reject'])]),
        ('a test case without its module', [cfg, 'TC_lu_imsi_reject'], [('TC_lu_imsi_reject', None)]),
        ('a module without a control part', [cfg, 'MSC_Test.control'],
         [('MSC_Test.control', ['MSC_Tests.control'])]),
        ('two unknown ones among a known one, in two shards of two configurations',
         ['--shard', '1/2', cfg, iu, 'MSC_Tests.TC_lu_and_mo_cal', 'MSC_Tests.TC_lu_imsi_noauth_tmsi',
          'MSC_Tests_Iu.TC_iu_lu_imsi_rejec'],
         [('MSC_Tests.TC_lu_and_mo_cal', ['MSC_Tests.TC_lu_and_mo_call']),
          ('MSC_Tests_Iu.TC_iu_lu_imsi_rejec', ['MSC_Tests_Iu.TC_iu_lu_imsi_reject'])]),
        ('against the scripted MSC', ['--scripted-msc', 'MSC_Tests.TC_lu_and_mt_cal'],
         [('MSC_Tests.TC_lu_and_mt_cal', ['MSC_Tests.TC_lu_and_mt_call'])]),
        ('a name near none', [cfg, 'Nothing.like_it'], [('Nothing.like_it', [])]),
    ]
    for what, args, want in rows:
        rc, out, err, touched = run_sh(*args)
        lines = err.splitlines()
        ok = check(rc == 2 and not out and len(lines) == len(want), '%s: status %d, %d lines (want %d)'
                   % (what, rc, len(lines), len(want)))
        for line, (name, first) in zip(lines, want):
            if first is None:
                good = line.startswith('run.sh: %s is no test module: a test case is named with its module, '
                                       'MSC_Tests.TC_lu_imsi_reject ' % name)
            elif not first:
                good = line.startswith('run.sh: no module defines the test case %s, nor one with a name near it '
                                       % name)
            else:
                m = re.match(r'run\.sh: no module defines the test case %s; the nearest: (.*) \(\./run\.sh --list '
                             % re.escape(name), line)
                near = m.group(1).split(', ') if m else []
                good = near[:len(first)] == first and len(near) <= 3
            ok = check(good, '%s: %s' % (what, line)) and ok
        ok = untouched(what, touched) and ok
        if not ok:
            shown(what, rc, out, err)

    # A test case that moved to the module that runs it, by its name before: one line names
    # its new name and it is no unknown name (the misspelt one beside it is the refusal).
    what = 'a test case by the name it had before it moved'
    rc, out, err, touched = run_sh(iu, 'MSC_Tests.TC_reset_two_1iu', 'MSC_Tests.TC_lu_imsi_rejct')
    lines = err.splitlines()
    ok = check(rc == 2 and len(lines) == 2
               and lines[0] == 'run.sh: test case MSC_Tests.TC_reset_two_1iu is now MSC_Tests_Iu.TC_reset_two_1iu'
               and 'MSC_Tests.TC_lu_imsi_rejct' in lines[1] and 'TC_reset_two_1iu' not in lines[1],
               '%s: status %d, %s' % (what, rc, '; '.join(lines)))
    ok = untouched(what, touched) and ok
    if not ok:
        shown(what, rc, out, err)


def readme_part():
    rc, text, err, touched = run_sh('--help')
    with open(os.path.join(SRC, 'doc', 'commands.md')) as f:
        readme = f.read()
    section = re.search(r'^## Commands\n(.*?)^## ', readme, flags=re.M | re.S).group(1)
    flat = lambda t: ' '.join(t.replace('`', '').split())
    blocks = [b.group(0) for b in re.finditer(r'(?:^    \S.*\n)+', section, flags=re.M)]
    head, rest = text.split('\n\n', 1)
    description, rest = rest.split('\n\n', 1)
    forms = [re.sub(r'^(usage: | {7})', '', line) for line in head.splitlines()]
    check(any(b.splitlines() == ['    ' + f for f in forms] for b in blocks),
          'doc/commands.md gives the forms of the usage as a block of their own: %s' % forms)
    check(flat(description) in flat(section), 'doc/commands.md gives the help\'s text: %s...' % description[:60])
    lines = re.findall(r'^  (-\S.*?) {2,}(\S.*)$', rest, flags=re.M)
    bullets = re.findall(r'^- `(-[^`]*)`: (.*)$', section, flags=re.M)
    for inv, said in lines:
        check((inv, said) in bullets, 'doc/commands.md gives `%s` with the help\'s line: %s' % (inv, said))
    check(all(b in lines for b in bullets), 'doc/commands.md gives no option that the help does not: %s'
          % [b for b in bullets if b not in lines])
    examples = re.findall(r'^  (\./run\.sh .*)\n {6}(\S.*)$', rest, flags=re.M)
    for command, does in examples:
        check(any(('    %s\n' % command) in b for b in blocks) and flat(does) in flat(section),
              'doc/commands.md gives the example %s with what it does' % command)
    check(len(lines) >= 12 and len(examples) == 2, 'the help read: %d options and forms, %d examples'
          % (len(lines), len(examples)))


{'help': help_part, 'option': option_part, 'list': list_part, 'testcase': testcase_part,
 'readme': readme_part}[PART]()
shutil.rmtree(work)
sys.exit(1 if failures else 0)
