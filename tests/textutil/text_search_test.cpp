// Searching, replacing and splitting: the character walk (a byte of 0x80 or
// above takes the next byte with it), the two case flags and the position
// rules.
#include <gtest/gtest.h>

#include <optional>

#include "case_name.h"
#include "textutil/text.h"

namespace vostrel {
namespace {

// "\x81|" and "\x81" "a" are double-byte characters whose second byte looks
// like ASCII; "\xB1\xB1" is the character for north.
struct FindCase {
  const char* name;
  Text text;
  Text sought;
  // A 1-based byte position to start searching from. std::nullopt, zero or a negative value all
  // search from the first byte.
  std::optional<int> start;
  bool ignore_case;
  // The 1-based byte position of the match, or -1 when there is none.
  int expected;
};

class FindTextTest : public testing::TestWithParam<FindCase> {};

// FindText steps one byte for a byte below 0x80 and two bytes otherwise, and tries a match at each
// step. A match that starts on a second byte, or one that would straddle two characters, is
// therefore not found.
TEST_P(FindTextTest, FindsFirstOccurrenceAtCharacterStart) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindText(c.text, c.sought, c.start, c.ignore_case), c.expected);
}

// In "\x81|\x81||" the characters start at bytes 1, 3 and 5, so the only "|" standing alone is at
// 5. An empty sought text gives 1 when the start lies inside a non-empty text, and -1 otherwise.
// In "ab\xB0" the lone lead byte at the end has no second byte, so the search stops before it.
// Ignoring case folds ASCII letters only, second bytes included: "[" and "{" differ by 0x20 but
// are not letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    testing::Values(
        FindCase{"PlainMatch", "abcabc", "ca", std::nullopt, false, 3},
        FindCase{"NotFound", "abcabc", "x", std::nullopt, false, -1},
        FindCase{"SoughtLongerThanText", "ab", "abc", std::nullopt, false, -1},
        FindCase{"MatchAtVeryEnd", "abcd", "cd", std::nullopt, false, 3},
        FindCase{"EmptySought", "0123456789", "", std::nullopt, false, 1},
        FindCase{"EmptySoughtWithStart5", "0123456789", "", 5, false, 1},
        FindCase{"EmptySoughtInEmptyText", "", "", std::nullopt, false, -1},
        FindCase{"EmptySoughtStartPastEnd", "abc", "", 4, false, -1},
        FindCase{"SoughtInEmptyText", "", "a", std::nullopt, false, -1},
        FindCase{"StartPastEnd", "abc", "c", 4, false, -1},
        FindCase{"StartOnLastByte", "abc", "c", 3, false, 3},
        FindCase{"StartZeroSearchesFromFirst", "abc", "a", 0, false, 1},
        FindCase{"NegativeStartSearchesFromFirst", "abc", "a", -7, false, 1},
        FindCase{"PositionCountsFromWholeText", "abcdefghijkXYZopqrst", "XYZ", 8, false, 12},
        FindCase{"StartSkipsEarlierOccurrence", "ab-ab", "ab", 2, false, 4},
        FindCase{"SecondByteIsNotACharacterStart", "\x81|\x81|", "|", std::nullopt, false, -1},
        FindCase{"MatchAfterDoubleByteCharacters", "\x81|\x81||", "|", std::nullopt, false, 5},
        FindCase{"StartOnSecondByteIsTakenAsCharacterStart", "\x81|", "|", 2, false, 2},
        FindCase{"DoubleByteSought", "a\xB1\xB1\xBE\xA9", "\xBE\xA9", std::nullopt, false, 4},
        FindCase{"DoubleByteSoughtNotAcrossCharacters", "\xB0\xB1\xB1\xA9", "\xB1\xB1",
                 std::nullopt, false, -1},
        FindCase{"LowerCaseNotFoundWhenFlagFalse", "x: set-cookie: a", "Set-Cookie", std::nullopt,
                 false, -1},
        FindCase{"LowerCaseFoundWhenFlagTrue", "x: set-cookie: a", "Set-Cookie", std::nullopt, true,
                 4},
        FindCase{"IgnoreCaseOnlyFoldsLetters", "[", "{", std::nullopt, true, -1},
        FindCase{"IgnoreCaseFoldsSecondBytes", "\x81q", "\x81Q", std::nullopt, true, 1},
        FindCase{"SecondBytesCaseSensitiveWhenFlagFalse", "\x81q", "\x81Q", std::nullopt, false,
                 -1},
        FindCase{"SearchEndsAtTrailingLoneLeadByte", "ab\xB0", "\xB0", std::nullopt, false, -1},
        FindCase{"MatchBeforeTrailingLoneLeadByte", "ab\xB0", "b", std::nullopt, false, 2}),
    test::CaseName());

