"""The field coverage as the report shows it: the index's section and the page of every
field (fields.html)."""
import html
import os
import re

from .field_lines import INTERFACES

# --- the report ------------------------------------------------------------------------

STYLE = """
table.fields td.num { text-align: right; }
table.fields td.unjudged, li.field.unjudged .state { color: #d93025; font-weight: bold; }
details.fields-iface { margin: .4em 0; }
details.fields-iface > summary { cursor: pointer; font-weight: bold; }
ul.fields { margin: .2em 0 .6em 1em; padding: 0; list-style: none; font-family: monospace; font-size: .85em; }
ul.fields li { margin: .1em 0; }
ul.fields .sample { color: #5f6368; }
table.field-list td { font-family: monospace; font-size: .85em; }
table.field-list tr.judged td.state { color: #1e8e3e; }
table.field-list tr.free td.state { color: #5f6368; }
table.field-list tr.unjudged td.state { color: #d93025; font-weight: bold; }
"""

PAGE = 'fields.html'


def _types_by_iface(cov):
    out = {}
    for (iface, name), t in sorted(cov.types.items()):
        out.setdefault(iface, []).append(t)
    return [(i, out[i]) for i in INTERFACES if i in out]


def _anchor(t):
    return 'f-%s-%s' % (t.iface, re.sub(r'[^A-Za-z0-9_]', '_', t.name))


def _message_section(cov):
    """The index's counts of the fields of each message, by interface."""
    e = html.escape
    if not cov.msg_totals:
        return ('<p class="fields-messages-none">No message of the MSC carried its identity '
                '(logs of an older suite): the message types below only.</p>')
    n = cov.message_totals()
    every, some, none = cov.case_counts()
    rows = []
    for iface in INTERFACES:
        v = cov.msg_totals.get(iface)
        if v:
            rows.append('<tr data-msg-interface="%s" data-messages="%d" data-fields="%d" data-judged="%d" '
                        'data-free="%d" data-unjudged="%d"><td>%s</td>%s</tr>'
                        % ((e(iface),) + tuple(v) + (e(iface), ''.join('<td class="num">%d</td>' % x for x in v))))
    return """<p class="fields-messages">%d of %d fields of %d messages judged in their message (%d of them
free); %d unjudged.  A field of a message type in a test case is judged in every message %d times, in some
%d, in none %d: <a href="%s">each field</a> with its test cases.</p>
<table class="fields fields-messages"><thead><tr><th>interface</th><th>messages</th><th>fields</th>
<th>judged</th><th>free</th><th>unjudged</th></tr></thead><tbody>
%s
</tbody></table>""" % (n[2] + n[3], n[1], n[0], n[3], n[4], every, some, none, PAGE, '\n'.join(rows))


def _cases_text(cases):
    """A field's test cases, from the per-message counts {test case: [n, judged, free,
    unjudged, sample]}: those where every message had it judged counted, those
    where some or none did named with a value seen."""
    every, some, none = [], [], []
    for tc, row in sorted(cases.items()):
        n, judged, free = row[0], row[1], row[2]
        if judged + free == n:
            every.append(tc)
        elif judged:
            some.append('%s (%d of %d, = %s)' % (tc, judged, n, row[4]))
        else:
            none.append('%s (= %s)' % (tc, row[4]))
    out = []
    if every:
        out.append('every message in %d' % len(every))
    for what, names in (('some in', some), ('none in', none)):
        if names:
            more = len(names) - 4
            out.append('%s %d: %s%s' % (what, len(names), '; '.join(names[:4]),
                                       '; and %d more' % more if more > 0 else ''))
    return '. '.join(out)


def index_section(cov):
    """The index's section: per interface the counts of its messages' fields, and per message
    type the fields some message left unjudged (opened by a click), with a link to the page
    of every field."""
    e = html.escape
    if not cov.types:
        return ('<h2 id="fields">Fields of the MSC\'s messages</h2>\n<p class="fields-none">No message of '
                'the MSC in the merged logs.</p>')
    blocks = []
    for iface, types in _types_by_iface(cov):
        items, unjudged = [], 0
        for t in types:
            open_fields = [f for f in t.fields.values() if f.state == 'unjudged']
            if not open_fields:
                continue
            unjudged += len(open_fields)
            paths = ''.join('<li class="field unjudged" data-path="%s">%s <span class="sample">= %s</span></li>'
                            % (e(f.path), e(t.relative(f.path)), e(f.sample)) for f in open_fields)
            items.append('<li class="message-type" data-type="%s" data-unjudged="%d"><a href="%s#%s">%s</a> '
                         '(%d unjudged of %d, %d message%s)<ul class="fields">%s</ul></li>'
                         % (e(t.name), len(open_fields), PAGE, _anchor(t), e(t.name), len(open_fields),
                            len(t.fields), t.count, '' if t.count == 1 else 's', paths))
        if items:
            blocks.append('<details class="fields-iface" data-interface="%s"><summary>%s: %d unjudged fields in '
                          '%d message types</summary><ul>%s</ul></details>'
                          % (e(iface), e(iface), unjudged, len(items), ''.join(items)))
    return """<h2 id="fields">Fields of the MSC's messages</h2>
%s
<p class="fields-summary">A field of a message is judged by a check that looked at it in that message (a
template's constrained field, a comparison's path), or free where its value is not determined by the
procedure (its row in the FreeFields table of its message type, handler/&lt;interface&gt;_Checks.ttcn).
The message types whose fields some message left unjudged, <a href="%s">every field</a> with its checks or
reason:</p>
%s""" % (_message_section(cov), PAGE, '\n'.join(blocks))


def write_page(out_dir, cov, title, style=''):
    """fields.html: every field of every message type, its state over the run's messages,
    with the checks that judged it or the reason it is free."""
    e = html.escape
    body = []
    for iface, types in _types_by_iface(cov):
        body.append('<h2>%s</h2>' % e(iface))
        for t in types:
            rows = []
            cases = cov.by_case.get((t.iface, t.name), {})
            for f in t.fields.values():
                s = f.state
                by = ', '.join(f.checks) if f.checks else (f.free or '')
                per = '' if s == 'free' else _cases_text(cases.get(f.path, {}))
                rows.append('<tr class="%s"><td>%s</td><td class="state">%s</td><td>%s</td><td>%s</td>'
                            '<td class="cases">%s</td></tr>'
                            % (s, e(t.relative(f.path)), s, e(by), e(f.sample), e(per)))
            body.append('<h3 id="%s">%s</h3><p>%d message%s; from the message type\'s own record%s.</p>'
                        '<table class="field-list"><thead><tr><th>field</th><th>state</th><th>judged by, or why '
                        'free</th><th>a value seen</th><th>in the messages of each test case</th></tr></thead><tbody>%s</tbody></table>'
                        % (_anchor(t), e(t.name), t.count, '' if t.count == 1 else 's',
                           (' (%s), "/" from the root' % e(t.prefix)) if t.prefix else '', ''.join(rows)))
    path = os.path.join(out_dir, PAGE)
    with open(path, 'w', encoding='utf-8') as f:
        f.write("""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%s</title><style>%s%s</style></head>
<body>
<h1>%s</h1>
<div class="sub"><a href="index.html">all test cases</a> &middot; %s</div>
%s
</body></html>
""" % (e(title), style, STYLE, e(title), e(cov.summary_line()), '\n'.join(body)))
    return path
