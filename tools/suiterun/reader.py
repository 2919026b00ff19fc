"""The suite's own artefacts read as text: one reader for every tool and test script that
looks into them, so that each sees the same thing.

- TTCN-3 and ASN.1 sources (the deviation table, the free fields, the settings a configuration
  must name, the imports of the layering check, the subscribers of the test cases): their
  comments and string literals (strip_comments, closing, const_body), a constant's value
  (const_value), a module's parameters with their defaults and comments (module_parameters),
  the suite's sources layer by layer (LAYERS, sources);
- a test module's control part: the test cases it executes (control_executes);
- a configuration: its sections (cfg_section), the entries of its [EXECUTE] (cfg_execute) and
  its module parameters (cfg_settings);
- the executor's log lines: their time stamps (stamp) and the test cases' "Test case ...
  started." and "... finished. Verdict: v reason: r" (STARTED, FINISHED, finished);
- tshark's rows of a capture, one dict of the fields asked for per frame (tshark_rows).

What a tool reads of the sources at every start it may keep while they are unchanged (kept).

A comment is what the compiler takes for one, and nothing inside a string literal starts or
ends one.  A TTCN-3 charstring doubles a quote inside it (two quotes stand for one), and the
toolset's compiler also reads a backslash as escaping the character after it, as in C:
"\\"" is a quote inside the literal, "\\\\" a backslash.  ASN.1 comments run from "--" to
the next "--" or the end of the line, and "/* */" as in TTCN-3.

A comment leaves the line breaks it spanned (a single blank where it spanned none), so that
a line of the stripped text is the same line of the file and patterns anchored at a line's
start still hold."""
import datetime
import os
import pickle
import re
import subprocess
import sys

_QUOTE = '"'


def _string_end(text, i, asn=False):
    """The index just past the literal that starts with the quote at i (the end of the text
    where it does not end); an ASN.1 cstring knows no backslash escape."""
    n = len(text)
    j = i + 1
    while j < n:
        if text[j] == '\\' and not asn:
            j += 2
            continue
        if text[j] == _QUOTE:
            if text.startswith('""', j):
                j += 2
                continue
            return j + 1
        j += 1
    return n


def _blank(comment):
    breaks = comment.count('\n')
    return '\n' * breaks if breaks else ' '


# A comment or a string literal, whichever starts first: "/* */" (to the end of the text where
# it does not close), a line comment, a literal (to the end of the text where it does not end)
# with its doubled quotes and, in TTCN-3, its backslash escapes.  An ASN.1 line comment ends at
# the next "--" of its line; an ASN.1 cstring knows no backslash escape.  One regular
# expression each: the tools read every source of the suite at each start.
_TTCN = re.compile(r'/\*.*?(?:\*/|\Z)|//[^\n]*|"(?:[^"\\]|\\.?|"")*(?:"|\Z)', re.S)
_ASN = re.compile(r'/\*.*?(?:\*/|\Z)|--[^\n]*?(?:--|(?=\n)|\Z)|"(?:[^"]|"")*(?:"|\Z)', re.S)


def strip_comments(text, strings=True, asn=False):
    """The source without its comments; string literals kept as they are (strings) or left
    as empty literals ""; asn reads ASN.1's "--" comments instead of TTCN-3's "//"."""
    def blank(m):
        found = m.group(0)
        if found[0] == _QUOTE:
            return found if strings else '""'
        return _blank(found) if found[1] == '*' else ' '
    return (_ASN if asn else _TTCN).sub(blank, text)


def closing(text, i):
    """The index of the bracket that closes the one at i ('(', '{' or '['), brackets inside
    string literals not counted; -1 where it does not close."""
    opening = text[i]
    close = {'(': ')', '{': '}', '[': ']'}[opening]
    depth, j, n = 0, i, len(text)
    while j < n:
        c = text[j]
        if c == _QUOTE:
            j = _string_end(text, j)
            continue
        if c == opening:
            depth += 1
        elif c == close:
            depth -= 1
            if depth == 0:
                return j
        j += 1
    return -1


