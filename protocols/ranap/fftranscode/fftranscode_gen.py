#!/usr/bin/env python3
"""Reads ASN.1 modules and writes the C++ tables that the transcoder walks.

    fftranscode_gen.py <out.cc> <namespace> <PDU type> <module.asn>...

Only the ASN.1 subset of the RANAP modules (3GPP TS 25.413 style) is read:
type, value, class, object and object set assignments; SEQUENCE, SEQUENCE OF,
CHOICE, ENUMERATED, INTEGER, BOOLEAN, NULL, BIT STRING, OCTET STRING,
OBJECT IDENTIFIER, the restricted character strings; single value, range and
SIZE constraints with extension markers; extension additions; parameterised
types; information object classes, objects, object sets and table
constraints (open types).  Anything outside that subset stops the generator
with the file and line, so that a schema change can never be coded wrongly
in silence.  Every module must use AUTOMATIC TAGS without explicit tags: the
BER side relies on the automatic tag numbering.
"""

import re
import sys


class SchemaError(Exception):
    pass


# ---------------------------------------------------------------- lexing

TOKEN_RE = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>--.*?(--|$))
  | (?P<block>/\*.*?\*/)
  | (?P<assign>::=)
  | (?P<ellipsis>\.\.\.)
  | (?P<range>\.\.)
  | (?P<lbr>\[\[)
  | (?P<rbr>\]\])
  | (?P<cstring>"[^"]*")
  | (?P<bstring>'[01\s]*'B)
  | (?P<hstring>'[0-9A-Fa-f\s]*'H)
  | (?P<number>\d+)
  | (?P<ident>&?[A-Za-z][A-Za-z0-9]*(?:-[A-Za-z0-9]+)*)
  | (?P<punct>[{}()\[\],;|.@!<>:^-])
