// Bodies of Match_Diff: the runtime's detailed matching log read into the
// fields that differ.  The log is the value's structure with each leaf
// matched against its template,
//
//   { t := 1 with 1 matched, rc := { e := e1 (1) with e2 (2) unmatched } }
//   { ies := { { tag := ... }, ... } with { { tag := ... }, ... } unmatched }
//
// (a list of another length, or another alternative, is one leaf with both
// sides whole).  The compact hints would be shorter but leave out the path of
// an enumerated field, so the detailed ones are read.  Values and templates
// are balanced texts: braces, brackets, parentheses and quoted strings may
// hold the separator words.
#include "MatchDiff.hh"

#include "Match_Diff.hh"

#include <cctype>
#include <cstddef>

namespace match_diff {

namespace {

const size_t c_shown_max = 72;

bool starts_at(const std::string& t, size_t pos, const char *word)
{
  return t.compare(pos, std::char_traits<char>::length(word), word) == 0;
}

std::string trim(const std::string& s)
{
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    return "";
  }
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The position of stop at nesting depth 0 from pos on, npos if none: quoted
// strings ("..." with backslash escapes, '...'B/H/O) and brackets are
// stepped over; a stop of one closing bracket finds the one that closes the
// level pos is in.
size_t find_top(const std::string& t, size_t pos, const char *stop)
{
  int depth = 0;
  for (size_t i = pos; i < t.size(); ++i) {
    char c = t[i];
    if (c == '"') {
      for (++i; i < t.size() && t[i] != '"'; ++i) {
        if (t[i] == '\\') {
          ++i;
        }
      }
      continue;
    }
    if (c == '\'') {
      size_t close = t.find('\'', i + 1);
      if (close == std::string::npos) {
        return std::string::npos;
      }
      i = close;
      continue;
    }
    if (depth == 0 && starts_at(t, i, stop)) {
      return i;
    }
    if (c == '{' || c == '(' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ')' || c == ']') {
      --depth;
    }
  }
  return std::string::npos;
}

bool braced(const std::string& s)
{
  return s.size() >= 2 && s.front() == '{' && s.back() == '}';
}

// The top-level items of "{ a, b, c }".
std::vector<std::string> items(const std::string& s)
{
  std::vector<std::string> out;
  std::string inner = trim(s.substr(1, s.size() - 2));
  size_t pos = 0;
  while (pos < inner.size()) {
    size_t comma = find_top(inner, pos, ", ");
    size_t end = comma == std::string::npos ? inner.size() : comma;
    out.push_back(trim(inner.substr(pos, end - pos)));
    if (comma == std::string::npos) {
      break;
    }
    pos = comma + 2;
  }
  return out;
}

// "name := value" split in two; false for an item that is not a field.
bool field(const std::string& item, std::string& name, std::string& value)
{
  size_t sep = item.find(" := ");
  if (sep == std::string::npos || sep == 0) {
    return false;
  }
  for (size_t i = 0; i < sep; ++i) {
    char c = item[i];
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) {
      return false;
    }
  }
  name = item.substr(0, sep);
  value = item.substr(sep + 4);
  return true;
}

// Whether the items of a braced text are fields (a record, a union) rather
// than the elements of a list.
bool fields(const std::vector<std::string>& parts)
{
  std::string name, value;
  return !parts.empty() && field(parts.front(), name, value);
}

// An octet string is logged with its text where it is printable, "'4D53'O
// (\"MS\")"; the text of control characters ("'0B'O (\"\\v\")") says nothing.
std::string without_escaped_text(const std::string& s)
{
  size_t q = s.find("'O (\"");
  if (q == std::string::npos || s.back() != ')' || s.find('\\', q) == std::string::npos) {
    return s;
  }
  return s.substr(0, q + 2);
}

std::string shown(const std::string& text)
{
  std::string s = without_escaped_text(text);
  if (s.size() <= c_shown_max) {
    return s;
  }
  return s.substr(0, c_shown_max - 3) + "...";
}

std::string expected_text(const std::string& tmpl)
{
  return tmpl == "?" ? "present" : shown(tmpl);
}

// ".pdu.bssmap.handoverRequest.codecList" as "codecList" for skip 3; an
// index stays with the component it follows ("ies[6].val").
std::string field_name(const std::string& path, int skip)
{
  std::vector<std::string> parts;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '.') {
      parts.emplace_back();
    } else {
      if (parts.empty()) {
        parts.emplace_back();
      }
      parts.back() += path[i];
    }
  }
  if (parts.empty()) {
    return "the message";
  }
  size_t from = parts.size() > static_cast<size_t>(skip) ? static_cast<size_t>(skip) : parts.size() - 1;
  std::string out;
  for (size_t i = from; i < parts.size(); ++i) {
    out += (out.empty() ? "" : ".") + parts[i];
  }
  return out;
}