struct ReplaceCase {
  const char* name;
  Text text;
  Text sought;
  // std::nullopt deletes each match.
  std::optional<Text> replacement;
  std::optional<int> start;
  // std::nullopt, or any negative count, replaces every match. Zero replaces none.
  std::optional<int> count;
  // Note the sense: true keeps case, the opposite of FindText's ignore_case flag.
  bool case_sensitive;
  Text expected;
};

class ReplaceSubtextTest : public testing::TestWithParam<ReplaceCase> {};

// Bytes before `start` are copied unchanged. From there, each match at a character start is
// replaced and the scan resumes after it. So "aaa" with "aa" gives "ba", and the replacement is
// never scanned again.
TEST_P(ReplaceSubtextTest, ReplacesNonOverlappingOccurrences) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceSubtext(c.text, c.sought, c.replacement, c.start, c.count, c.case_sensitive),
            c.expected);
}

constexpr auto kAll = std::nullopt;

// A start of 0 counts as 1, and a start past the end copies the text as it is. A lone lead byte at
// the end is dropped when the scan walks onto it ("a-\xB0" gives "a+"). It is kept when the scan
// stops earlier: when the sought text is longer than what remains, or when the count is used up,
// the rest is copied whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceSubtextTest,
    testing::Values(
        ReplaceCase{"EveryOccurrence", "a-b-c", "-", "+", 1, kAll, true, "a+b+c"},
        ReplaceCase{"RewritesEveryCapitalisationWhenFlagFalse",
                    "set-cookie: a\r\nSET-COOKIE: b\r\nSet-cookie: c", "Set-Cookie", "Set-Cookie",
                    std::nullopt, kAll, false, "Set-Cookie: a\r\nSet-Cookie: b\r\nSet-Cookie: c"},
        ReplaceCase{"ChangesNothingWhenFlagTrue", "set-cookie: a\r\nSET-COOKIE: b", "Set-Cookie",
                    "Set-Cookie", std::nullopt, kAll, true, "set-cookie: a\r\nSET-COOKIE: b"},
        ReplaceCase{"EmptySoughtGivesCopy", "abc", "", "x", std::nullopt, kAll, true, "abc"},
        ReplaceCase{"EmptyTextGivesEmpty", "", "a", "x", std::nullopt, kAll, true, ""},
        ReplaceCase{"NonOverlapping", "aaa", "aa", "b", std::nullopt, kAll, true, "ba"},
        ReplaceCase{"ReplacementNotScannedAgain", "aba", "a", "aa", std::nullopt, kAll, true,
                    "aabaa"},
        ReplaceCase{"LeftOutReplacementDeletes", "a; b; c", "; ", std::nullopt, std::nullopt, kAll,
                    true, "abc"},
        ReplaceCase{"StartKeepsEarlierBytes", "abab", "a", "x", 2, kAll, true, "abxb"},
        ReplaceCase{"StartZeroCountsAsOne", "abab", "a", "x", 0, kAll, true, "xbxb"},
        ReplaceCase{"StartOnLastByte", "abab", "b", "x", 4, kAll, true, "abax"},
        ReplaceCase{"StartPastEndGivesCopy", "abab", "b", "x", 5, kAll, true, "abab"},
        ReplaceCase{"CountLimitsReplacements", "a-b-c-d", "-", "+", std::nullopt, 2, true,
                    "a+b+c-d"},
        ReplaceCase{"CountZeroGivesCopy", "a-b", "-", "+", std::nullopt, 0, true, "a-b"},
        ReplaceCase{"NegativeCountMeansEvery", "a-b-c", "-", "+", std::nullopt, -3, true, "a+b+c"},
        ReplaceCase{"SecondByteIsNotACharacterStart", "\x81qq", "q", "z", std::nullopt, kAll, true,
                    "\x81qz"},
        ReplaceCase{"StartOnSecondByteIsTakenAsCharacterStart", "\x81q", "q", "z", 2, kAll, true,
                    "\x81z"},
        ReplaceCase{"DoubleByteSoughtAndReplacement", "\xB1\xB1\xBE\xA9", "\xBE\xA9", "\xB1\xB1",
                    std::nullopt, kAll, true, "\xB1\xB1\xB1\xB1"},
        ReplaceCase{"ScanReachingTrailingLoneLeadByteLeavesItOut", "a-\xB0", "-", "+", std::nullopt,
                    kAll, true, "a+"},
        ReplaceCase{"ScanEndingBeforeTrailingLoneLeadByteKeepsIt", "ab\xB0", "xy", "z",
                    std::nullopt, kAll, true, "ab\xB0"},
        ReplaceCase{"RestAfterCountKeepsTrailingLoneLeadByte", "a-b\xB0", "-", "+", std::nullopt, 1,
                    true, "a+b\xB0"}),
    test::CaseName());