def const_body(text, name):
    """The braces of the value assigned to name ("name := { ... }") in a source without
    comments, braces inside string literals not counted; None where there is none or it
    does not end."""
    m = re.search(r'\b%s\s*:=\s*\{' % re.escape(name), text)
    if not m:
        return None
    j = closing(text, m.end() - 1)
    return None if j < 0 else text[m.end() - 1:j + 1]



class Comment(str):
    """A block comment between the items of a value list, its text without "/*" and "*/"."""


def _blanked(text):
    """The source with each comment's characters blank (its line breaks kept), so that an
    offset into it is the same place of the source."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith('/*', i) or text.startswith('//', i):
            j = text.find('*/', i + 2) + 2 if text.startswith('/*', i) else text.find('\n', i)
            j = n if j < 2 or j < 0 else j
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif text[i] == _QUOTE:
            j = _string_end(text, i)
            out.append(text[i:j])
            i = j
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def _skip_blank(text, i, comments=None):
    """The index of the next token at or after i, past blanks and comments; the block
    comments passed go to comments where it is a list."""
    n = len(text)
    while i < n:
        if text[i].isspace():
            i += 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            if comments is not None:
                comments.append(Comment(text[i + 2:j - 2].strip()))
            i = j
        else:
            break
    return i


_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', '\\': '\\', "'": "'", '?': '?'}


def _unescaped(body):
    """A charstring literal's characters: "" a quote, a backslash escape its character."""
    return re.sub(r'""|\\(.)', lambda m: '"' if m.group(0) == '""' else _ESCAPES.get(m.group(1), m.group(0)),
                  body)


_WORD = re.compile(r'[\w.\-]+')


def _expression(text, i, consts):
    """The value that starts at i: a list for "{ ... }" (its items, and the block comments
    between them as Comment), a string for literals and charstring constants joined by "&"
    (a constant alone stands for its value too), any other word as it stands; and the index
    just past it."""
    i = _skip_blank(text, i)
    if text.startswith('{', i):
        items, i = [], i + 1
        while True:
            i = _skip_blank(text, i, items)
            if text.startswith('}', i):
                return items, i + 1
            if text.startswith(',', i):
                i += 1
                continue
            if i >= len(text):
                raise ValueError('a value list that does not end')
            v, i = _expression(text, i, consts)
            items.append(v)
    parts = []
    while True:
        i = _skip_blank(text, i)
        if text.startswith(_QUOTE, i):
            j = _string_end(text, i)
            parts.append(_unescaped(text[i + 1:j - 1]))
            i = j
        else:
            m = _WORD.match(text, i)
            if not m:
                raise ValueError('no value at %r' % text[i:i + 40])
            parts.append(consts.get(m.group(0), m.group(0)))
            i = m.end()
        k = _skip_blank(text, i)
        if not text.startswith('&', k):
            return (parts[0] if len(parts) == 1 else ''.join(parts)), i
        i = k + 1


def charstring_consts(text):
    """{name: value} of the source's "const charstring c_x := ...;" whose value is literals
    (and constants before them) joined by "&"."""
    out, blank = {}, _blanked(text)
    for m in re.finditer(r'\bconst\s+charstring\s+(\w+)\s*:=', blank):
        try:
            v, j = _expression(text, m.end(), out)
        except ValueError:
            continue
        if isinstance(v, str) and text[_skip_blank(text, j):].startswith(';'):
            out[m.group(1)] = v
    return out


def const_value(text, name):
    """The value assigned to name ("name := { ... }") in a source with its comments, read as
    _expression does: nested lists of strings and words, with the block comments between
    list items as Comment; the source's charstring constants stand for their values.  None
    where nothing is assigned to name."""
    m = re.search(r'\b%s\s*:=' % re.escape(name), _blanked(text))
    if not m:
        return None
    return _expression(text, m.end(), charstring_consts(text))[0]



# --- a test module's control part -----------------------------------------------------