// An element of a list is paired with its counterpart by its first field
// (an IE's tag, a protocol IE's id); it is named by the alternative its last
// field chose (GSUP's "val := { source_name := ... }", RANAP's "value_ :=
// { cN_DomainIndicator := ... }").
std::string element_key(const std::string& elem)
{
  if (!braced(elem)) {
    return elem;
  }
  std::vector<std::string> f = items(elem);
  return f.empty() ? elem : f.front();
}

bool element_choice(const std::string& elem, std::string& name, std::string& value,
                    std::string *holder = nullptr)
{
  if (!braced(elem)) {
    return false;
  }
  std::vector<std::string> f = items(elem);
  std::string last_name, last_value;
  if (f.empty() || !field(f.back(), last_name, last_value) || !braced(last_value)) {
    return false;
  }
  std::vector<std::string> alt = items(last_value);
  if (holder != nullptr) {
    *holder = last_name;
  }
  return alt.size() == 1 && field(alt.front(), name, value);
}

// A template text that matches more than its own text (a wildcard, a range,
// a list, a pattern): its element cannot be told apart from the value's by
// the text alone.
bool open_template(const std::string& t)
{
  static const char *const c_heads[] = {"?", "*", "(", "pattern", "complement", "superset", "subset",
                                        "permutation", "decmatch"};
  for (const char *h : c_heads) {
    if (starts_at(t, 0, h)) {
      return true;
    }
  }
  return t.find(" ifpresent") != std::string::npos || t.find(" length") != std::string::npos;
}

// The fields of a paired element whose value differs from a template that
// names one value: what the runtime would have found, where the template
// leaves nothing open.  Fields whose template is open are passed over.
void text_diffs(const std::string& v, const std::string& t, const std::string& path, std::vector<Entry>& out)
{
  if (v == t || (!braced(t) && open_template(t))) {
    return;
  }
  if (braced(v) && braced(t)) {
    std::vector<std::string> vs = items(v), ts = items(t);
    std::string vn, vv, tn, tv;
    if (fields(ts)) {
      for (const std::string& ti : ts) {
        if (!field(ti, tn, tv)) {
          continue;
        }
        bool found = false;
        for (const std::string& vi : vs) {
          if (field(vi, vn, vv) && vn == tn) {
            text_diffs(vv, tv, path + "." + tn, out);
            found = true;
          }
        }
        if (!found) {
          out.push_back(Entry{path, v, t});
          return;
        }
      }
      return;
    }
    if (vs.size() == ts.size()) {
      for (size_t i = 0; i < vs.size(); ++i) {
        text_diffs(vs[i], ts[i], path + "[" + std::to_string(i) + "]", out);
      }
      return;
    }
  }
  out.push_back(Entry{path, v, t});
}

// An element named for a line: by the alternative it chose where its path
// leads there, else by its first field and the path within it.
std::string element_line(const std::string& where, const std::string& elem, const Entry& d)
{
  std::string name, value, holder;
  if (element_choice(elem, name, value, &holder)) {
    if (d.path == "." + holder + "." + name) {
      return where + ": " + name + " " + shown(d.value) + ", expected " + shown(d.tmpl);
    }
  }
  return where + ": element " + shown(element_key(elem)) + ": " + d.path.substr(d.path.empty() ? 0 : 1) + " " +
         shown(d.value) + ", expected " + shown(d.tmpl);
}