struct SplitCase {
  const char* name;
  Text text;
  // std::nullopt splits at "," and an empty separator leaves the text whole.
  std::optional<Text> separator;
  // std::nullopt means no limit. Zero or a negative limit gives no elements.
  std::optional<int> limit;
  TextArray expected;
};

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

// SplitText cuts at separators found at character starts. A separator at the start gives a leading
// empty element, but one at the very end adds nothing. An empty text gives no elements, and a
// limit keeps only the first elements.
TEST_P(SplitTextTest, SplitsAtSeparatorsAtCharacterStarts) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitText(c.text, c.separator, c.limit), c.expected);
}

// In "1|\x81|2" the second "|" is the second byte of a double-byte character, so the text splits
// only at the first one. A lone lead byte at the end stays in the last element.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    testing::Values(
        SplitCase{"SeparatorAtEndAddsNoElement", "a;b;", ";", std::nullopt, {"a", "b"}},
        SplitCase{"SeparatorAtStartGivesEmptyElement", ";a", ";", std::nullopt, {"", "a"}},
        SplitCase{"TwoSeparatorsGiveEmptyElement", "a;;b", ";", std::nullopt, {"a", "", "b"}},
        SplitCase{"SeparatorAloneGivesOneEmptyElement", ";", ";", std::nullopt, {""}},
        SplitCase{"EmptyTextGivesNoElements", "", ";", std::nullopt, {}},
        SplitCase{"NoSeparatorGivesWholeText", "a\nb\rc", "\r\n", std::nullopt, {"a\nb\rc"}},
        SplitCase{"MultiByteSeparator", "k: v\r\nx: y\r\n", "\r\n", std::nullopt, {"k: v", "x: y"}},
        SplitCase{"EmptySeparatorGivesWholeText", "a;b", "", std::nullopt, {"a;b"}},
        SplitCase{"DefaultSeparatorIsComma", "a,b;c", std::nullopt, std::nullopt, {"a", "b;c"}},
        SplitCase{"CaseSensitive", "aXbxc", "x", std::nullopt, {"aXb", "c"}},
        SplitCase{"LimitDropsRest", "a;b;c;d", ";", 2, {"a", "b"}},
        SplitCase{"LimitOfOne", "a;b", ";", 1, {"a"}},
        SplitCase{"LimitAboveCount", "a;b", ";", 5, {"a", "b"}},
        SplitCase{"LimitZeroGivesNoElements", "a;b", ";", 0, {}},
        SplitCase{"NegativeLimitGivesNoElements", "a;b", ";", -1, {}},
        SplitCase{"SecondByteIsNotASeparator", "1|\x81|2", "|", std::nullopt, {"1", "\x81|2"}},
        SplitCase{
            "TrailingLoneLeadByteStaysInLastElement", "a;\xB0", ";", std::nullopt, {"a", "\xB0"}},
        SplitCase{"TrailingLoneLeadByteAlone", "a\xB0", ";", std::nullopt, {"a\xB0"}}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
