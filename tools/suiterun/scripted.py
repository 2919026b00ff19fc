"""The runs that CI makes against the scripted MSC (<build>/scripted-msc-runs.txt, which
the build writes), as groups for ./run.sh --scripted-msc: each group one start of the
scripted MSC with its switches and configuration, and the test cases to run against it."""
import os

from . import reader

US = '\x1f'


def _executes(cfg_path):
    """The [EXECUTE] entries of a configuration, and its text without them."""
    with open(cfg_path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    return reader.cfg_execute(text), reader.cfg_without(text, 'EXECUTE')


class Group:
    def __init__(self, label, cfg_text, msc_args, uml, module):
        self.label, self.cfg_text, self.msc_args, self.uml, self.module = \
            label, cfg_text, msc_args, uml, module
        self.testcases = []
        self.expected = {}


def runs(build):
    path = os.path.join(build, 'scripted-msc-runs.txt')
    out = []
    with open(path) as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) < 4:
                continue
            name, cfg, args, expects = parts[:4]
            args = [a for a in args.split(US) if a]
            expects = dict(e.split('=', 1) for e in expects.split(US) if '=' in e)
            out.append((name, cfg, args, expects))
    return out


def plan(build, wanted=None):
    """The groups, in CI's order, each test case once: the first run of CI that plays it
    against the scripted MSC as it is (no --fault, with the suite's HLR).  wanted: the
    test cases asked for (Module.TC), or None for all.  Returns (groups, unknown)."""
    groups = []
    taken = set()
    for name, cfg, args, expects in runs(build):
        if wanted is not None and taken.issuperset(wanted):
            break  # (the runs after the last one that plays a test case asked for need not be read)
        if '--no-hlr' in args or '--fault' in args:
            continue
        try:
            tcs, cfg_text = _executes(cfg)
        except OSError:
            continue
        uml = '--uml' in args
        msc_args = [a for a in args if a != '--uml']
        group = None
        for tc in tcs:
            if '.' not in tc or tc.endswith('.control') or tc in taken:
                continue
            if wanted is not None and tc not in wanted:
                continue
            if group is None:
                # The run's executable is that of its first test case's module (an Iu run
                # also plays test cases of MSC_Tests, with its own RANs).
                group = Group(name, cfg_text, msc_args, uml, tcs[0].split('.')[0])
                groups.append(group)
            group.testcases.append(tc)
            short = tc.split('.', 1)[1]
            group.expected[tc] = expects.get(short, expects.get(tc, expects.get('*', 'pass')))
            taken.add(tc)
    unknown = [] if wanted is None else [tc for tc in wanted if tc not in taken]
    return groups, unknown
