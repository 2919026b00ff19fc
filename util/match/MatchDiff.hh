// Reading the runtime's detailed matching log: one entry per field of a
// received value that its template did not match,
//
//   { ..., codecList := omit with ? unmatched, ... }
//
// turned into lines a fail reason can carry ("codecList omitted, expected
// present").
#ifndef MATCH_DIFF_HH
#define MATCH_DIFF_HH

#include <string>
#include <vector>

namespace match_diff {

struct Entry {
  std::string path;   // ".ies[6].val.cause", "" for the value as a whole
  std::string value;  // as logged: "omit", "'AB'O", "{ 1, 2 }"
  std::string tmpl;   // as logged: "?", "(1 .. 3)", "omit"
};

// The unmatched leaves of a detailed matching log, in its order; false when
// the text is not one (a truncated one).  A value that
// matched gives none.
bool parse(const std::string& log, std::vector<Entry>& out);

// The field lines of one entry: one for a field, one per element missing or
// added for a list whose length differs.  skip leading path components are
// left out as long as one remains.
std::vector<std::string> describe(const Entry& e, int skip);

// "<what> differs from the expected one: a; b; c; ... (2 more fields
// differ, see the log)".
std::string reason(const std::string& what, const std::string& log, int skip, int max_fields);

}  // namespace match_diff

#endif
