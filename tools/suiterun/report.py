"""<logs>/index.html: one row per test case in the order it ran, with its verdict, its
duration, the first line of its fail reason, the deviations it met (the accepted ones in a
colour of their own) and links to its merged log and capture; at the top the counts, each
deviation of the run with the test cases that met it, and filters by verdict (CSS only).
Beside it one page per test case with its deviations and the message sequence chart of
its capture, each deviation marked on the message it came with."""
import html
import os
import time
import urllib.parse

from . import chart, deviations, fields, logs

COLOURS = {'pass': '#1e8e3e', 'fail': '#d93025', 'error': '#8e24aa', 'inconc': '#e37400',
           'none': '#5f6368', 'skipped': '#5f6368', 'stopped': '#5f6368'}
ORDER = ('pass', 'fail', 'inconc', 'error', 'none', 'skipped', 'stopped')

STYLE = """
body { font-family: sans-serif; margin: 1.5em; color: #202124; }
h1 { font-size: 1.4em; margin-bottom: .2em; }
.sub { color: #5f6368; margin-bottom: 1em; }
.counts { margin-bottom: .6em; }
.counts span { display: inline-block; margin-right: 1.2em; font-weight: bold; }
table { border-collapse: collapse; margin-top: .8em; }
th, td { border-bottom: 1px solid #ddd; padding: .3em .6em; text-align: left; vertical-align: top; }
th { background: #f1f3f4; }
td.num, td.dur { text-align: right; white-space: nowrap; }
td.verdict { font-weight: bold; color: #fff; text-align: center; }
td.reason { max-width: 44em; font-family: monospace; font-size: .9em; }
td.links, td.name { white-space: nowrap; }
.expected { font-size: .8em; color: #fff; font-weight: normal; display: block; }
.filters { margin-right: .4em; }
input[type=radio] + label { margin-right: 1em; cursor: pointer; }
table { margin-top: 1em; }
pre { background: #f8f9fa; padding: .6em; overflow-x: auto; font-size: .85em; }
.badge { color: #fff; padding: .1em .5em; border-radius: 3px; font-weight: bold; }
a { color: #1a73e8; }
.dev { display: inline-block; margin: 0 .3em .2em 0; padding: 0 .4em; border-radius: 3px;
       font-family: monospace; font-size: .85em; white-space: nowrap; }
.dev.failing { background: #fce8e6; color: %s; }
.dev.accepted { background: #e0f2f1; color: %s; }
table.deviations td.reason { max-width: 56em; }
tr.failing td.dname, ol.deviations li.failing .state { color: %s; font-weight: bold; }
tr.accepted td.dname, ol.deviations li.accepted .state { color: %s; font-weight: bold; }
ol.deviations li { margin-bottom: .3em; }
""" % ((chart.DEVIATION_COLOUR, chart.ACCEPTED_COLOUR) * 2)


def _colour(v):
    return COLOURS.get(v, '#5f6368')


def _first_line(text, width=160):
    text = (text or '').strip()
    line = text.splitlines()[0] if text else ''
    return line if len(line) <= width else line[:width - 1] + '\u2026'


def _href(path, base):
    return urllib.parse.quote(os.path.relpath(path, base))


def _filters(counts):
    """Radio buttons just before the table, its siblings, so that the CSS hides the rows of
    the other verdicts without a script."""
    present = [v for v in ORDER if counts.get(v)]
    out = ['<span class="filters">Show:</span>',
           '<input type="radio" name="f" id="f-all" checked><label for="f-all">all</label>']
    for v in present:
        out.append('<input type="radio" name="f" id="f-%s"><label for="f-%s">%s</label>' % (v, v, v))
    out.append('<input type="radio" name="f" id="f-notpass"><label for="f-notpass">not pass</label>')
    css = []
    for v in present:
        css.append('#f-%s:checked ~ table.testcases tbody tr:not(.v-%s) { display: none; }' % (v, v))
    css.append('#f-notpass:checked ~ table.testcases tbody tr.v-pass { display: none; }')
    return '\n'.join(out), '\n'.join(css)


