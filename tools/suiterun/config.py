"""The addresses and ports of a run's configuration: which port is whose, so that a
capture can be filtered to the suite's traffic and a chart can name each peer."""
import importlib.machinery
import importlib.util
import os
import re

from . import reader

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)


def _load_tool(name):
    path = os.path.join(TOOLS, name)
    loader = importlib.machinery.SourceFileLoader(name.replace('-', '_'), path)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


preflight = _load_tool('suite-preflight')


def resolved_text(path, env=None):
    """The configuration with its included files, its ${NAME} macros replaced by their
    values (its [DEFINE] section first, then the environment)."""
    env = os.environ if env is None else env
    text = preflight.with_includes(path)
    defs = preflight.macros(text)

    def value(m):
        name = m.group(1) or m.group(2)
        return defs.get(name, env.get(name, m.group(0)))
    return re.sub(r'\$\{(\w+)(?:\s*,\s*\w+)?\}|\$([A-Za-z_]\w*)', value, text)


def _module_defaults(module='MSC_Settings'):
    path = os.path.join(ROOT, 'msc', module + '.ttcn')
    try:
        src = reader.strip_comments(open(path, encoding='utf-8', errors='replace').read())
    except OSError:
        return {}
    return {name: val.strip() for name, val in
            re.findall(r'\b(?:integer|charstring)\s+(mp_\w+)\s*:=\s*([^;]+);', src)}


def _param(params, defaults, name):
    found = None
    for key, val in params.items():
        if key.split('.')[-1] == name:
            found = val
    if found is None:
        found = defaults.get(name)
    return None if found is None else found.strip().strip('"')


def _int(v):
    try:
        return int(str(v).strip().strip('"'))
    except (TypeError, ValueError):
        return None


def interfaces(path, env=None):
    """The interfaces on the way to the configured addresses of the MSC and of the suite:
    loopback for local ones, the routing table's device for the others."""
    import subprocess
    text = resolved_text(path, env)
    hosts = set(re.findall(r'(?:_ip|remote_host|local_ip)\s*:=\s*"?([0-9A-Za-z:.\-]+)"?\s*$', text,
                           flags=re.M))
    for addr in re.findall(r'(?:tcp|sctp)_addr\s*:=\s*\{([^}]*)\}', text):
        hosts.update(h.strip().strip('"') for h in addr.split(',')[1::2])
    out = []
    for host in sorted(hosts):
        if host.startswith('127.') or host in ('::1', 'localhost', ''):
            dev = 'lo'
        else:
            try:
                route = subprocess.run(['ip', '-o', 'route', 'get', host], capture_output=True,
                                       text=True, timeout=5).stdout
            except (OSError, subprocess.TimeoutExpired):
                route = ''
            m = re.search(r'\bdev (\S+)', route)
            dev = m.group(1) if m else 'lo'
        if dev not in out:
            out.append(dev)
    return out or ['lo']


class Roles:
    """Who is behind each port of a run.

    msc_ports: {port: lane} of the MSC's listeners that the suite connects to (a RAN's
    remote port names a list of RAN lanes, in configuration order);
    suite_ports: {port: lane} of the suite's own listeners that the MSC connects to, and
    the fixed local ports of RANs over SCTP;
    ran_pcs: {point code: lane}; decode_as: tshark -d arguments."""

    def __init__(self):
        self.msc_ports = {}
        self.suite_ports = {}
        self.ran_pcs = {}
        self.sctp = False
        self.decode_as = []

    def all_ports(self):
        ports = set(self.suite_ports)
        for p in self.msc_ports:
            ports.add(p)
        return sorted(ports)

    def capture_filter(self):
        """A BPF filter for the suite's traffic: SCTP, and TCP and UDP on the ports."""
        ports = self.all_ports()
        parts = []
        if ports:
            parts.append('((tcp or udp) and (%s))' % ' or '.join('port %d' % p for p in ports))
        parts.append('sctp')
        return ' or '.join(parts)


def _rans(value):
    """(lane kind, transport, remote port, local port, own pc) of each entry of
    mp_bssap_cfg, in order."""
    out = []
    if not value:
        return out
    for m in re.finditer(r'(?<!\.)\btransport\s*:=\s*((?:BSSAP|RANAP)_TRANSPORT_\w+)', value):
        rest = value[m.end():]
        nxt = re.search(r'(?<!\.)\btransport\s*:=\s*(?:BSSAP|RANAP)_TRANSPORT_', rest)
        body = rest[:nxt.start()] if nxt else rest
        addr = re.search(r'(tcp_addr|sctp_addr)\s*:=\s*\{\s*([^,}]+),\s*([^,}]+),\s*([^,}]+),\s*([^,}]+)\}',
                         body)
        pc = re.search(r'own_pc\s*:=\s*(\d+)', body)
        kind = 'RNC' if m.group(1).startswith('RANAP') else 'BSC'
        if addr:
            out.append((kind, addr.group(1), _int(addr.group(4)), _int(addr.group(2)),
                        _int(pc.group(1)) if pc else None))
        else:
            out.append((kind, None, None, None, _int(pc.group(1)) if pc else None))
    return out


IPA = 'tcp.port==%d,gsm_ipa'
TELNET = 'tcp.port==%d,telnet'