std::vector<std::string> describe_list(const std::string& where, const std::vector<std::string>& seen,
                                       const std::vector<std::string>& want)
{
  std::vector<std::string> out;
  std::vector<bool> paired(seen.size(), false);
  bool open_ended = false;
  for (const std::string& t : want) {
    if (t == "*" || t == "?") {
      open_ended = true;
      continue;
    }
    bool found = false;
    for (size_t i = 0; i < seen.size() && !found; ++i) {
      if (!paired[i] && element_key(seen[i]) == element_key(t)) {
        paired[i] = found = true;
        std::vector<Entry> d;
        text_diffs(seen[i], t, "", d);
        for (const Entry& e : d) {
          out.push_back(element_line(where, seen[i], e));
        }
      }
    }
    if (found) {
      continue;
    }
    std::string name, value;
    if (element_choice(t, name, value)) {
      out.push_back(where + ": " + name + " missing, expected " + expected_text(value));
    } else if (braced(t)) {
      out.push_back(where + ": no element with " + shown(element_key(t)) + ", expected " + shown(t));
    } else {
      out.push_back(where + ": element " + shown(t) + " missing");
    }
  }
  for (size_t i = 0; i < seen.size() && !open_ended; ++i) {
    if (paired[i]) {
      continue;
    }
    std::string name, value;
    if (element_choice(seen[i], name, value)) {
      out.push_back(where + ": " + name + " " + shown(value) + " not expected");
    } else {
      out.push_back(where + ": element " + shown(seen[i]) + " not expected");
    }
  }
  if (out.empty()) {
    out.push_back(where + ": " + std::to_string(seen.size()) + " elements, expected " +
                  (open_ended ? "the template's " + std::to_string(want.size()) : std::to_string(want.size())));
  }
  return out;
}

// A list against a list of allowed lists "({ ... }, { ... })": the lines of
// the allowed form it comes closest to.
bool describe_alternatives(const std::string& where, const std::vector<std::string>& seen,
                           const std::string& tmpl, std::vector<std::string>& out)
{
  if (tmpl.size() < 2 || tmpl.front() != '(' || tmpl.back() != ')') {
    return false;
  }
  std::vector<std::string> forms = items("{" + tmpl.substr(1, tmpl.size() - 2) + "}");
  bool any = false;
  for (const std::string& f : forms) {
    if (!braced(f)) {
      return false;
    }
    std::vector<std::string> want = items(f);
    if (fields(want)) {
      return false;
    }
    std::vector<std::string> lines =
        describe_list(where + (forms.size() > 1 ? " (closest of " + std::to_string(forms.size()) + " allowed forms)" : ""),
                      seen, want);
    if (!any || lines.size() < out.size()) {
      out = lines;
      any = true;
    }
  }
  return any;
}

// One node of the detailed log at path: a structure "{ name := node, ... }"
// or "{ node, ... }" (a record of the same length as its template), or a leaf
// "value with template matched" / "... unmatched", whose value may itself be
// braced (a list of another length, another alternative).
bool parse_node(const std::string& text, const std::string& path, std::vector<Entry>& out)
{
  std::string t = trim(text);
  if (t.empty()) {
    return false;
  }
  if (t[0] == '{') {
    size_t close = find_top(t, 1, "}");
    if (close == std::string::npos) {
      return false;
    }
    if (trim(t.substr(close + 1)).empty()) {
      std::vector<std::string> parts = items(t);
      for (size_t i = 0; i < parts.size(); ++i) {
        std::string name, sub;
        bool ok = field(parts[i], name, sub) ? parse_node(sub, path + "." + name, out)
                                             : parse_node(parts[i], path + "[" + std::to_string(i) + "]", out);
        if (!ok) {
          return false;
        }
      }
      return true;
    }
  }
  size_t with = find_top(t, 0, " with ");
  if (with == std::string::npos) {
    return false;
  }
  size_t unmatched = find_top(t, with + 6, " unmatched");
  size_t matched = find_top(t, with + 6, " matched");
  if (unmatched == std::string::npos && matched == std::string::npos) {
    return false;
  }
  if (unmatched != std::string::npos && (matched == std::string::npos || unmatched < matched)) {
    // What follows is nothing, or a set's hints on its elements, which the
    // value and the template already show.
    out.push_back(Entry{path, trim(t.substr(0, with)), trim(t.substr(with + 6, unmatched - with - 6))});
  }
  return true;
}

}  // namespace

