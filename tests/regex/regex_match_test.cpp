// What RegexObject matches: one table of patterns and subjects, each row
// with every match and its groups.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "regex/regex_object.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

// Texts in the table are UTF-8; the object sees them in code page 936.
struct MatchCase {
  // Shown by PrintTo in failure output.
  const char* name;
  // Pattern and subject are written in UTF-8 and converted with Utf8ToAnsi before Create.
  const char* pattern;
  const char* subject;
  // Per match: its text, then the text of each group.
  std::vector<std::vector<std::string>> matches;
  // nullopt leaves Create's own setting. The rows show that the defaults fold case, treat each
  // line as having its own anchors and find every match. The three flags are passed in that order.
  std::optional<bool> case_sensitive = {};
  std::optional<bool> multiline = {};
  std::optional<bool> global = {};
};

// gtest uses this to print a parameter, so a failing row is named instead of dumped byte by byte.
void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.name; }

class RegexMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Create must succeed and the match count must equal the row's count before any texts are
// compared. Each text is converted back to UTF-8 so that it can be compared with the table.
TEST_P(RegexMatchTest, FindsEveryMatchWithItsGroups) {
  const MatchCase& row = GetParam();
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Utf8ToAnsi(row.pattern), Utf8ToAnsi(row.subject), row.case_sensitive,
                           row.multiline, row.global));
  ASSERT_EQ(regex.MatchCount(), static_cast<int>(row.matches.size()));
  for (std::size_t i = 0; i < row.matches.size(); ++i) {
    // Matches are numbered from 1, so the first row entry is match 1.
    const int match = static_cast<int>(i) + 1;
    const std::vector<std::string>& expected = row.matches[i];
    EXPECT_EQ(AnsiToUtf8(regex.MatchText(match)), expected[0]) << "match " << match;
    // The group count is one figure for the whole object, not per match. Each entry lists the
    // whole match and then its groups, hence the minus one.
    EXPECT_EQ(regex.SubMatchCount(), static_cast<int>(expected.size()) - 1);
    // A group that took no part is expected as "", as in group_without_part_is_empty.
    for (std::size_t group = 1; group < expected.size(); ++group) {
      EXPECT_EQ(AnsiToUtf8(regex.SubMatchText(match, static_cast<int>(group))), expected[group])
          << "match " << match << " group " << group;
    }
  }
}

// The lazy (.*?) stops at the first ",B=" and (\d*) takes the whole code. The trailing .*? takes
// nothing, so each match ends right after its digits. The text begins in the middle of a row, and
// the first row is still found.
const char kProvinceRows[] =
    "A=广东省,B=600101\"},{\"A=广西壮族自治区,B=600302\"},{\"A=新疆维吾尔自治区,B=600303\"},{"
    "\"A=内蒙古自治区,B=600402\"}]";

