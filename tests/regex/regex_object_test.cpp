// RegexObject's answers around the matches: failures, the quote placeholder,
// group counts, out-of-range indexes, positions and replacement.
#include "regex/regex_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textutil/codepage.h"

namespace vostrel {
namespace {

// Converts a UTF-8 literal into the code page 936 text RegexObject works on. ASCII bytes are the
// same in both, so pure-ASCII arguments are passed unconverted.
Text A(const char* utf8) { return Utf8ToAnsi(utf8); }

// Before any Create, ReplaceMatches gives "", not the replacement.
TEST(RegexObjectTest, BeforeAnyCreateEverythingIsEmpty) {
  RegexObject regex;
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
}

// A failed Create drops the earlier matches and groups, yet GetPattern returns the rejected
// pattern.
TEST(RegexObjectTest, InvalidPatternGivesNoMatchesAndKeepsItsText) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(\\d)", "12"));
  EXPECT_FALSE(regex.Create("(\\d", "12"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
  EXPECT_EQ(regex.GetPattern(), "(\\d");
}

// Create's result tells an invalid pattern from one that merely matched nothing.
TEST(RegexObjectTest, PatternThatMatchesNothingSucceeds) {
  RegexObject regex;
  EXPECT_TRUE(regex.Create("1\\d{10}", "abc"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
}

// "#引号" becomes a double quote only when the last argument is true, and GetPattern then shows the
// substituted pattern. With the placeholder on, the quoted subject matches; with it off, only the
// literal subject does.
TEST(RegexObjectTest, QuotePlaceholderStandsForAQuoteOnlyWhenAsked) {
  const Text pattern = A("code=#引号(\\d+)#引号");
  const Text quoted = "code=\"42\"";
  const Text literal = A("code=#引号42#引号");
  struct Row {
    bool placeholder;
    Text subject;
    int count;
  };
  for (const Row& row : std::vector<Row>{
           {true, quoted, 1}, {true, literal, 0}, {false, literal, 1}, {false, quoted, 0}}) {
    RegexObject regex;
    // The three empty arguments keep the default case, line and global settings.
    EXPECT_TRUE(regex.Create(pattern, row.subject, {}, {}, {}, row.placeholder));
    EXPECT_EQ(regex.MatchCount(), row.count) << row.placeholder << " " << row.subject;
    if (row.count == 1) {
      EXPECT_EQ(regex.SubMatchText(1, 1), "42");
    }
    EXPECT_EQ(regex.GetPattern(), row.placeholder ? Text("code=\"(\\d+)\"") : pattern);
  }
}

// The pattern has two groups, yet the count is 0 when nothing matched.
TEST(RegexObjectTest, SubMatchCountIsTheGroupCountOnceSomethingMatched) {
  RegexObject regex;
  regex.Create("A=(.*?),B=(\\d*)", "A=x,B=1");
  EXPECT_EQ(regex.SubMatchCount(), 2);
  regex.Create("A=(.*?),B=(\\d*)", "nothing");
  EXPECT_EQ(regex.SubMatchCount(), 0);
  regex.Create("\\d", "7");
  EXPECT_EQ(regex.SubMatchCount(), 0);
}

// A match outside 1 to MatchCount or a group outside 1 to SubMatchCount gives "" and writes -2 to
// the position. The preset 7 shows the position is overwritten. Match 0 is not the whole match
// here.
TEST(RegexObjectTest, OutOfRangeIndexesGiveEmptyTextAndNoPosition) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(a)(b)", "ab ab"));
  ASSERT_EQ(regex.MatchCount(), 2);
  const std::vector<std::pair<int, int>> outside = {{0, 1},  {-1, 1}, {3, 1}, {1, 0},
                                                    {1, -1}, {1, 3},  {2, 99}};
  for (const auto& [match, group] : outside) {
    int position = 7;
    EXPECT_EQ(regex.SubMatchText(match, group, &position), "") << match << "," << group;
    EXPECT_EQ(position, -2);
  }
  for (int match : {0, -5, 3}) {
    int position = 7;
    EXPECT_EQ(regex.MatchText(match, &position), "") << match;
    EXPECT_EQ(position, -2);
  }
}

// After the second Create the old pattern, matches and groups are all gone, and the replacement
// works on the new subject.
TEST(RegexObjectTest, CreateAgainReplacesEverything) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(\\d)(\\d)", "12 34"));
  ASSERT_EQ(regex.MatchCount(), 2);
  ASSERT_TRUE(regex.Create("[a-z]", A("中x")));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "x");
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.GetPattern(), "[a-z]");
  EXPECT_EQ(regex.ReplaceMatches("-"), A("中-"));
}

// Positions are byte offsets in code page 936, found from the match itself,
// so an earlier copy of the same text does not count.
TEST(RegexObjectTest, PositionsAreByteOffsetsOfTheMatchAndOfTheGroup) {
  struct Row {
    const char* pattern;
    const char* subject;
    int match;
    int group;  // 0: the whole match
    int position;
  };
  // Each 中 or 文 is two bytes. In "中中aa" the first 'a' is at 4. In "中文123文45" the second 文 starts
  // at 2 + 2 + 3 = 7 and its digits at 9. In "13800001111" the greedy \d* leaves the group at 8. A
  // group that took no part gives -2.
  const std::vector<Row> rows = {
      {.pattern = "a", .subject = "中中aa", .match = 1, .group = 0, .position = 4},
      {.pattern = "a", .subject = "中中aa", .match = 2, .group = 0, .position = 5},
      {.pattern = "文(\\d+)", .subject = "中文123文45", .match = 1, .group = 0, .position = 2},
      {.pattern = "文(\\d+)", .subject = "中文123文45", .match = 1, .group = 1, .position = 4},
      {.pattern = "文(\\d+)", .subject = "中文123文45", .match = 2, .group = 0, .position = 7},
      {.pattern = "文(\\d+)", .subject = "中文123文45", .match = 2, .group = 1, .position = 9},
      {.pattern = "1\\d*(\\d)\\1\\1\\d*",
       .subject = "13800001111",
       .match = 1,
       .group = 1,
       .position = 8},
      {.pattern = "(x)|(y)", .subject = "中y", .match = 1, .group = 2, .position = 2},
      {.pattern = "(x)|(y)", .subject = "中y", .match = 1, .group = 1, .position = -2},
  };
  for (const Row& row : rows) {
    RegexObject regex;
    ASSERT_TRUE(regex.Create(A(row.pattern), A(row.subject)));
    // 99 is never a correct answer, so a position that is not written fails the check.
    int position = 99;
    if (row.group == 0) {
      regex.MatchText(row.match, &position);
    } else {
      regex.SubMatchText(row.match, row.group, &position);
    }
    EXPECT_EQ(position, row.position) << row.pattern << " over " << row.subject << " match "
                                      << row.match << " group " << row.group;
  }
}

// $n and $& insert groups and the whole match; $` and $' insert the text before and after it; $$
// gives one '$'. $0, $3 past the group count and a lone $ stay literal. "$10" with one group reads
// as $1 followed by "0", and an unset group inserts "". No match returns the subject unchanged,
// and x* over "ab" matches empty three times, giving "-a-b-".
TEST(RegexObjectTest, ReplaceMatchesExpandsDollarReferences) {
  struct Row {
    const char* pattern;
    const char* subject;
    const char* replacement;
    const char* expected;
    bool global = true;
  };
  const std::vector<Row> rows = {
      {.pattern = "(\\d)(\\d)", .subject = "a12b34", .replacement = "$2$1", .expected = "a21b43"},
      {.pattern = "(\\d)",
       .subject = "x5",
       .replacement = "[$$|$&|$0|$3|$1|$]",
       .expected = "x[$|5|$0|$3|5|$]"},
      {.pattern = "b", .subject = "abc", .replacement = "[$`$']", .expected = "a[ac]c"},
      {.pattern = "(a)", .subject = "a", .replacement = "$10", .expected = "a0"},
      {.pattern = "(a)|(b)", .subject = "b", .replacement = "<$1$2>", .expected = "<b>"},
      {.pattern = "省", .subject = "广东省", .replacement = "市", .expected = "广东市"},
      {.pattern = "\\d", .subject = "1a2", .replacement = "x", .expected = "xa2", .global = false},
      {.pattern = "\\d", .subject = "none", .replacement = "x", .expected = "none"},
      {.pattern = "x*", .subject = "ab", .replacement = "-", .expected = "-a-b-"},
  };
  for (const Row& row : rows) {
    RegexObject regex;
    // The fifth argument is the global flag. With it false, only the first match is replaced.
    ASSERT_TRUE(regex.Create(A(row.pattern), A(row.subject), {}, {}, row.global));
    EXPECT_EQ(AnsiToUtf8(regex.ReplaceMatches(A(row.replacement))), row.expected)
        << row.pattern << " over " << row.subject << " with " << row.replacement;
  }
}

}  // namespace
}  // namespace vostrel