bool parse(const std::string& log, std::vector<Entry>& out)
{
  out.clear();
  if (trim(log) == "matched") {
    return true;
  }
  return parse_node(log, "", out);
}

std::vector<std::string> describe(const Entry& e, int skip)
{
  std::string where = field_name(e.path, skip);
  if (e.value == "omit") {
    return {where + " omitted, expected " + expected_text(e.tmpl)};
  }
  if (e.tmpl == "omit") {
    return {where + " " + shown(e.value) + ", expected omitted"};
  }
  if (braced(e.value)) {
    std::vector<std::string> seen = items(e.value), lines;
    if (braced(e.tmpl)) {
      std::vector<std::string> want = items(e.tmpl);
      std::string vname, vval, tname, tval;
      if (seen.size() == 1 && want.size() == 1 && field(seen.front(), vname, vval) &&
          field(want.front(), tname, tval) && vname != tname) {
        return {where + " is " + vname + ", expected " + tname};
      }
      if (!fields(seen)) {
        return describe_list(where, seen, want);
      }
    } else if (!fields(seen) && describe_alternatives(where, seen, e.tmpl, lines)) {
      return lines;
    }
  }
  return {where + " " + shown(e.value) + ", expected " + shown(e.tmpl)};
}

std::string reason(const std::string& what, const std::string& log, int skip, int max_fields)
{
  std::vector<Entry> entries;
  std::vector<std::string> lines;
  if (parse(log, entries)) {
    for (const Entry& e : entries) {
      for (const std::string& l : describe(e, skip)) {
        lines.push_back(l);
      }
    }
  }
  if (lines.empty()) {
    return what + " differs from the expected one (see the log)";
  }
  size_t shown_n = max_fields < 1 ? 1 : static_cast<size_t>(max_fields);
  std::string out = what + " differs from the expected one: ";
  for (size_t i = 0; i < lines.size() && i < shown_n; ++i) {
    out += (i == 0 ? "" : "; ") + lines[i];
  }
  if (lines.size() > shown_n) {
    size_t more = lines.size() - shown_n;
    out += "; ... (" + std::to_string(more) + (more == 1 ? " more field differs" : " more fields differ") +
           ", see the log)";
  }
  return out;
}

}  // namespace match_diff

namespace Match__Diff {

BOOLEAN f__match__hints__detailed(const BOOLEAN& detailed)
{
  bool was = TTCN_Logger::get_matching_verbosity() == TTCN_Logger::VERBOSITY_FULL;
  TTCN_Logger::set_matching_verbosity((bool)detailed ? TTCN_Logger::VERBOSITY_FULL
                                                     : TTCN_Logger::VERBOSITY_COMPACT);
  return was;
}

CHARSTRING f__match__diff__text(const CHARSTRING& what, const CHARSTRING& match_log, const INTEGER& skip,
                                const INTEGER& max_fields)
{
  std::string w((const char *)what, what.lengthof());
  std::string l((const char *)match_log, match_log.lengthof());
  std::string r = match_diff::reason(w, l, (int)skip, (int)max_fields);
  return CHARSTRING(r.size(), r.c_str());
}

}  // namespace Match__Diff