def _moved_chip(c):
    """The counters outside the judged table that moved, as one chip naming them."""
    moved = c.get('stat_moved') or ()
    if not moved:
        return ''
    text = ', '.join('%s %s' % m for m in moved)
    return '<span class="moved" title="%s">%d counters moved outside the table</span>' % (html.escape(text), len(moved))


def _chips(devs):
    """A test case's deviations, each once by name and value, in the order first seen, with
    the times it was seen: the entries of its verdict (deviations.fold)."""
    e = html.escape
    out = []
    for d, n in deviations.fold(devs):
        out.append('<span class="dev %s" data-deviation="%s" data-value="%s" data-times="%d" title="%s%s">'
                   '%s %s%s</span>'
                   % ('accepted' if d.accepted else 'failing', e(d.name), e(d.value), n,
                      'accepted: ' if d.accepted else '', e(deviations.entry_text(d, n)), e(d.name),
                      e(d.value), ' x%d' % n if n > 1 else ''))
    return ''.join(out)


def _deviation_table(seen, pages, out_dir):
    """Each deviation of the run by name with its test cases, the accepted ones after
    the others; and the accepted entries that no test case met."""
    if seen is None or not (seen.failing or seen.accepted or seen.unmet):
        return ''
    e = html.escape
    rows = []
    for cls, groups in (('failing', seen.failing), ('accepted', seen.accepted)):
        for name, g in groups.items():
            tcs = ', '.join('<a href="%s">%s</a>' % (_href(pages[tc], out_dir), e(tc)) for tc in g['cases'])
            rows.append('<tr class="%s" data-deviation="%s" data-count="%d"><td class="dname">%s</td>'
                        '<td>%s</td><td>%s</td><td class="num">%d</td><td>%s</td><td class="reason">%s</td></tr>'
                        % (cls, e(name), len(g['cases']), e(name), 'accepted' if cls == 'accepted' else 'fails',
                           e(', '.join(g['values'])), len(g['cases']), tcs, e(g['reason'])))
    out = ['<h2>Deviations</h2>']
    if rows:
        out.append('<table class="deviations"><thead><tr><th>deviation</th><th>verdict</th><th>values</th>'
                   '<th colspan="2">test cases</th><th>first reason</th></tr></thead><tbody>\n%s\n'
                   '</tbody></table>' % '\n'.join(rows))
    if seen.unmet:
        out.append('<p class="unmet">Accepted, met by no test case: %s</p>'
                   % ', '.join('<span class="dev accepted" data-unmet="%s">%s</span>' % (e(u), e(u))
                               for u in seen.unmet))
    return '\n'.join(out)