def roles(path, env=None):
    text = resolved_text(path, env)
    params = reader.cfg_settings(text, 'MODULE_PARAMETERS')
    tparams = reader.cfg_settings(text, 'TESTPORT_PARAMETERS')
    defaults = _module_defaults()
    r = Roles()

    def add(ports, port, lane, proto=None):
        """A listener's port and its lane; proto: its tshark decode-as (%d the port)."""
        p = _int(port)
        if p:
            ports.setdefault(p, lane)
            if proto:
                r.decode_as += ['-d', proto % p]

    def msc(port, lane, proto=None):
        add(r.msc_ports, port, lane, proto)

    def suite(port, lane, proto=None):
        add(r.suite_ports, port, lane, proto)

    rans = _rans(params.get(next((k for k in params if k.endswith('mp_bssap_cfg')), ''), ''))
    kinds = [k for k, *_ in rans]
    for i, (kind, transport, rport, lport, pc) in enumerate(rans):
        # BSC 0, BSC 1 by the RAN index; the RNC alone is "RNC".
        lane = '%s %d' % (kind, i) if kinds.count(kind) > 1 or kind == 'BSC' else kind
        if pc is not None:
            r.ran_pcs[pc] = lane
        if transport == 'sctp_addr':
            r.sctp = True
            if lport:
                suite(lport, lane)
            if rport:
                r.msc_ports.setdefault(rport, 'STP')
        elif rport:
            lanes = r.msc_ports.get(rport)
            if isinstance(lanes, list):
                lanes.append(lane)
            else:
                r.msc_ports[rport] = [lane]
                r.decode_as += ['-d', IPA % rport]
    vty = tparams.get('*.MSCVTY.remote_port') or _param(params, defaults, 'mp_msc_vty_port')
    msc(vty, 'VTY', TELNET)
    msc(tparams.get('*.STPVTY.remote_port'), 'STP VTY', TELNET)
    msc(_param(params, defaults, 'mp_msc_ctrl_port'), 'CTRL', IPA)
    msc(_param(params, defaults, 'mp_msc_smpp_port'), 'SMSC', 'tcp.port==%d,smpp')
    suite(_param(params, defaults, 'mp_hlr_port'), 'HLR', IPA)
    suite(_param(params, defaults, 'mp_mgw_port'), 'MGW', 'udp.port==%d,mgcp')
    suite(_param(params, defaults, 'mp_msc_statsd_port'), 'StatsD')
    # SGs: the suite as the MME connects to the VLR's SCTP port 29118.
    r.msc_ports.setdefault(29118, 'MME')
    r.sctp = True
    return r


# The settings were module parameters of MSC_Tests until they got a module of their own,
# MSC_Settings; a configuration written before still names them MSC_Tests.mp_x, which the
# executor no longer knows.
_OLD_SETTING = re.compile(r'(?<![\w.])MSC_Tests\.(mp_\w+)')


def settings_renamed(cfg, out_dir):
    """(the configuration to run, [old setting names]): where cfg or a file it includes names
    a setting by its old module, a copy of each of those files in out_dir with the new name,
    their [INCLUDE] entries pointing at the copies or at the files they name; else cfg."""
    renamed, copies = [], {}

    def uses_old(path, seen=()):
        text = preflight.read_config(path)
        found = _OLD_SETTING.findall(text)
        for name in found:
            if name not in renamed:
                renamed.append(name)
        here = os.path.dirname(path)
        inner = False
        for head, body in re.findall(r'^\s*\[(\w+)\](.*?)(?=^\s*\[\w+\]|\Z)', text, flags=re.M | re.S):
            if head in ('INCLUDE', 'ORDERED_INCLUDE'):
                for name in re.findall(r'"([^"]+)"', body):
                    target = os.path.normpath(os.path.join(here, name))
                    if target not in seen and os.path.isfile(target) and uses_old(target, seen + (path,)):
                        inner = True
        return bool(found) or inner

    def copy(path):
        if path in copies:
            return copies[path]
        here = os.path.dirname(path)
        out = os.path.join(out_dir, '%d-%s' % (len(copies), os.path.basename(path)))
        copies[path] = out
        text = open(path, encoding='utf-8', errors='replace').read()

        def include(m):
            target = os.path.normpath(os.path.join(here, m.group(1)))
            if os.path.isfile(target) and uses_old(target):
                target = copy(target)
            return '"%s"' % target

        def section(m):
            if m.group(1) not in ('INCLUDE', 'ORDERED_INCLUDE'):
                return m.group(0)
            return m.group(0)[:m.end(1) + 1 - m.start(0)] + \
                re.sub(r'"([^"]+)"', include, m.group(0)[m.end(1) + 1 - m.start(0):])
        text = re.sub(r'^\s*\[(\w+)\](.*?)(?=^\s*\[\w+\]|\Z)', section, text, flags=re.M | re.S)
        with open(out, 'w') as f:
            f.write(_OLD_SETTING.sub(r'MSC_Settings.\1', text))
        return out

    try:
        if not uses_old(cfg):
            return cfg, []
    except (OSError, preflight.Unreadable):
        return cfg, []
    os.makedirs(out_dir, exist_ok=True)
    return copy(cfg), renamed
