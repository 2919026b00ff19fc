// The detailed matching log read into fail-reason lines.  The logs below are
// what the runtime printed (log2str(match(v, t)) with detailed hints) for the
// values and templates named in each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchDiff.hh"

namespace {

// Checks, by exact string comparison, the fail-reason line that match_diff::reason builds from a
// detailed matching log, and the entries that match_diff::parse extracts from one. Rows of this
// type drive the first test: each log goes in with its skip count and must come back as its
// reason. Two further tests cover the shortening of long values and the raw parsed entries. The
// tests share no state, so rows and tests may be added in any order.
struct Case {
  const char *name;
  // The log in one piece. Long rows are split into adjacent literals that the compiler joins, so
  // the blank at the end of a fragment is part of the log and must survive rewrapping.
  const char *log;
  // Number of leading path components left out of the line. With 3,
  // pdu.bssmap.handoverRequest.codecList is reported as codecList; a path with fewer components,
  // such as discriminator, still keeps its last one.
  int skip;
  // The whole expected line, including separators and the closing count of further differences.
  // The leading M is the message name that the test passes in.
  const char *reason;
};

// Only unmatched parts are reported, and an omit or ? on either side is put into words (omitted,
// present). An index such as ies[0] counts from zero, while "element 4 missing" quotes the
// element's value. When lists differ in length, elements that belong together are paired first, so
// a changed state is one difference rather than one missing and one unexpected element. A log that
// is cut off or holds no mismatch gives the bare line that points to the log.
const Case c_cases[] = {
    {"optional field missing",
     "{ discriminator := '0000'B with '0000'B matched, pdu := { bssmap := { handoverRequest := { messageType := "
     "'10'O with '10'O matched, codecList := omit with ? unmatched } } } }",
     3, "M differs from the expected one: codecList omitted, expected present"},
    {"enumerated field (its path is known only to the detailed log)",
     "{ t := 1 with 1 matched, rc := { i := 2 with 2 matched, e := e1 (1) with e2 (2) unmatched } }", 0,
     "M differs from the expected one: rc.e e1 (1), expected e2 (2)"},
    {"fields of a record: changed, missing, another alternative, a list of another length",
     "{ t := 1 with 1 matched, s := \"a\\\"b\" with \"abd\" unmatched, r2 := omit with ? unmatched, "
     "l := { 1, 2, 3 } with { 1, 2 } unmatched, u := { b := \"x\" } with { a := ? } unmatched, "
     "r3 := { x := 5 with 5 matched, o := 'AB'O with omit unmatched } }",
     0,
     "M differs from the expected one: s \"a\\\"b\", expected \"abd\"; r2 omitted, expected present; "
     "l: element 3 not expected; ... (2 more fields differ, see the log)"},
    {"field present where omitted expected",
     "{ r3 := { x := 5 with 5 matched, o := 'AB'O with omit unmatched } }", 0,
     "M differs from the expected one: r3.o 'AB'O, expected omitted"},
    {"quoted text holds the separator words",
     "{ s := \"a with b unmatched, c\" with \"abd\" unmatched, t := 1 with (2 .. 3) unmatched }", 0,
     "M differs from the expected one: s \"a with b unmatched, c\", expected \"abd\"; t 1, expected (2 .. 3)"},
    {"list elements of equal length, by index",
     "{ msg_type := 36 with 36 matched, ies := { { tag := T_IMSI (1) with T_IMSI (1) matched, len := 8 with ? "
     "matched, val := { imsi := '1234'H with '1235'H unmatched } }, { tag := T_CAUSE (2) with T_NAME (96) "
     "unmatched, len := 1 with ? matched, val := { cause := 5 with (6 .. 7) unmatched } } } }",
     0,
     "M differs from the expected one: ies[0].val.imsi '1234'H, expected '1235'H; ies[1].tag T_CAUSE (2), "
     "expected T_NAME (96); ies[1].val.cause 5, expected (6 .. 7)"},
    {"IE missing from a list",
     "{ msg_type := 36 with 36 matched, ies := { { tag := T_IMSI (1), len := 8, val := { imsi := '1234'H } }, "
     "{ tag := T_CAUSE (2), len := 1, val := { cause := 5 } } } with { { tag := T_IMSI (1), len := ?, val := "
     "{ imsi := '1234'H } }, { tag := T_CAUSE (2), len := ?, val := { cause := 5 } }, { tag := T_NAME (96), "
     "len := ?, val := { source_name := '4D5343'O (\"MSC\") } } } unmatched }",
     0, "M differs from the expected one: ies: source_name missing, expected '4D5343'O (\"MSC\")"},
    {"IE added to a list",
     "{ msg_type := 4 with 4 matched, ies := { { tag := T_IMSI (1), len := 8, val := { imsi := '1234'H } }, "
     "{ tag := T_CAUSE (2), len := 1, val := { cause := 5 } } } with { { tag := T_IMSI (1), len := ?, val := "
     "{ imsi := '1234'H } } } unmatched }",
     0, "M differs from the expected one: ies: cause 5 not expected"},
    {"IE changed in a list of another length: the paired element's field",
     "{ ies := { { tag := T_IMSI (1), len := 8, val := { imsi := '1234'H } }, { tag := T_STATE (49), len := 1, "
     "val := { session_state := CONTINUE (2) } } } with { { tag := T_IMSI (1), len := ?, val := { imsi := '1234'H } "
     "}, { tag := T_STATE (49), len := ?, val := { session_state := END (3) } }, { tag := T_SS (53), len := ?, "
     "val := { ss_info := ? } } } unmatched }",
     0,
     "M differs from the expected one: ies: session_state CONTINUE (2), expected END (3); ies: ss_info missing, "
     "expected present"},
    {"list against allowed lists: the closest form",
     "{ ies := { { tag := T_IMSI (1), len := 8, val := { imsi := '1234'H } }, { tag := T_STATE (49), len := 1, "
     "val := { session_state := CONTINUE (2) } } } with ({ { tag := T_IMSI (1), len := ?, val := { imsi := '1234'H "
     "} }, { tag := T_STATE (49), len := ?, val := { session_state := END (3) } } }, { { tag := T_IMSI (1), "
     "len := ?, val := { imsi := '1234'H } }, { tag := T_STATE (49), len := ?, val := { session_state := END (3) "
     "} }, { tag := T_SS (53), len := ?, val := { ss_info := ? } } }) unmatched }",
     0,
     "M differs from the expected one: ies (closest of 2 allowed forms): session_state CONTINUE (2), expected END (3)"},
    {"a paired element's other field, with an open template beside it",
     "{ l := { { id := 3, crit := reject, v := { a := 1 } }, { id := 4, crit := ignore, v := { b := 2 } } } with "
     "{ { id := 3, crit := ignore, v := ? } } unmatched }",
     0,
     "M differs from the expected one: l: element id := 3: crit reject, expected ignore; l: b 2 not expected"},
    {"list with a wildcard: no extra element is reported",
     "{ l := { 1, 2, 3 } with { 4, * } unmatched }", 0,
     "M differs from the expected one: l: element 4 missing"},
    {"a set, with the runtime's hints after it",
     "{ s := { { x := 1, o := omit }, { x := 2, o := 'AA'O } } with { { x := 1, o := omit }, { x := 3, o := ? } } "
     "unmatched Some hints to find the reason of mismatch: { value elements that have no pairs in the template: "
     "{ x := 2, o := 'AA'O } at index 1, matching value <-> template index pairs: { 0 <-> 0 } } }",
     0,
     "M differs from the expected one: s: no element with x := 3, expected { x := 3, o := ? }; "
     "s: element { x := 2, o := 'AA'O } not expected"},
    {"the message as a whole is another alternative", "{ b := \"x\" } with { a := 1 } unmatched", 1,
     "M differs from the expected one: the message is b, expected a"},
    {"a path shorter than the part left out keeps its last component",
     "{ discriminator := '0101'B with '0110'B unmatched, msgs := { mm := ? with ? matched } }", 3,
     "M differs from the expected one: discriminator '0101'B, expected '0110'B"},
    {"an octet string's text of control characters is left out",
     "{ msgs := { mm := { locationUpdateReject := { rejectCause := '0B'O (\"\\v\") with '11'O unmatched } } } }", 3,
     "M differs from the expected one: rejectCause '0B'O, expected '11'O"},
    {"one more field than shown",
     "{ a := 1 with 2 unmatched, b := 1 with 2 unmatched, c := 1 with 2 unmatched, d := 1 with 2 unmatched }", 0,
     "M differs from the expected one: a 1, expected 2; b 1, expected 2; c 1, expected 2; "
     "... (1 more field differs, see the log)"},
    {"a truncated log is not read", "{ s := \"abc\" with \"ab", 0, "M differs from the expected one (see the log)"},
    {"a value that matched", "{ t := 1 with 1 matched }", 0, "M differs from the expected one (see the log)"},
};

TEST(MatchDiff, ReasonsFromDetailedLogs)
{
  // EXPECT rather than ASSERT lets the remaining rows run after one fails, and the name tells
  // which row it was.
  for (const Case& c : c_cases) {
    // The final 3 limits how many differences are spelled out. Four unmatched fields a to d give
    // a, b and c plus "1 more field differs"; five give three plus "2 more fields differ".
    EXPECT_EQ(match_diff::reason("M", c.log, c.skip, 3), c.reason) << c.name;
  }
}

// A value too long for one line is cut and marked with three dots, while the short template beside
// it stays whole.
TEST(MatchDiff, LongValuesAreShortened)
{
  // 203 characters: the opening quote, 200 times A, the closing quote and the O.
  std::string v = "'" + std::string(200, 'A') + "'O";
  std::string r = match_diff::reason("M", "{ o := " + v + " with 'BB'O unmatched }", 0, 3);
  // What remains is the quote, 68 times A and three dots, 72 characters together; the closing
  // quote and the O are cut away. A different limit in the shortening changes the 68 here.
  EXPECT_EQ(r, "M differs from the expected one: o '" + std::string(68, 'A') + "..., expected 'BB'O");
}

// Tests parse directly, below the wording added by reason: paths are complete and start with a
// dot, and omit and ? are still as the log has them.
TEST(MatchDiff, EntriesKeepPathValueAndTemplate)
{
  std::vector<match_diff::Entry> e;
  // The log has three value and template pairs, one of them matched. The first pair sits inside a
  // list and has braces, a comma and parentheses in its own text, so splitting at the first comma
  // or brace would break it. ASSERT stops the test here, since the checks below need the parsed
  // entries.
  ASSERT_TRUE(match_diff::parse(
      "{ a := { b := { { x := 1 } with { x := (2, 3) } unmatched, 5 with 5 matched } }, c := omit with ? unmatched }",
      e));
  // The matched pair, 5 with 5, leaves no entry. This must be an ASSERT because e[0] and e[1] are
  // read next.
  ASSERT_EQ(e.size(), 2u);
  // A list index follows the field name directly, without a dot, and counts from zero.
  EXPECT_EQ(e[0].path, ".a.b[0]");
  EXPECT_EQ(e[0].value, "{ x := 1 }");
  // The template is kept whole, including the comma inside its value list.
  EXPECT_EQ(e[0].tmpl, "{ x := (2, 3) }");
  EXPECT_EQ(e[1].path, ".c");
  EXPECT_EQ(e[1].value, "omit");
  // Left as ?, which reason would turn into "expected present".
  EXPECT_EQ(e[1].tmpl, "?");
}

}  // namespace