def write_index(out_dir, cases, title, stopped=False, expect_name=None, summary_lines=(), seen=None,
                field_coverage=None):
    counts = {}
    for c in cases:
        counts[c['verdict']] = counts.get(c['verdict'], 0) + 1
    radios, css = _filters(counts)
    e = html.escape
    rows = []
    for i, c in enumerate(cases, 1):
        v = c['verdict']
        exp = ''
        if c.get('expected') is not None:
            if c['expected'] == v and v != 'pass':
                exp = '<span class="expected">expected %s</span>' % e(v)
            elif c['expected'] != v:
                exp = '<span class="expected">expected %s</span>' % e(c['expected'])
        links = []
        if c.get('log'):
            links.append('<a href="%s">log</a>' % _href(c['log'], out_dir))
        if c.get('pcap'):
            links.append('<a href="%s">capture</a>' % _href(c['pcap'], out_dir))
        dur = '%.1f s' % c['duration'] if c.get('duration') is not None else ''
        reason = '' if v == 'pass' else _first_line(c.get('reason'))
        rows.append('<tr class="v-%s%s" data-testcase="%s" data-verdict="%s"><td class="num">%d</td>'
                    '<td class="name"><a href="%s">%s</a></td>'
                    '<td class="verdict" style="background:%s">%s%s</td><td class="dur">%s</td>'
                    '<td class="reason">%s</td><td class="deviations">%s</td><td class="links">%s</td></tr>'
                    % (e(v), ' expected-fail' if c.get('expected') == v and v != 'pass' else '',
                       e(c['name']), e(v), i, _href(c['page'], out_dir), e(c['name']), _colour(v),
                       e(v), exp, dur, e(reason), _chips(c.get('deviations') or ()) + _moved_chip(c),
                       ' '.join(links)))
    foreseen = {}
    for c in cases:
        if c.get('expected') == c['verdict'] != 'pass':
            foreseen[c['verdict']] = foreseen.get(c['verdict'], 0) + 1
    count_html = ' '.join('<span class="count" data-verdict="%s" style="color:%s">%d %s%s</span>'
                          % (v, _colour(v), counts[v], v,
                             ' (%d expected)' % foreseen[v] if foreseen.get(v) else '')
                          for v in ORDER if counts.get(v))
    when = time.strftime('%Y-%m-%d %H:%M:%S')
    notes = ''.join('<div class="sub">%s</div>' % e(s) for s in summary_lines)
    page = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%s</title>