""", re.X | re.M | re.S)


class Tok:
    __slots__ = ("kind", "text", "file", "line")

    def __init__(self, kind, text, file, line):
        self.kind, self.text, self.file, self.line = kind, text, file, line

    def __repr__(self):
        return "%s:%d: %r" % (self.file, self.line, self.text)


def lex(path):
    text = open(path, encoding="utf-8").read()
    toks, pos, line = [], 0, 1
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise SchemaError("%s:%d: cannot read %r" % (path, line, text[pos:pos + 20]))
        kind = m.lastgroup
        s = m.group(kind)
        if kind not in ("ws", "comment", "block"):
            toks.append(Tok(kind, s, path, line))
        line += s.count("\n")
        pos = m.end()
    return toks


class Stream:
    def __init__(self, toks):
        self.toks, self.i = toks, 0

    def peek(self, k=0):
        j = self.i + k
        return self.toks[j] if j < len(self.toks) else Tok("eof", "", "?", 0)

    def next(self):
        t = self.peek()
        self.i += 1
        return t

    def at(self, text, k=0):
        return self.peek(k).text == text

    def accept(self, text):
        if self.at(text):
            self.i += 1
            return True
        return False

    def expect(self, text):
        t = self.next()
        if t.text != text:
            raise SchemaError("%s: expected %r" % (t, text))
        return t

    def error(self, what):
        raise SchemaError("%s: %s" % (self.peek(), what))


def balanced(s, open_, close):
    """Tokens of a bracketed group, the brackets themselves excluded."""
    s.expect(open_)
    depth, out = 1, []
    while True:
        t = s.next()
        if t.kind == "eof":
            s.error("unbalanced %s" % open_)
        if t.text == open_:
            depth += 1
        elif t.text == close:
            depth -= 1
            if depth == 0:
                return out
        out.append(t)


# ---------------------------------------------------------------- syntax tree
# Types are tuples/dicts of plain Python; values are ("num", n) or ("ref", name).

STRING_TYPES = {
    "IA5String": (22, 8), "PrintableString": (19, 8), "VisibleString": (26, 8),
    "NumericString": (18, 4), "UTF8String": (12, 0), "GraphicString": (25, 0),
    "GeneralString": (27, 0), "TeletexString": (20, 0), "BMPString": (30, 16),
    "UniversalString": (28, 32),
}


def is_upper(name):
    return name[0].isupper()


class Parser:
    def __init__(self, toks, module):
        self.s = Stream(toks)
        self.module = module

    # --- values
    def value(self):
        s = self.s
        t = s.next()
        if t.text == "-" and s.peek().kind == "number":
            return ("num", -int(s.next().text))
        if t.kind == "number":
            return ("num", int(t.text))
        if t.text in ("MIN", "MAX"):
            return ("kw", t.text)
        if t.kind == "ident":
            return ("ref", t.text, t)
        if t.text == "{":
            s.i -= 1
            return ("braced", balanced(s, "{", "}"))
        raise SchemaError("%s: value expected" % t)

    # --- constraints: returns dict with keys value/size/table
    def constraint(self, c):
        s = self.s
        s.expect("(")
        if s.at("SIZE"):
            s.next()
            inner = {}
            self.constraint(inner)
            size = inner.get("value")
            if s.accept(","):
                # (SIZE (a..b), ...): the extension marker makes the size
                # constraint extensible for PER.
                s.expect("...")
                size = (size[0], size[1], True)
            c["size"] = size
            s.expect(")")
            return
        if s.at("{"):
            # table constraint: ({Set}) or ({Set}{@field})
            setref = self.object_set_body()
            at = None
            if s.at("{"):
                toks = balanced(s, "{", "}")
                if len(toks) != 2 or toks[0].text != "@":
                    raise SchemaError("%s: only {@field} relations are read" % toks[0])
                at = toks[1].text
            s.expect(")")
            c["table"] = (setref, at)
            return
        if s.at("CONTAINING") or s.at("FROM") or s.at("WITH") or s.at("PATTERN"):
            s.error("constraint form not read by this generator")
        lo = self.value()
        hi = lo
        if s.accept(".."):
            hi = self.value()
        ext = False
        if s.accept(","):
            s.expect("...")
            ext = True
            # Additions to an extensible constraint do not change PER.
            while s.accept(","):
                self.value()
                if s.accept(".."):
                    self.value()
        elif s.at("|"):
            s.error("value unions are not read by this generator")
        s.expect(")")
        c["value"] = (lo, hi, ext)

    def constraints(self, t):
        while self.s.at("("):
            c = {}
            self.constraint(c)
            for k, v in c.items():
                t[k] = v
        return t

    # --- types
    def type_(self):
        s = self.s
        t = s.next()
        if t.text == "[":
            s.error("explicit tags are not read: the BER side relies on automatic tagging")
        txt = t.text
        if txt == "SEQUENCE" or txt == "SET":
            if txt == "SET":
                s.error("SET is not read by this generator")
            if s.at("{"):
                return self.constraints(self.components("SEQUENCE"))
            node = {"k": "SEQOF"}
            if s.at("("):
                c = {}
                self.constraint(c)
                node.update(c)
            elif s.at("SIZE"):
                s.next()
                inner = {}
                self.constraint(inner)
                node["size"] = inner.get("value")
            s.expect("OF")
            if s.peek().kind == "ident" and not is_upper(s.peek().text) and s.peek(1).kind == "ident":
                s.next()  # element name: SEQUENCE OF item Type
            node["elem"] = self.type_()
            return node
        if txt == "CHOICE":
            return self.constraints(self.components("CHOICE"))
        if txt == "ENUMERATED":
            return self.constraints(self.enumerated())
        if txt == "INTEGER":
            node = {"k": "INT"}
            if s.at("{"):
                balanced(s, "{", "}")  # named numbers do not change the encoding
            return self.constraints(node)
        if txt == "BOOLEAN":
            return self.constraints({"k": "BOOL"})
        if txt == "NULL":
            return self.constraints({"k": "NULL"})
        if txt == "BIT":
            s.expect("STRING")
            node = {"k": "BITS"}
            if s.at("{"):
                s.error("named bit lists are not read (DER trailing-bit rule)")
            return self.constraints(node)
        if txt == "OCTET":
            s.expect("STRING")
            return self.constraints({"k": "OCTETS"})
        if txt == "OBJECT":
            s.expect("IDENTIFIER")
            return self.constraints({"k": "OID"})
        if txt in STRING_TYPES:
            return self.constraints({"k": "STRING", "str": txt})
        if txt in ("REAL", "EXTERNAL", "EMBEDDED", "ANY", "SET", "RELATIVE-OID"):
            s.error("type %s is not read by this generator" % txt)
        if t.kind != "ident" or not is_upper(txt):
            raise SchemaError("%s: type expected" % t)
        if s.at("."):
            # CLASS.&field
            s.next()
            f = s.next()
            if not f.text.startswith("&"):
                raise SchemaError("%s: class field expected" % f)
            node = {"k": "FIELD", "cls": txt, "field": f.text, "tok": t}
            return self.constraints(node)
        node = {"k": "REF", "name": txt, "tok": t, "module": self.module}
        if s.at("{"):
            node["args"] = self.actual_params()
        return self.constraints(node)

    def actual_params(self):
        s = self.s
        toks = balanced(s, "{", "}")
        # split at top-level commas
        args, cur, depth = [], [], 0
        for t in toks:
            if t.text in "{(":
                depth += 1
            elif t.text in "})":
                depth -= 1
            if t.text == "," and depth == 0:
                args.append(cur)
                cur = []
            else:
                cur.append(t)
        if cur:
            args.append(cur)
        return args

    def components(self, kind):
        s = self.s
        s.expect("{")
        node = {"k": "SEQ" if kind == "SEQUENCE" else "CHOICE", "root": [], "adds": [], "ext": False}
        part = "root"
        while not s.at("}"):
            if s.accept("..."):
                if node["ext"]:
                    s.error("a second extension marker is not read by this generator")
                node["ext"] = True
                part = "adds"
                if s.at("!"):
                    s.error("exception specifications are not read")
            elif s.at("[["):
                s.error("extension addition groups are not read by this generator")
            elif s.at("COMPONENTS"):
                s.error("COMPONENTS OF is not read by this generator")
            else:
                name = s.next()
                if name.kind != "ident" or is_upper(name.text):
                    raise SchemaError("%s: component name expected" % name)
                typ = self.type_()
                opt = False
                if s.accept("OPTIONAL"):
                    opt = True
                elif s.at("DEFAULT"):
                    s.error("DEFAULT components are not read (DER would omit the default)")
                node[part].append((name.text, typ, opt))
            if not s.accept(","):
                break
        s.expect("}")
        return node

    def enumerated(self):
        s = self.s
        s.expect("{")
        root, adds, part, ext = [], [], None, False
        part = root
        while not s.at("}"):
            if s.accept("..."):
                ext = True
                part = adds
            else:
                name = s.next().text
                num = None
                if s.at("("):
                    s.next()
                    v = self.value()
                    s.expect(")")
                    num = v
                part.append((name, num))
            if not s.accept(","):
                break
        s.expect("}")
        return {"k": "ENUM", "root": root, "adds": adds, "ext": ext}

    # --- information objects
    def object_set_body(self):
        """{ elem | elem, ... }: list of ("set"/"obj", ref) or ("inline", toks)."""
        s = self.s
        s.expect("{")
        elems = []
        while not s.at("}"):
            t = s.peek()
            if s.accept("..."):
                pass
            elif t.text == "{":
                elems.append(("inline", balanced(s, "{", "}"), self.module))
            elif t.kind == "ident":
                s.next()
                elems.append(("ref", t.text, self.module, t))
            else:
                s.error("object set element expected")
            if not (s.accept("|") or s.accept(",")):
                break
        s.expect("}")
        return ("set", elems)

    def class_(self):
        s = self.s
        s.expect("{")
        fields = {}
        while not s.at("}"):
            f = s.next().text
            if not f.startswith("&"):
                s.error("class field expected")
            info = {"type": None, "optional": False}
            if is_upper(f[1:]):
                pass  # type field
            else:
                info["type"] = self.type_()
            while s.peek().text in ("UNIQUE", "OPTIONAL", "DEFAULT"):
                w = s.next().text
                if w == "OPTIONAL":
                    info["optional"] = True
                elif w == "DEFAULT":
                    self.value()
            fields[f] = info
            if not s.accept(","):
                break
        s.expect("}")
        syntax = None
        if s.accept("WITH"):
            s.expect("SYNTAX")
            syntax = self.syntax_list(balanced(s, "{", "}"))
        return {"fields": fields, "syntax": syntax}

    def syntax_list(self, toks):
        out, i = [], 0
        while i < len(toks):
            t = toks[i]
            if t.text == "[":
                depth, j = 1, i + 1
                while depth:
                    if toks[j].text == "[":
                        depth += 1
                    elif toks[j].text == "]":
                        depth -= 1
                    j += 1
                out.append(("opt", self.syntax_list(toks[i + 1:j - 1])))
                i = j
            elif t.text.startswith("&"):
                out.append(("field", t.text))
                i += 1
            else:
                out.append(("word", t.text))
                i += 1
        return out

    # --- module
    def module_(self):
        s = self.s
        name = s.next().text
        if s.at("{"):
            balanced(s, "{", "}")
        s.expect("DEFINITIONS")
        tagging = None
        while not s.at("::="):
            w = s.next().text
            if w in ("AUTOMATIC", "IMPLICIT", "EXPLICIT"):
                tagging = w
        if tagging != "AUTOMATIC":
            s.error("module %s: only AUTOMATIC TAGS is read" % name)
        s.expect("::=")
        s.expect("BEGIN")
        mod = {"name": name, "imports": {}, "types": {}, "values": {}, "classes": {},
               "objects": {}, "sets": {}, "ptypes": {}}
        self.module = name
        if s.accept("EXPORTS"):
            while not s.accept(";"):
                s.next()
        if s.accept("IMPORTS"):
            syms = []
            while not s.accept(";"):
                t = s.next()
                if t.text == "FROM":
                    src = s.next().text
                    if s.at("{"):
                        balanced(s, "{", "}")
                    for x in syms:
                        mod["imports"][x] = src
                    syms = []
                elif t.text == ",":
                    pass
                elif t.text == "{":
                    s.expect("}")
                elif t.kind == "ident":
                    syms.append(t.text)
                else:
                    raise SchemaError("%s: in IMPORTS" % t)
        while not s.at("END"):
            self.assignment(mod)
        return mod

    def assignment(self, mod):
        s = self.s
        t = s.next()
        name = t.text
        if t.kind != "ident":
            raise SchemaError("%s: assignment expected" % t)
        if s.at("{"):
            # parameterised type
            params = []
            for p in self.actual_params():
                if len(p) == 3 and p[1].text == ":":
                    params.append(p[2].text)
                elif len(p) == 1:
                    params.append(p[0].text)
                else:
                    raise SchemaError("%s: parameter form not read" % p[0])
            s.expect("::=")
            mod["ptypes"][name] = (params, self.type_())
            return
        if s.accept("::="):
            if s.at("CLASS"):
                s.next()
                mod["classes"][name] = self.class_()
            else:
                mod["types"][name] = self.type_()
            return
        # value, object or object set: name Governor ::= ...
        gov = s.next()
        if gov.text in ("INTEGER",):
            s.expect("::=")
            mod["values"][name] = self.value()
            return
        if gov.kind == "ident" and is_upper(gov.text) and not s.at("::="):
            s.error("governor form not read")
        s.expect("::=")
        if gov.text in mod["classes"] or (gov.kind == "ident" and gov.text.isupper()
                                          and gov.text not in mod["types"]
                                          and gov.text not in ("BOOLEAN", "NULL")):
            if is_upper(name):
                mod["sets"][name] = (gov.text, self.object_set_body())
            else:
                mod["objects"][name] = (gov.text, balanced(s, "{", "}"), mod["name"])
            return
        # value of a defined type (ProtocolIE-ID, ProcedureCode, ...)
        mod["values"][name] = self.value()


# ---------------------------------------------------------------- resolution

KINDS = ["BOOL", "NULL", "INT", "ENUM", "BITS", "OCTETS", "OID", "STRING",
         "SEQ", "SEQOF", "CHOICE", "OPEN"]


class Schema:
    def __init__(self, modules):
        self.mods = {m["name"]: m for m in modules}
        self.types = []      # emitted type descriptors (dicts)
        self.fields = []     # (name, type index, optional, addition)
        self.members = []    # int32 pool: choice alternative types, enum values
        self.opens = []      # (key, type index)
        self.memo = {}

    # --- lookup through imports
    def find(self, module, name, kinds):
        seen = set()
        while (module, name) not in seen:
            seen.add((module, name))
            m = self.mods.get(module)
            if m is None:
                raise SchemaError("module %s not given to the generator" % module)
            for k in kinds:
                if name in m[k]:
                    return module, m[k][name]
            if name in m["imports"]:
                module = m["imports"][name]
            else:
                break
        raise SchemaError("%s: %s not found (%s)" % (module, name, "/".join(kinds)))

    def eval_value(self, v, env, module):
        if v[0] == "num":
            return v[1]
        if v[0] == "kw":
            return None
        if v[0] == "ref":
            name = v[1]
            if name in env:
                return self.eval_value(env[name][1], env[name][2], env[name][3])
            mod, val = self.find(module, name, ["values"])
            return self.eval_value(val, {}, mod)
        raise SchemaError("value %r cannot be evaluated" % (v,))

    def value_from_toks(self, toks, env, module):
        p = Parser(toks, module)
        v = p.value()
        if p.s.peek().kind != "eof":
            raise SchemaError("%s: unexpected" % p.s.peek())
        return self.eval_value(v, env, module)

    # --- objects and sets
    def parse_object(self, cls_module, cls, toks, module, env):
        syntax = cls["syntax"]
        fields = {}
        s = Stream(toks)

        def words_of(items):
            return {x[1] for x in items if x[0] == "word"}

        def match(items, required):
            for idx, it in enumerate(items):
                if it[0] == "word":
                    if not s.at(it[1]):
                        if required or idx > 0:
                            s.error("expected %s" % it[1])
                        return False
                    s.next()
                elif it[0] == "field":
                    stops = set()
                    for later in items[idx + 1:]:
                        if later[0] == "word":
                            stops.add(later[1])
                            break
                    stops |= all_words
                    setting, depth = [], 0
                    while s.peek().kind != "eof":
                        t = s.peek()
                        if depth == 0 and t.text in stops and t.text.isupper():
                            break
                        if t.text in "{(":
                            depth += 1
                        elif t.text in "})":
                            depth -= 1
                        setting.append(s.next())
                    fields[it[1]] = setting
                else:
                    first = it[1][0]
                    if first[0] == "word" and s.at(first[1]):
                        match(it[1], True)
            return True

        all_words = set()

        def collect(items):
            for it in items:
                if it[0] == "word":
                    all_words.add(it[1])
                elif it[0] == "opt":
                    collect(it[1])
        collect(syntax)
        match(syntax, True)
        if s.peek().kind != "eof":
            s.error("object syntax not matched")
        return {"fields": fields, "module": module, "env": env}

    def object_set(self, setnode, env, module, cls_name):
        """Resolves a set node to a list of objects (dicts)."""
        out = []
        for e in setnode[1]:
            if e[0] == "inline":
                cls_mod, cls = self.find(module, cls_name, ["classes"])
                out.append(self.parse_object(cls_mod, cls, e[1], e[2], env))
            else:
                ref = e[1]
                if ref in env:
                    kind, val, venv, vmod = env[ref]
                    out.extend(self.object_set(val, venv, vmod, cls_name))
                elif is_upper(ref):
                    mod, (gov, body) = self.find(e[2], ref, ["sets"])
                    out.extend(self.object_set(body, {}, mod, gov))
                else:
                    mod, (gov, toks, omod) = self.find(e[2], ref, ["objects"])
                    cls_mod, cls = self.find(mod, gov, ["classes"])
                    out.append(self.parse_object(cls_mod, cls, toks, mod, {}))
        return out

    # --- types
    def new_type(self, name, kind):
        self.types.append({"name": name, "kind": kind, "ext": False, "vext": False,
                           "lb": None, "ub": None, "first": 0, "nroot": 0, "nadd": 0,
                           "elem": -1, "ofirst": 0, "on": 0, "cbits": 0, "utag": 0,
                           "key": -1})
        return len(self.types) - 1

    def apply_range(self, d, c, env, module, what):
        if c is None:
            return
        lo, hi, ext = c
        d["lb"] = self.eval_value(lo, env, module)
        d["ub"] = self.eval_value(hi, env, module)
        d["vext"] = ext

    def named(self, module, name, args, env_caller, caller_module):
        key_args = None
        env = {}
        if args is not None:
            mod, (params, body) = self.find(module, name, ["ptypes"])
            if len(params) != len(args):
                raise SchemaError("%s: %d arguments for %d parameters" % (name, len(args), len(params)))
            keys = []
            for p, a in zip(params, args):
                if is_upper(p):
                    # object set argument: {Set} or {Param}
                    ap = Parser(a, caller_module)
                    setnode = ap.object_set_body()
                    env[p] = ("set", setnode, env_caller, caller_module)
                    keys.append(self.set_key(setnode, env_caller, caller_module))
                else:
                    v = self.value_from_toks(a, env_caller, caller_module)
                    env[p] = ("value", ("num", v), {}, caller_module)
                    keys.append(str(v))
            key = (mod, name, tuple(keys))
            label = "%s{%s}" % (name, ",".join(keys))
        else:
            mod, body = self.find(module, name, ["types"])
            key = (mod, name, ())
            label = name
        if key in self.memo:
            return self.memo[key]
        # A placeholder index first, so that a recursive reference finds it.
        idx = self.compile(body, env, mod, label, key)
        return idx

    def set_key(self, setnode, env, module):
        parts = []
        for e in setnode[1]:
            if e[0] == "inline":
                parts.append("<inline>")
            elif e[1] in env:
                kind, val, venv, vmod = env[e[1]]
                parts.append(self.set_key(val, venv, vmod))
            else:
                parts.append(e[1])
        return "|".join(parts)

    def compile(self, t, env, module, name, memo_key=None):
        k = t["k"]
        if k == "REF":
            if t["name"] in env:
                raise SchemaError("%s: type parameters are not read" % t["tok"])
            idx = self.named(t["module"], t["name"], t.get("args"), env, t["module"])
            if any(x in t for x in ("value", "size")):
                # A constrained reference: a copy with the new constraint.
                base = dict(self.types[idx])
                self.types.append(base)
                nidx = len(self.types) - 1
                base["name"] = name
                if "value" in t:
                    self.apply_range(base, t["value"], env, module, name)
                if "size" in t:
                    self.apply_range(base, t["size"], env, module, name)
                idx = nidx
            if memo_key:
                self.memo[memo_key] = idx
            return idx
        if k == "FIELD":
            cls_mod, cls = self.find(module, t["cls"], ["classes"])
            f = cls["fields"].get(t["field"])
            if f is None:
                raise SchemaError("%s: class %s has no field %s" % (t["tok"], t["cls"], t["field"]))
            if f["type"] is not None:
                idx = self.compile(f["type"], {}, cls_mod, name)
                if memo_key:
                    self.memo[memo_key] = idx
                return idx
            # open type: resolved against the table constraint
            idx = self.new_type(name, "OPEN")
            if memo_key:
                self.memo[memo_key] = idx
            table = t.get("table")
            if table is None:
                return idx
            setnode, at = table
            self.types[idx]["pending"] = (setnode, at, env, module, t["field"], t["cls"])
            return idx
        idx = self.new_type(name, k)
        if memo_key:
            self.memo[memo_key] = idx
        d = self.types[idx]
        if k in ("INT",):
            self.apply_range(d, t.get("value"), env, module, name)
        elif k in ("BITS", "OCTETS", "STRING", "SEQOF"):
            self.apply_range(d, t.get("size"), env, module, name)
            if k == "STRING":
                d["utag"], d["cbits"] = STRING_TYPES[t["str"]]
            if k == "SEQOF":
                d["elem"] = self.compile(t["elem"], env, module, name + ".item")
        elif k == "ENUM":
            d["ext"] = t["ext"]
            vals, used, nxt = [], set(), 0
            explicit = {n for n, v in t["root"] if v is not None}
            root = []
            for n, v in t["root"]:
                if v is not None:
                    root.append(self.eval_value(v, env, module))
            used = set(root)
            root_all = []
            for n, v in t["root"]:
                if v is None:
                    while nxt in used:
                        nxt += 1
                    val = nxt
                    used.add(val)
                else:
                    val = self.eval_value(v, env, module)
                root_all.append(val)
            adds = []
            last = max(root_all) if root_all else -1
            for n, v in t["adds"]:
                if v is None:
                    val = last + 1
                    while val in used:
                        val += 1
                else:
                    val = self.eval_value(v, env, module)
                used.add(val)
                adds.append(val)
                last = val
            d["first"] = len(self.members)
            self.members.extend(sorted(root_all))
            self.members.extend(adds)
            d["nroot"], d["nadd"] = len(root_all), len(adds)
        elif k in ("SEQ", "CHOICE"):
            d["ext"] = t["ext"]
            comps = [(c, False) for c in t["root"]] + [(c, True) for c in t["adds"]]
            kids = []
            for (cname, ctype, opt), add in comps:
                kids.append((cname, self.compile(ctype, env, module, name + "." + cname), opt, add))
            # Open types name a sibling as their key: resolve it now.
            for pos, (cname, cidx, opt, add) in enumerate(kids):
                ct = self.types[cidx]
                if ct["kind"] == "OPEN" and "pending" in ct:
                    self.resolve_open(cidx, kids, [c[0] for c in comps], pos, name)
            if k == "SEQ":
                d["first"] = len(self.fields)
                for cname, cidx, opt, add in kids:
                    self.fields.append((cname, cidx, opt, add))
            else:
                d["first"] = len(self.members)
                for cname, cidx, opt, add in kids:
                    self.members.append(cidx)
            d["nroot"] = len(t["root"])
            d["nadd"] = len(t["adds"])
        return idx

    def resolve_open(self, cidx, kids, asts, pos, owner):
        ct = self.types[cidx]
        setnode, at, env, module, field, cls_name = ct.pop("pending")
        if at is None:
            raise SchemaError("%s: open type without a {@field} relation" % owner)
        keypos = [i for i, k in enumerate(kids) if k[0] == at]
        if not keypos or keypos[0] >= pos:
            raise SchemaError("%s: the key %s must come before the open type" % (owner, at))
        keypos = keypos[0]
        # The key sibling is itself typed by a value field of the class
        # (&id, &procedureCode): that field of every object gives the key.
        key_ast = asts[keypos][1]
        if key_ast["k"] != "FIELD" or is_upper(key_ast["field"][1:]):
            raise SchemaError("%s: the key %s is not a value field of the class" % (owner, at))
        key_field = key_ast["field"]
        objs = self.object_set(setnode, env, module, cls_name)
        entries = {}
        for o in objs:
            if key_field not in o["fields"]:
                raise SchemaError("%s: an object of the set has no %s" % (owner, key_field))
            if field not in o["fields"]:
                continue  # e.g. a procedure without that outcome
            kv = self.value_from_toks(o["fields"][key_field], o["env"], o["module"])
            p = Parser(o["fields"][field], o["module"])
            typ = p.type_()
            if p.s.peek().kind != "eof":
                raise SchemaError("%s: unexpected" % p.s.peek())
            tidx = self.compile(typ, o["env"], o["module"], "%s[%d]" % (owner, kv))
            if kv in entries and entries[kv] != tidx:
                raise SchemaError("%s: key %d twice in the set" % (owner, kv))
            entries[kv] = tidx
        ct["key"] = keypos
        ct["ofirst"] = len(self.opens)
        for kv in sorted(entries):
            self.opens.append((kv, entries[kv]))
        ct["on"] = len(entries)


# ---------------------------------------------------------------- output

def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit(schema, root, ns, out):
    lines = []
    w = lines.append
    w("// Generated by fftranscode_gen.py from the ASN.1 modules; do not edit.")
    w('#include "fftranscode_schema.hh"')
    w("namespace fftranscode {")
    w("namespace %s {" % ns)
    w("namespace {")
    w("const TypeDesc k_types[] = {")
    for d in schema.types:
        flags = []
        if d["ext"]:
            flags.append("F_EXT")
        if d["vext"]:
            flags.append("F_VEXT")
        if d["lb"] is not None:
            flags.append("F_LB")
        if d["ub"] is not None:
            flags.append("F_UB")
        w("  {%s, K_%s, %s, %dLL, %dLL, %d, %d, %d, %d, %d, %d, %d, %d, %d}," % (
            c_str(d["name"]), d["kind"], "|".join(flags) or "0",
            d["lb"] or 0, d["ub"] or 0, d["first"], d["nroot"], d["nadd"],
            d["elem"], d["key"], d["ofirst"], d["on"], d["cbits"], d["utag"]))
    w("};")
    w("const FieldDesc k_fields[] = {")
    for name, t, opt, add in schema.fields:
        w("  {%s, %d, %s, %s}," % (c_str(name), t, "true" if opt else "false", "true" if add else "false"))
    if not schema.fields:
        w("  {\"\", 0, false, false},")
    w("};")
    w("const int64_t k_members[] = {")
    for i in range(0, len(schema.members), 16):
        w("  " + ", ".join("%dLL" % x for x in schema.members[i:i + 16]) + ",")
    if not schema.members:
        w("  0,")
    w("};")
    w("const OpenEntry k_opens[] = {")
    for kv, t in schema.opens:
        w("  {%dLL, %d}," % (kv, t))
    if not schema.opens:
        w("  {0, 0},")
    w("};")
    w("}  // namespace")
    w("extern const Schema schema;  // const alone would give it internal linkage")
    w("const Schema schema = {k_types, %d, k_fields, k_members, k_opens, %d};" % (len(schema.types), root))
    w("}  // namespace %s" % ns)
    w("}  // namespace fftranscode")
    text = "\n".join(lines) + "\n"
    try:
        if open(out).read() == text:
            return
    except OSError:
        pass
    with open(out, "w") as f:
        f.write(text)


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    out, ns, pdu, files = argv[1], argv[2], argv[3], argv[4:]
    try:
        modules = [Parser(lex(f), None).module_() for f in files]
        schema = Schema(modules)
        mod = None
        for m in modules:
            if pdu in m["types"]:
                mod = m["name"]
        if mod is None:
            raise SchemaError("PDU type %s not found" % pdu)
        root = schema.named(mod, pdu, None, {}, mod)
    except SchemaError as e:
        sys.stderr.write("fftranscode_gen: %s\n" % e)
        return 1
    emit(schema, root, ns, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
