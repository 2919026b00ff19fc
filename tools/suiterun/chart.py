"""The message sequence chart of a test case's capture: the MSC as one lane, each peer
that the suite plays as its own lane named after the configuration (BSC 0, RNC, MME, HLR,
MGW, SMSC, ...), one arrow per message as tshark names it."""
import html
import subprocess

FIELDS = ['frame.number', 'frame.time_epoch', 'ip.src', 'ipv6.src', 'tcp.srcport', 'tcp.dstport',
          'udp.srcport', 'udp.dstport', 'sctp.srcport', 'sctp.dstport', '_ws.col.Protocol',
          '_ws.col.Info', 'sccp.calling.pc', 'm3ua.protocol_data_opc', 'telnet.data']
# The VTY's command lines come in runs of many frames: each run is one arrow.
FOLDED = ('VTY', 'STP VTY')
# Frames that carry a message: TCP with payload, UDP, SCTP DATA chunks.
DISPLAY = '(tcp.len > 0 or udp or sctp.chunk_type == 0) and not icmp and not icmpv6'
ORDER = ('MSC', 'BSC', 'RNC', 'STP', 'MME', 'HLR', 'MGW', 'SMSC', 'CTRL', 'VTY', 'STP VTY',
         'StatsD')


def tshark_rows(pcap, decode_as):
    cmd = (['tshark', '-n', '-r', pcap] + list(decode_as) +
           ['-Y', DISPLAY, '-T', 'fields', '-E', 'separator=\t', '-E', 'occurrence=f'] +
           [a for f in FIELDS for a in ('-e', f)])
    p = subprocess.run(cmd, capture_output=True, text=True, errors='replace')
    rows = []
    for line in p.stdout.splitlines():
        cols = line.split('\t')
        cols += [''] * (len(FIELDS) - len(cols))
        rows.append(dict(zip(FIELDS, cols)))
    return rows


def _port(row, side):
    for proto in ('tcp', 'udp', 'sctp'):
        v = row.get('%s.%sport' % (proto, side))
        if v:
            try:
                return proto, int(v)
            except ValueError:
                pass
    return None, None


def messages(pcap, roles):
    """[(frame number, time, from lane, to lane, label)] of the capture, and the lanes in
    chart order."""
    rows = tshark_rows(pcap, roles.decode_as)
    # First pass: which endpoint of the suite is which RAN, where RANs share the MSC's port.
    endpoint_pc = {}
    order = []
    for row in rows:
        proto, sport = _port(row, 'src')
        _, dport = _port(row, 'dst')
        if dport in roles.msc_ports and isinstance(roles.msc_ports[dport], list):
            ep = (row['ip.src'] or row['ipv6.src'], sport, dport)
            if ep not in order:
                order.append(ep)
            for f in ('sccp.calling.pc', 'm3ua.protocol_data_opc'):
                try:
                    pc = int(row.get(f) or '')
                except ValueError:
                    continue
                if pc in roles.ran_pcs:
                    endpoint_pc.setdefault(ep, roles.ran_pcs[pc])
    endpoint_lane = {}
    for ep in order:
        lanes = roles.msc_ports[ep[2]]
        if ep in endpoint_pc and endpoint_pc[ep] in lanes:
            endpoint_lane[ep] = endpoint_pc[ep]
    for ep in order:
        if ep not in endpoint_lane:
            used = set(endpoint_lane.values())
            free = [l for l in roles.msc_ports[ep[2]] if l not in used]
            endpoint_lane[ep] = free[0] if free else roles.msc_ports[ep[2]][-1]

    out = []
    for row in rows:
        proto, sport = _port(row, 'src')
        _, dport = _port(row, 'dst')
        src_ip = row['ip.src'] or row['ipv6.src']
        if sport in roles.suite_ports:
            a, b = roles.suite_ports[sport], 'MSC'
        elif dport in roles.suite_ports:
            a, b = 'MSC', roles.suite_ports[dport]
        elif dport in roles.msc_ports:
            lane = roles.msc_ports[dport]
            if lane == 'STP':
                continue  # the STP's own leg to the MSC: the same message once more
            a, b = (endpoint_lane.get((src_ip, sport, dport), lane[0]) if isinstance(lane, list)
                    else lane), 'MSC'
        elif sport in roles.msc_ports:
            lane = roles.msc_ports[sport]
            if lane == 'STP':
                continue
            if isinstance(lane, list):
                lane = next((l for (ip, p, d), l in endpoint_lane.items()
                             if p == dport and d == sport), lane[0])
            a, b = 'MSC', lane
        else:
            continue
        try:
            t = float(row['frame.time_epoch'])
        except ValueError:
            continue
        label = (row['_ws.col.Info'] or row['_ws.col.Protocol']).strip()
        num = int(row['frame.number'] or 0)
        if a in FOLDED or b in FOLDED:
            vty = a if a in FOLDED else b
            command = (row.get('telnet.data') or '').replace('\\n', '').replace('\\r', '').strip()
            last = out[-1] if out else None
            if last and last[2] == vty and last[5] == 'VTY':
                commands, frames = last[6], last[7] + 1
                if a == vty and command:
                    commands = commands + [command]
                out[-1] = last[:6] + (commands, frames)
            else:
                out.append((num, t, vty, 'MSC', '', 'VTY', [command] if a == vty and command else [], 1))
            continue
        out.append((num, t, a, b, label, row['_ws.col.Protocol']))
    # A run of VTY frames: its commands as the label.
    for i, m in enumerate(out):
        if len(m) == 8:
            cmds = m[6]
            label = 'VTY: %s (%d frame%s)' % ('; '.join(cmds) if cmds else 'output', m[7],
                                              '' if m[7] == 1 else 's')
            out[i] = (m[0], m[1], m[2], m[3], label, 'VTY')
    present = {m[2] for m in out} | {m[3] for m in out}

    def rank(lane):
        head = lane.split(' ')[0] if lane != 'STP VTY' else lane
        return (ORDER.index(head) if head in ORDER else len(ORDER), lane)
    lanes = ['MSC'] + sorted((l for l in present if l != 'MSC'), key=rank)
    return out, lanes


