"""The tables of the field coverage as the source writes them: the free fields of each
message type (every "const FreeFields" of handler/, the shared ones in handler/MSC_Fields.ttcn),
and the path patterns their rows use."""
import os
import pickle
import re
import sys

from . import config, notation, reader

TABLE = os.path.join(config.ROOT, 'handler', 'MSC_Fields.ttcn')


# --- the tables ------------------------------------------------------------------------

class Unreadable(Exception):
    pass


def _ttcn_value(text, consts):
    """A TTCN-3 constant's value of nested braces, charstrings ("a" & "b") and charstring
    constants, as nested lists of str."""
    toks = re.findall(r'"(?:[^"]|"")*"|[{},&]|[A-Za-z_]\w*|\S', text)
    pos = [0]

    def value():
        t = toks[pos[0]]
        if t == '{':
            pos[0] += 1
            items = []
            if toks[pos[0]] == '}':
                pos[0] += 1
                return items
            while True:
                items.append(value())
                t = toks[pos[0]]
                pos[0] += 1
                if t == '}':
                    return items
                if t != ',':
                    raise Unreadable('expected "," or "}", found %r' % t)
        s = ''
        while True:
            t = toks[pos[0]]
            pos[0] += 1
            if t.startswith('"'):
                s += t[1:-1].replace('""', '"')
            elif t in consts:
                s += consts[t]
            else:
                raise Unreadable('not a charstring: %r' % t)
            if pos[0] < len(toks) and toks[pos[0]] == '&':
                pos[0] += 1
                continue
            return s
    return value()


def _const_body(text, name):
    body = reader.const_body(text, name)
    if body is None:
        raise Unreadable('no table %s, or it does not end' % name)
    return body


class FreeRow:
    """A free field: its interface, message type, path and reason; where names its table and row."""

    def __init__(self, iface, msg, path, reason, where='a free row'):
        self.iface, self.msg, self.path, self.reason, self.where = iface, msg, path, reason, where

    def __repr__(self):
        return 'FreeRow(%s %s %s)' % (self.iface, self.msg, self.path)


class Tables:
    """The free fields: the shared rows of c_fields_free in handler/MSC_Fields.ttcn, and each
    message type's rows in the FreeFields table beside its
    judges (every "const FreeFields" of the modules of handler/).  A path other than the
    default reads that one file alone."""

    def __init__(self, path=TABLE):
        paths = [path]
        if path == TABLE:
            here = os.path.dirname(TABLE)
            paths += sorted(os.path.join(here, f) for f in os.listdir(here)
                            if f.endswith('.ttcn') and os.path.join(here, f) != TABLE)
        # What they read is kept beside the compiled modules (PYTHONPYCACHEPREFIX, in the
        # build) for as long as none of the files changed: reading them costs every report
        # a tenth of a second or more.
        key = [(p, os.stat(p).st_mtime_ns, os.stat(p).st_size) for p in paths]
        kept = os.path.join(sys.pycache_prefix, 'suite-free-fields.pickle') if sys.pycache_prefix else None
        try:
            with open(kept, 'rb') as f:
                was, free = pickle.load(f)
            if was == key:
                self.free = free
                return
        except Exception:
            pass
        self._read(paths)
        if kept:
            try:
                os.makedirs(os.path.dirname(kept), exist_ok=True)
                new = '%s.%d' % (kept, os.getpid())
                with open(new, 'wb') as f:
                    pickle.dump((key, self.free), f)
                os.replace(new, kept)
            except OSError:
                pass

    def _read(self, paths):
        texts = []
        for p in paths:
            with open(p, encoding='utf-8', errors='replace') as f:
                texts.append((os.path.basename(p), reader.strip_comments(f.read())))
        consts = {}
        for _, text in texts:
            consts.update({m.group(1): _ttcn_value(m.group(2), {})
                           for m in re.finditer(r'\bconst\s+charstring\s+(\w+)\s*:=\s*((?:"(?:[^"]|"")*"\s*&?\s*)+);',
                                                text)})
        self.free = []
        for _, text in texts:
            for name in re.findall(r'\bconst\s+FreeFields\s+(\w+)\s*:=', text):
                for k, row in enumerate(_ttcn_value(_const_body(text, name), consts)):
                    if len(row) != 4 or not all(isinstance(x, str) for x in row):
                        raise Unreadable('a row of %s is not { interface, message, path, reason }: %r'
                                         % (name, row))
                    self.free.append(FreeRow(*row, where='%s row %d' % (name, k + 1)))


# --- patterns --------------------------------------------------------------------------

def _pattern_regex(parts):
    """A regular expression over a path's components joined by "." (with a "." after the
    last one) that a path matches when the pattern, or a field above it, is the path's
    own or one of its beginnings."""
    out = ''
    for p in parts:
        if p == '**':
            out += r'(?:[^.]+\.)*'
        elif p == '*':
            out += r'[^.]+\.'
        elif p == '[*]':
            out += r'\[[^\]]*\]\.'
        else:
            out += re.escape(p) + r'\.'
    return re.compile(out)


def full_pattern(path, prefix):
    """A table's path as components from the message's root: "/" is the root, and a path
    that begins with "**" is anywhere in the message."""
    if path.startswith('/'):
        return notation.components(path[1:])
    if path.startswith('**'):
        return notation.components(path)
    return notation.components(prefix) + notation.components(path)


def _key(path):
    return '.'.join(notation.components(path)) + '.'