def control_executes(text, module):
    """The test cases the control part of a module's source executes, in order, each as
    <module>.<test case> (a test case of another module keeps its module); None where the
    module has no control part."""
    text = strip_comments(text, strings=False)
    m = re.search(r'\bcontrol\s*\{', text)
    if not m:
        return None
    j = closing(text, m.end() - 1)
    body = text[m.end():j if j >= 0 else len(text)]
    found = re.findall(r'\bexecute\s*\(\s*(?:([A-Za-z0-9_]+)\s*\.\s*)?([A-Za-z][A-Za-z0-9_]*)\s*\(', body)
    return ['%s.%s' % (mod or module, tc) for mod, tc in found]


# --- a configuration --------------------------------------------------------------------

def comment_words(comment):
    """The words of a "/* */" comment or of a run of "//" lines, their stars, slashes and
    line breaks gone."""
    body = comment.strip()
    if body.startswith('/*'):
        lines = body[2:-2].split('\n')
        lines = [re.sub(r'^\s*\*?\s?', '', line).rstrip() for line in lines]
    else:
        lines = [re.sub(r'^\s*//\s?', '', line).rstrip() for line in body.split('\n')]
    return ' '.join(line for line in lines if line).strip()


def _comment_end(text, i):
    """The index just past the comment at i: a "/* */" one, or a run of "//" lines that only
    blanks part."""
    n = len(text)
    if text.startswith('/*', i):
        j = text.find('*/', i + 2)
        return n if j < 0 else j + 2
    while True:
        j = text.find('\n', i)
        if j < 0:
            return n
        k = j
        while k < n and text[k].isspace():
            k += 1
        if not text.startswith('//', k):
            return j
        i = k


def _code(text, i):
    """Each (index, character) of the source from i on that is code: comments and string
    literals passed over."""
    n = len(text)
    while i < n:
        if text.startswith('/*', i) or text.startswith('//', i):
            i = _comment_end(text, i)
        elif text[i] == _QUOTE:
            i = _string_end(text, i)
        else:
            yield i, text[i]
            i += 1


def statement_end(text, i):
    """The index of the ';' that ends the statement starting at i, outside strings, comments
    and brackets (the end of the text where none does)."""
    depth = 0
    for j, c in _code(text, i):
        if c in '{(':
            depth += 1
        elif c in '})':
            depth -= 1
        elif c == ';' and depth == 0:
            return j
    return len(text)


def block_end(text, i):
    """The index just past the '}' that closes the '{' at i, comments and strings passed."""
    depth = 0
    for j, c in _code(text, i):
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                return j + 1
    return len(text)


# A template module parameter's type is "template T".
_PARAMETER = re.compile(r'^\s*((?:template\s+)?[\w.]+)\s+(\w+)\s*(?::=\s*(.*))?$', re.S)


def parameters_of(block, comment=''):
    """The (name, type, default, comment) of each declaration of a modulepar block's body,
    each with the comment right above it ('' where there is none; comment for the first)."""
    out, i, n = [], 0, len(block)
    while i < n:
        if block[i].isspace():
            i += 1
        elif block.startswith('/*', i) or block.startswith('//', i):
            j = _comment_end(block, i)
            comment = comment_words(block[i:j])
            i = j
        else:
            j = statement_end(block, i)
            m = _PARAMETER.match(block[i:j])
            if not m:
                raise ValueError('not a module parameter: %r' % block[i:j][:60])
            default = strip_comments(m.group(3) or '').strip()
            default = re.sub(r'\n\s*\n', '\n', default)
            out.append((m.group(2), m.group(1), default, comment))
            comment = ''
            i = j + 1
    return out


# The suite's layers, bottom to top: the top folders of the tree that hold its modules.
LAYERS = ('util', 'ports', 'sigtran', 'protocols', 'emulation', 'handler', 'msc')


def sources(root, asn=False):
    """(layer index, path below root) of each TTCN-3 source of the suite (a <name>.ttcn.in the
    build writes a module from too; the ASN.1 ones as well with asn), layer by layer and in
    each in the order of its folders and names."""
    for index, layer in enumerate(LAYERS):
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs[:] = sorted(d for d in dirs if d != 'node_modules')
            for name in sorted(files):
                if name.endswith(('.ttcn', '.ttcn.in')) or (asn and name.endswith('.asn')):
                    yield index, os.path.relpath(os.path.join(folder, name), root)