<style>%s
%s</style></head>
<body>
<h1>%s</h1>
<div class="sub">%d test cases, written %s%s%s</div>
<div class="counts">%s</div>
%s
%s
%s
<table class="testcases"><thead><tr><th>#</th><th>test case</th><th>verdict</th><th>duration</th><th>reason</th><th>deviations</th><th>files</th></tr></thead>
<tbody>
%s
</tbody></table>
%s
</body></html>
""" % (e(title), STYLE + fields.STYLE, css, e(title), len(cases), when,
       ' (the run was stopped: the part that ran)' if stopped else '',
       (', expected verdicts from %s' % e(expect_name)) if expect_name else '',
       count_html, notes, _deviation_table(seen, {c['name']: c['page'] for c in cases}, out_dir), radios,
       '\n'.join(rows), fields.index_section(field_coverage) if field_coverage is not None else '')
    if field_coverage is not None:
        fields.write_page(out_dir, field_coverage, 'Fields of the MSC\'s messages: ' + title, STYLE)
    path = os.path.join(out_dir, 'index.html')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(page)
    return path


def write_page(out_dir, c, roles, capture_note, rows=None):
    """The test case's page; rows: its capture's chart.tshark_rows, where read already."""
    e = html.escape
    v = c['verdict']
    head = ['<p><span class="badge" style="background:%s">%s</span> %s</p>'
            % (_colour(v), e(v), ('%.1f s' % c['duration']) if c.get('duration') is not None else '')]
    if c.get('expected') is not None and c['expected'] != 'pass' and c['expected'] == v:
        head.append('<p>expected %s</p>' % e(v))
    if c.get('reason'):
        head.append('<p>Reason:</p><pre>%s</pre>' % e(c['reason']))
    links = ['<a href="index.html">all test cases</a>']
    if c.get('log'):
        links.append('<a href="%s">merged log</a>' % _href(c['log'], out_dir))
    if c.get('pcap'):
        links.append('<a href="%s">capture</a>' % _href(c['pcap'], out_dir))
    body = []
    msgs = []
    devs = c.get('deviations') or []
    marks = [(d, None, 'no capture') for d in devs]
    if c.get('pcap') and roles is not None:
        msgs, lanes = chart.messages(c['pcap'], roles, rows)
        if msgs:
            msgs, marks = chart.mark_deviations(msgs, devs)
            t0 = c.get('start') or msgs[0].time
            step = c.get('step')
            step_text = ('verdict %s set here, %+.3f s' % (v, step - t0)) if step is not None else ''
            checks = c.get('statsd_checks') or ()
            arrows = chart.name_checks(chart.fold_statsd(msgs), checks)
            all_page = os.path.splitext(c['page'])[0] + '.all.html'
            body.append('<h2>Message sequence chart</h2>')
            body.append('<p>%d messages from %s; times since the test case started.  A click '
                        'opens the set-up and the teardown; <a class="all-messages" href="%s">all '
                        'messages</a> shows them with nothing folded.</p>'
                        % (len(msgs), e(os.path.basename(c['pcap'])), _href(all_page, out_dir)))
            body.append(chart.render(arrows, lanes, t0, c.get('setup_end'), step, step_text))
            _write(all_page, '%s: all messages' % c['name'],
                   ['<a href="%s">the folded chart</a>' % _href(c['page'], out_dir)] + links,
                   ['<p>%d messages from %s; times since the test case started.</p>'
                    % (len(msgs), e(os.path.basename(c['pcap']))),
                    chart.render(chart.name_checks(msgs, checks), lanes, t0, None, step, step_text,
                                 folded=False)])
        else:
            body.append('<p class="nocapture">The capture holds no message of the suite\'s peers.</p>')
    else:
        body.append('<p class="nocapture">No capture of this test case%s.</p>'
                    % ((': %s' % e(capture_note)) if capture_note else ''))
    if c.get('stat_moved'):
        body.insert(0, '<h2>Counters outside the table that moved</h2>\n<p>Not judged: the MSC\'s counters '
                    'that MSC_Settings.mp_stat_counters leaves out, as far as they moved while the handlers '
                    'ran.</p>\n<ul class="stat-moved">%s</ul>'
                    % ''.join('<li><code>%s</code> %s</li>' % (html.escape(n), html.escape(m))
                              for n, m in c['stat_moved']))
    if devs:
        body.insert(0, _deviation_list(marks, c.get('pcap') and msgs))
    if not msgs:
        lines = logs.verdict_lines(c['log']) if c.get('log') else []
        body.append('<h2>Verdict lines of the merged log</h2>')
        body.append('<pre class="verdict-lines">%s</pre>' % e('\n'.join(lines) or '(no merged log)'))
    _write(c['page'], c['name'], links, head + body)


def _deviation_list(marks, charted):
    """The test case's deviations in the order seen, each with a link to the message of
    the chart it came with."""
    e = html.escape
    items = []
    for d, arrow, how in marks:
        at = ''
        if arrow is not None:
            at = '<a class="at" href="#%s">with %s</a>' % (arrow.anchor(), e(arrow.label))
            if how != 'interface':
                at += ' (none on %s before it: the last message from the MSC)' % e(chart.interface(d.name)[0])
        elif charted:
            at = '<span class="at">no message marked: %s</span>' % e(how)
        items.append('<li class="deviation %s" data-deviation="%s" data-value="%s"%s><span class="state">%s</span> '
                     '<b>%s=%s</b> %s<br><code>%s</code></li>'
                     % ('accepted' if d.accepted else 'failing', e(d.name), e(d.value),
                        ' data-anchor="%s"' % e(arrow.anchor()) if arrow is not None else '',
                        'accepted' if d.accepted else 'deviation', e(d.name), e(d.value), at, e(d.reason)))
    note = ''
    if charted:
        note = ('<p>The chart marks each on the message it came with: the last message from the MSC '
                'before the check logged it, on an interface the deviation table gives it '
                '(handler/MSC_Deviations.ttcn; MNCC, which no capture holds, is marked on none).</p>')
    return '<h2>Deviations</h2>\n<ol class="deviations">%s</ol>\n%s' % (''.join(items), note)


def _write(path, title, links, body):
    e = html.escape
    page = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%s</title><style>%s%s</style></head>
<body>
<h1>%s</h1>
<div class="sub">%s</div>
%s
</body></html>
""" % (e(title), STYLE, chart.STYLE, e(title), ' &middot; '.join(links), '\n'.join(body))
    with open(path, 'w', encoding='utf-8') as f:
        f.write(page)
