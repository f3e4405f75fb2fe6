// Trimming, space removal, upper-casing, cutting, joining and comparing.
// A space is 0x20 or the full-width A1 A1; cutting counts plain bytes.
#include <gtest/gtest.h>

#include <functional>

#include "textutil/text.h"

namespace vostrel {
namespace {

struct ShapeCase {
  const char* name;
  std::function<Text(const Text&)> operation;
  Text text;
  Text expected;
};

class TextShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(TextShapeTest, GivesExpectedBytes) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(c.operation(c.text), c.expected);
}

const std::function<Text(const Text&)> kTrim = TrimBothEnds;
const std::function<Text(const Text&)> kRemove = RemoveAllSpaces;
const std::function<Text(const Text&)> kUpper = ToUpperCase;

// "\xA1\xA1" is the full-width space; "\x81 " a double-byte character whose
// second byte is 0x20; "\xB0\xA1\xA1x" holds A1 A1 only across a character
// boundary.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextShapeTest,
    testing::Values(
        ShapeCase{"TrimSpaces", kTrim, "  a b  ", "a b"},
        ShapeCase{"TrimFullWidthSpaces", kTrim, "\xA1\xA1 a\xA1\xA1 b \xA1\xA1", "a\xA1\xA1 b"},
        ShapeCase{"TrimKeepsTabAndCarriageReturn", kTrim, " \ta\r ", "\ta\r"},
        ShapeCase{"TrimKeepsLineFeed", kTrim, "\na\n", "\na\n"},
        ShapeCase{"TrimSpacesAloneGivesEmpty", kTrim, " \xA1\xA1  ", ""},
        ShapeCase{"TrimEmpty", kTrim, "", ""}, ShapeCase{"TrimNothingToTrim", kTrim, "a", "a"},
        ShapeCase{"TrimKeepsSpaceAsSecondByte", kTrim, "a\x81 ", "a\x81 "},
        ShapeCase{"TrimIgnoresSpaceAcrossCharacters", kTrim, " \xB0\xA1\xA1x ", "\xB0\xA1\xA1x"},
        ShapeCase{"TrimLeavesOutTrailingLoneLeadByte", kTrim, " a \xB0", "a"},
        ShapeCase{"RemoveSpaces", kRemove, " a b\xA1\xA1z ", "abz"},
        ShapeCase{"RemoveKeepsOtherWhiteSpace", kRemove, "\ta\r\n\v", "\ta\r\n\v"},
        ShapeCase{"RemoveWithoutSpacesUnchanged", kRemove, "a\xB1\xB1z", "a\xB1\xB1z"},
        ShapeCase{"RemoveKeepsSpaceAsSecondByte", kRemove, "a\x81 b", "a\x81 b"},
        ShapeCase{"RemoveIgnoresSpaceAcrossCharacters", kRemove, "\xB0\xA1\xA1x", "\xB0\xA1\xA1x"},
        ShapeCase{"RemoveLeavesOutTrailingLoneLeadByte", kRemove, "a b\xB0", "ab"},
        ShapeCase{"RemoveEmpty", kRemove, "", ""}, ShapeCase{"UpperEmpty", kUpper, "", ""},
        ShapeCase{"UpperAsciiOnly", kUpper, "az AZ09[{`~", "AZ AZ09[{`~"},
        ShapeCase{"UpperLeavesSecondBytes", kUpper, "q\x81q\xB1\xB1z", "Q\x81q\xB1\xB1Z"},
        ShapeCase{"UpperKeepsTrailingLoneLeadByte", kUpper, "a\xB0", "A\xB0"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

struct CutCase {
  const char* name;
  Text actual;
  Text expected;
};

class TextCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(TextCutTest, CountsPlainBytes) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCutTest,
    testing::Values(
        CutCase{"LeftNegative", TextLeft("abc", -2), ""},
        CutCase{"LeftNegativeOfEmpty", TextLeft("", TextLength("") - 2), ""},
        CutCase{"LeftZero", TextLeft("abc", 0), ""}, CutCase{"LeftSome", TextLeft("abc", 2), "ab"},
        CutCase{"LeftExact", TextLeft("abc", 3), "abc"},
        CutCase{"LeftBeyond", TextLeft("abc", 9), "abc"},
        CutCase{"LeftCutsDoubleByte", TextLeft("\xB1\xB1\xBE\xA9", 3), "\xB1\xB1\xBE"},
        CutCase{"RightNegative", TextRight("abc", -1), ""},
        CutCase{"RightZero", TextRight("abc", 0), ""},
        CutCase{"RightSome", TextRight("abc", 2), "bc"},
        CutCase{"RightBeyond", TextRight("abc", 9), "abc"},
        CutCase{"RightCutsDoubleByte", TextRight("\xB1\xB1\xBE\xA9", 3), "\xB1\xBE\xA9"},
        CutCase{"MidSome", TextMid("abcde", 2, 3), "bcd"},
        CutCase{"MidFewerAtEnd", TextMid("abcde", 4, 10), "de"},
        CutCase{"MidLastByte", TextMid("abcde", 5, 1), "e"},
        CutCase{"MidStartPastEnd", TextMid("abcde", 6, 1), ""},
        CutCase{"MidStartZero", TextMid("abcde", 0, 2), ""},
        CutCase{"MidStartNegative", TextMid("abcde", -1, 2), ""},
        CutCase{"MidCountZero", TextMid("abcde", 2, 0), ""},
        CutCase{"MidCountNegative", TextMid("abcde", 2, -1), ""},
        CutCase{"MidOfEmpty", TextMid("", 1, 1), ""},
        CutCase{"MidCutsDoubleByte", TextMid("\xB1\xB1\xBE\xA9", 2, 2), "\xB1\xBE"},
        CutCase{"ConcatInOrder", ConcatText("a", "", "bc", "d"), "abcd"},
        CutCase{"ConcatEmpty", ConcatText("", ""), ""}, CutCase{"BlankText", BlankText(3), "   "},
        CutCase{"BlankTextZero", BlankText(0), ""},
        CutCase{"BlankTextNegative", BlankText(-4), ""}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST(TextLengthTest, CountsBytes) {
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("a\xB1\xB1"), 3);
}

TEST(BlankBytesTest, GivesZeroBytes) {
  EXPECT_EQ(BlankBytes(3), (Bytes{0, 0, 0}));
  EXPECT_TRUE(BlankBytes(0).empty());
  EXPECT_TRUE(BlankBytes(-1).empty());
}

struct CompareCase {
  const char* name;
  Text a;
  Text b;
  int expected_sign;
};

class CompareTextTest : public testing::TestWithParam<CompareCase> {};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST_P(CompareTextTest, OrdersBytesUnsigned) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.expected_sign);
  EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.expected_sign);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareTextTest,
                         testing::Values(CompareCase{"Equal", "%", "%", 0},
                                         CompareCase{"BothEmpty", "", "", 0},
                                         CompareCase{"CaseSensitive", "A", "a", -1},
                                         CompareCase{"NoTrimming", "a", "a ", -1},
                                         CompareCase{"EmptyBelowAnyByte", "", "\x01", -1},
                                         CompareCase{"ShorterPrefixBelow", "ab", "abc", -1},
                                         CompareCase{"HighByteAboveAscii", "\xB0", "z", 1},
                                         CompareCase{"FirstDifferenceDecides", "ab\xFF", "ac", -1}),
                         [](const testing::TestParamInfo<CompareCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace vostrel