def svg(msgs, lanes, t0, step=None, step_text=''):
    """The chart as an SVG element: a column per lane, a row per message, the time since
    t0 at the left, a marked line where the verdict was set (step, a time)."""
    lane_w, left, top, row_h = 180, 86, 46, 24
    x = {l: left + lane_w // 2 + i * lane_w for i, l in enumerate(lanes)}
    rows = list(msgs)
    marks = []
    if step is not None:
        k = sum(1 for m in rows if m[1] <= step)
        marks.append(k)
    height = top + (len(rows) + len(marks)) * row_h + 20
    width = left + lane_w * len(lanes) + 10
    e = html.escape
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" class="msc" width="%d" height="%d" '
             'viewBox="0 0 %d %d" font-family="sans-serif" font-size="12">' % (width, height, width, height)]
    parts.append('<defs><marker id="ah" markerWidth="8" markerHeight="8" refX="8" refY="4" '
                 'orient="auto"><path d="M0,0 L8,4 L0,8 z" fill="#333"/></marker></defs>')
    for l in lanes:
        parts.append('<g class="lane" data-lane="%s"><rect x="%d" y="6" width="%d" height="26" rx="4" '
                     'fill="%s" stroke="#555"/><text x="%d" y="24" text-anchor="middle" '
                     'font-weight="bold">%s</text><line x1="%d" y1="32" x2="%d" y2="%d" '
                     'stroke="#999" stroke-dasharray="4 3"/></g>'
                     % (e(l), x[l] - lane_w // 2 + 10, lane_w - 20,
                        '#dde6f5' if l == 'MSC' else '#eeeeee', x[l], e(l), x[l], x[l], height - 10))
    y = top
    k = 0
    for i, row in enumerate(rows + [None]):
        if k < len(marks) and marks[k] == i:
            parts.append('<g class="verdict-step"><line x1="4" y1="%d" x2="%d" y2="%d" stroke="#c0392b" '
                         'stroke-width="2" stroke-dasharray="6 3"/><text x="%d" y="%d" fill="#c0392b" '
                         'font-weight="bold">%s</text></g>'
                         % (y + 8, width - 4, y + 8, left + 4, y + 21, e(step_text)))
            y += row_h
            k += 1
        if row is None:
            break
        num, t, a, b, label, proto = row
        x1, x2 = x[a], x[b]
        # The label starts beside the arrow's left end and may run on over the lanes to
        # its right (on a white halo): the message's name matters more than the lines.
        room = max(90, int((abs(x2 - x1) - 12) / 6.4))
        short = label if len(label) <= room else label[:room - 1] + '\u2026'
        parts.append('<g class="arrow" data-from="%s" data-to="%s" data-frame="%d" data-label="%s">'
                     '<title>frame %d, %s: %s</title>'
                     '<text x="4" y="%d" fill="#666">%+.3f s</text>'
                     '<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="#333" marker-end="url(#ah)"/>'
                     '<text x="%d" y="%d" paint-order="stroke" stroke="#fff" '
                     'stroke-width="3">%s</text></g>'
                     % (e(a), e(b), num, e(label), num, e(proto), e(label), y + 16, t - t0,
                        x1, y + 16, x2 + (-2 if x2 > x1 else 2), y + 16, min(x1, x2) + 8, y + 11,
                        e(short)))
        y += row_h
    parts.append('</svg>')
    return '\n'.join(parts)