_MODULEPAR = re.compile(r'\bmodulepar\b')
_TOKEN = re.compile(r'\w+|.', re.S)


def module_parameters(text):
    """A TTCN-3 module's name and its module parameters in order: ('intro', words) for the
    comment above a modulepar block, ('parameter', (name, type, default, comment)) for each
    declaration, its comment the one right above it.  A modulepar the reading missed (one
    the form of which it does not know) is refused, naming the module."""
    found = re.search(r'^\s*module\s+(\w+)', strip_comments(text), re.M)
    module = found.group(1) if found else '?'
    items, pending, blocks, i, n = [], '', 0, 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
        elif text.startswith('/*', i) or text.startswith('//', i):
            j = _comment_end(text, i)
            pending = comment_words(text[i:j])
            i = j
        elif c == _QUOTE:
            i, pending = _string_end(text, i), ''
        elif _MODULEPAR.match(text, i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            blocks += 1
            k = _skip_blank(text, i + len('modulepar'))
            if k < n and text[k] == '{':
                j = block_end(text, k)
                if pending:
                    items.append(('intro', pending))
                items += [('parameter', p) for p in parameters_of(text[k + 1:j - 1])]
            else:
                j = statement_end(text, k) + 1
                items += [('parameter', p) for p in parameters_of(text[k:j], pending)]
            i, pending = j, ''
        else:
            i, pending = _TOKEN.match(text, i).end(), ''
    if blocks != len(_MODULEPAR.findall(strip_comments(text, strings=False))):
        raise ValueError('%s: a modulepar not understood' % module)
    return module, items


_SECTION = r'^\s*\[%s\]\s*$(.*?)(?=^\s*\[\w+\]|\Z)'


def cfg_section(text, name):
    """The bodies of the configuration's sections of that name, one after the other."""
    return '\n'.join(re.findall(_SECTION % name, text, flags=re.M | re.S))


def cfg_without(text, name):
    """The configuration without its sections of that name."""
    return re.sub(_SECTION % name, '', text, flags=re.M | re.S)


def cfg_execute(text):
    """The entries of the configuration's [EXECUTE] sections, in order ("Module.TC",
    "Module.control", "Module"), its comments ("#", "//") left out."""
    body = re.sub(r'(//|#).*', '', cfg_section(text, 'EXECUTE'))
    return [item for item in re.split(r'[\s;]+', body) if item]


def cfg_settings(text, section='MODULE_PARAMETERS'):
    """{name: value} of "X.name := value" in the section (the last one standing); a value
    runs to the next setting, so that a structured one may span lines."""
    body = cfg_section(text, section)
    starts = list(re.finditer(r'^\s*([\w*]+(?:\.[\w*]+)+)\s*:=\s*', body, flags=re.M))
    out = {}
    for k, m in enumerate(starts):
        end = starts[k + 1].start() if k + 1 < len(starts) else len(body)
        out[m.group(1)] = body[m.end():end].strip().rstrip(';').strip()
    return out


def read_from(path, offset):
    """What a file that is being written holds from offset on (bytes), None where it cannot be
    read: the followers of a part's logs read each file on from where they stopped."""
    try:
        with open(path, 'rb') as f:
            f.seek(offset)
            return f.read()
    except OSError:
        return None


# --- the executor's log lines -----------------------------------------------------------

STARTED = re.compile(r'Test case ([A-Za-z0-9_]+) started\.')
FINISHED = re.compile(r'Test case ([A-Za-z0-9_]+) finished\. Verdict: ([a-z]+)(?: reason: (.*?))?\s*$')
MONTHS = {m: i for i, m in enumerate(('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug',
                                      'Sep', 'Oct', 'Nov', 'Dec'), 1)}
STAMP = re.compile(r'^(?:(\d{4})/(\w{3})/(\d{1,2}) )?(\d{1,2}):(\d{2}):(\d{2})\.(\d+)\s')


def dynamic_error(line):
    """Whether the log line is the runtime's dynamic test case error, not a line of the suite's
    own that quotes one (an emulation that caught the error and dropped what it could not send
    logs its text in quotes)."""
    i = line.find('Dynamic test case error')
    return i >= 0 and not line[:i].endswith('"')


def stamp(line, day=None):
    """The time of a log line (seconds since the epoch, local time); a stamp without a
    date counts on day (a date), today by default; None for a line without one."""
    m = STAMP.match(line)
    if not m:
        return None
    y, mon, d, hh, mm, ss, frac = m.groups()
    if y:
        date = datetime.date(int(y), MONTHS.get(mon, 1), int(d))
    else:
        date = day or datetime.date.today()
    t = datetime.datetime(date.year, date.month, date.day, int(hh), int(mm), int(ss),
                          int(frac[:6].ljust(6, '0')))
    return t.timestamp()


DAY = 86400.0


class Clock:
    """The times of one log file's lines, read in the file's order.  A stamp without a date is
    taken on the day that puts it nearest the line before: the executor of a CTest run logs the
    time of day alone, and a run that goes on past midnight goes back by nearly a day there,
    which is the next day.  near: a time the file's first stamp lies within half a day of (the
    first stamp of another file of the same run); none: the first stamp counts on today."""

    def __init__(self, near=None):
        self.last = near
        self.first = None

    def stamp(self, line):
        """The line's time (as stamp), None for a line without one."""
        m = STAMP.match(line)
        if not m:
            return None
        t = stamp(line)
        if not m.group(1) and self.last is not None:
            t += round((self.last - t) / DAY) * DAY
        self.last = t
        if self.first is None:
            self.first = t
        return t


def finished(line):
    """(test case, verdict, reason as the line quotes it or None) of a line that tells a
    test case's end, None for another."""
    m = FINISHED.search(line)
    return (m.group(1), m.group(2), m.group(3)) if m else None


# --- tshark's rows ----------------------------------------------------------------------

def tshark_rows(pcap, fields, args=(), occurrence='f', aggregator=None, check=False):
    """One dict of the fields asked for per frame tshark shows of the capture (args: its
    other options, a display filter, Decode As, preferences), each field '' where the
    frame has none; occurrence 'f' the first of several, 'a' all of them joined by
    aggregator (tshark's "," by default).  check: a failed tshark raises."""
    p = subprocess.run(tshark_command(pcap, fields, args, occurrence, aggregator), capture_output=True,
                       text=True, errors='replace', check=check)
    return tshark_parse(p.stdout, fields)


def tshark_command(pcap, fields, args=(), occurrence='f', aggregator=None):
    """The tshark command of tshark_rows (pcap '-': the capture on its standard input)."""
    return (['tshark', '-n', '-r', pcap] + list(args) +
            ['-T', 'fields', '-E', 'separator=\t', '-E', 'occurrence=%s' % occurrence] +
            (['-E', 'aggregator=%s' % aggregator] if aggregator else []) +
            [a for f in fields for a in ('-e', f)])


def tshark_parse(text, fields):
    """tshark_rows' rows of that command's output."""
    rows = []
    for line in text.splitlines():
        cols = line.split('\t')
        cols += [''] * (len(fields) - len(cols))
        rows.append(dict(zip(fields, cols)))
    return rows


def kept(name, paths, compute):
    """compute(), kept beside the compiled modules (PYTHONPYCACHEPREFIX, which run.sh and test.sh
    point into the build) for as long as none of the files of paths changed: reading the
    sources anew costs each of run.sh's steps that needs them a tenth of a second or more.
    Without a cache prefix, computed each time."""
    try:
        key = [(p, os.stat(p).st_mtime_ns, os.stat(p).st_size) for p in paths]
    except OSError:
        return compute()
    path = os.path.join(sys.pycache_prefix, 'suite-%s.pickle' % name) if sys.pycache_prefix else None
    if path:
        try:
            with open(path, 'rb') as f:
                was, value = pickle.load(f)
            if was == key:
                return value
        except Exception:
            pass
    value = compute()
    if path:
        try:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            new = '%s.%d' % (path, os.getpid())
            with open(new, 'wb') as f:
                pickle.dump((key, value), f)
            os.replace(new, path)
        except Exception:
            pass  # (a value that cannot be kept is only computed again next time)
    return value
