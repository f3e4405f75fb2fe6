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
  const char* name;
  const char* pattern;
  const char* subject;
  // Per match: its text, then the text of each group.
  std::vector<std::vector<std::string>> matches;
  std::optional<bool> case_sensitive = {};
  std::optional<bool> multiline = {};
  std::optional<bool> global = {};
};

void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.name; }

class RegexMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegexMatchTest, FindsEveryMatchWithItsGroups) {
  const MatchCase& row = GetParam();
  RegexObject regex;
  ASSERT_TRUE(regex.Create(Utf8ToAnsi(row.pattern), Utf8ToAnsi(row.subject), row.case_sensitive,
                           row.multiline, row.global));
  ASSERT_EQ(regex.MatchCount(), static_cast<int>(row.matches.size()));
  for (std::size_t i = 0; i < row.matches.size(); ++i) {
    const int match = static_cast<int>(i) + 1;
    const std::vector<std::string>& expected = row.matches[i];
    EXPECT_EQ(AnsiToUtf8(regex.MatchText(match)), expected[0]) << "match " << match;
    EXPECT_EQ(regex.SubMatchCount(), static_cast<int>(expected.size()) - 1);
    for (std::size_t group = 1; group < expected.size(); ++group) {
      EXPECT_EQ(AnsiToUtf8(regex.SubMatchText(match, static_cast<int>(group))), expected[group])
          << "match " << match << " group " << group;
    }
  }
}

const char kProvinceRows[] =
    "A=广东省,B=600101\"},{\"A=广西壮族自治区,B=600302\"},{\"A=新疆维吾尔自治区,B=600303\"},{"
    "\"A=内蒙古自治区,B=600402\"}]";

INSTANTIATE_TEST_SUITE_P(
    Patterns, RegexMatchTest,
    ::testing::Values(
        MatchCase{"nothing_matches", "1\\d{10}", "no digits here", {}},
        MatchCase{"province_rows",
                  "A=(.*?),B=(\\d*).*?",
                  kProvinceRows,
                  {{"A=广东省,B=600101", "广东省", "600101"},
                   {"A=广西壮族自治区,B=600302", "广西壮族自治区", "600302"},
                   {"A=新疆维吾尔自治区,B=600303", "新疆维吾尔自治区", "600303"},
                   {"A=内蒙古自治区,B=600402", "内蒙古自治区", "600402"}}},
        MatchCase{"pool_leaves_twelfth_digit", "1\\d{10}", "100123456789", {{"10012345678"}}},
        MatchCase{"pool_twice_in_one_run",
                  "1\\d{10}",
                  "1001234567810012345678",
                  {{"10012345678"}, {"10012345678"}}},
        MatchCase{"pool_short_run", "1\\d{10}", "1234567890", {}},
        MatchCase{"match_starts_inside_run", "1\\d*(\\d)\\1\\1\\d*", "2100012", {{"100012", "0"}}},
        MatchCase{"greedy_group_takes_last_place",
                  "1\\d*(\\d)\\1\\1\\d*",
                  "13800001111",
                  {{"13800001111", "1"}}},
        MatchCase{"dot_takes_whole_characters", "..$", "a中", {{"a中"}}},
        // 亅 ends in the byte of "|": a byte matcher would stop inside it.
        MatchCase{"lazy_stops_at_characters", "(.*?)\\|", "x亅y|z", {{"x亅y|", "x亅y"}}},
        MatchCase{"case_folds_ascii_and_wide_letters", "abc中ｘα", "ABC中ＸΑ", {{"ABC中ＸΑ"}}},
        MatchCase{"case_sensitive_on_request", "abc中", "ABC中", {}, true},
        MatchCase{"digit_class_is_ascii", "\\d+", "１２3４", {{"3"}}},
        MatchCase{"dot_stops_at_line_feed", "a.b", "a\nb a\rb", {{"a\rb"}}},
        MatchCase{"multiline_anchors", "^\\d", "1\n2", {{"1"}, {"2"}}},
        // A line feed at the very end starts one more (empty) line.
        MatchCase{"multiline_line_after_last_feed", "^\\d*$", "1\n2\n", {{"1"}, {"2"}, {""}}},
        MatchCase{"single_line_on_request", "^\\d", "1\n2", {{"1"}}, {}, false},
        MatchCase{"first_match_only_on_request", "\\d", "a1b2", {{"1"}}, {}, {}, false},
        // After an empty match the search goes on one character further.
        MatchCase{"empty_matches_step_a_character", "x*", "中x", {{""}, {"x"}, {""}}},
        MatchCase{"empty_match_is_not_retried", "\\d*|a", "a", {{""}, {""}}},
        MatchCase{"group_without_part_is_empty", "(a)|(b)", "b", {{"b", "", "b"}}},
        MatchCase{"unset_backreference_matches_empty", "(a)?\\1b", "b", {{"b", ""}}}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