// pool_leaves_twelfth_digit shows that 1\d{10} takes 11 of the 12 digits and leaves the last.
// match_starts_inside_run starts at the '1' of "2100012", giving "100012" with group "0" from the
// three zeros. In greedy_group_takes_last_place, \d* keeps as much as it can, so the group is the
// last triple, "1".
INSTANTIATE_TEST_SUITE_P(
    Patterns, RegexMatchTest,
    ::testing::Values(MatchCase{.name = "nothing_matches",
                                .pattern = "1\\d{10}",
                                .subject = "no digits here",
                                .matches = {}},
                      MatchCase{
                          .name = "province_rows",
                          .pattern = "A=(.*?),B=(\\d*).*?",
                          .subject = kProvinceRows,
                          .matches = {{"A=广东省,B=600101", "广东省", "600101"},
                                      {"A=广西壮族自治区,B=600302", "广西壮族自治区", "600302"},
                                      {"A=新疆维吾尔自治区,B=600303", "新疆维吾尔自治区", "600303"},
                                      {"A=内蒙古自治区,B=600402", "内蒙古自治区", "600402"}}},
                      MatchCase{.name = "pool_leaves_twelfth_digit",
                                .pattern = "1\\d{10}",
                                .subject = "100123456789",
                                .matches = {{"10012345678"}}},
                      MatchCase{.name = "pool_twice_in_one_run",
                                .pattern = "1\\d{10}",
                                .subject = "1001234567810012345678",
                                .matches = {{"10012345678"}, {"10012345678"}}},
                      MatchCase{.name = "pool_short_run",
                                .pattern = "1\\d{10}",
                                .subject = "1234567890",
                                .matches = {}},
                      MatchCase{.name = "match_starts_inside_run",
                                .pattern = "1\\d*(\\d)\\1\\1\\d*",
                                .subject = "2100012",
                                .matches = {{"100012", "0"}}},
                      MatchCase{.name = "greedy_group_takes_last_place",
                                .pattern = "1\\d*(\\d)\\1\\1\\d*",
                                .subject = "13800001111",
                                .matches = {{"13800001111", "1"}}},
                      MatchCase{.name = "dot_takes_whole_characters",
                                .pattern = "..$",
                                .subject = "a中",
                                .matches = {{"a中"}}},
                      // 亅 ends in the byte of "|": a byte matcher would stop inside it.
                      MatchCase{.name = "lazy_stops_at_characters",
                                .pattern = "(.*?)\\|",
                                .subject = "x亅y|z",
                                .matches = {{"x亅y|", "x亅y"}}},
                      MatchCase{.name = "case_folds_ascii_and_wide_letters",
                                .pattern = "abc中ｘα",
                                .subject = "ABC中ＸΑ",
                                .matches = {{"ABC中ＸΑ"}}},
                      MatchCase{.name = "case_sensitive_on_request",
                                .pattern = "abc中",
                                .subject = "ABC中",
                                .matches = {},
                                .case_sensitive = true},
                      MatchCase{.name = "digit_class_is_ascii",
                                .pattern = "\\d+",
                                .subject = "１２3４",
                                .matches = {{"3"}}},
                      MatchCase{.name = "dot_stops_at_line_feed",
                                .pattern = "a.b",
                                .subject = "a\nb a\rb",
                                .matches = {{"a\rb"}}},
                      MatchCase{.name = "multiline_anchors",
                                .pattern = "^\\d",
                                .subject = "1\n2",
                                .matches = {{"1"}, {"2"}}},
                      // A line feed at the very end starts one more (empty) line.
                      MatchCase{.name = "multiline_line_after_last_feed",
                                .pattern = "^\\d*$",
                                .subject = "1\n2\n",
                                .matches = {{"1"}, {"2"}, {""}}},
                      MatchCase{.name = "single_line_on_request",
                                .pattern = "^\\d",
                                .subject = "1\n2",
                                .matches = {{"1"}},
                                .case_sensitive = {},
                                .multiline = false},
                      MatchCase{.name = "first_match_only_on_request",
                                .pattern = "\\d",
                                .subject = "a1b2",
                                .matches = {{"1"}},
                                .case_sensitive = {},
                                .multiline = {},
                                .global = false},
                      // After an empty match the search goes on one character further.
                      MatchCase{.name = "empty_matches_step_a_character",
                                .pattern = "x*",
                                .subject = "中x",
                                .matches = {{""}, {"x"}, {""}}},
                      MatchCase{.name = "empty_match_is_not_retried",
                                .pattern = "\\d*|a",
                                .subject = "a",
                                .matches = {{""}, {""}}},
                      MatchCase{.name = "group_without_part_is_empty",
                                .pattern = "(a)|(b)",
                                .subject = "b",
                                .matches = {{"b", "", "b"}}},
                      MatchCase{.name = "unset_backreference_matches_empty",
                                .pattern = "(a)?\\1b",
                                .subject = "b",
                                .matches = {{"b", ""}}}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
