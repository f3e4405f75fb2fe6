// Trimming, space removal, upper-casing, cutting, joining and comparing.
// A space is 0x20 or the full-width A1 A1; cutting counts plain bytes.
#include <gtest/gtest.h>

#include "case_name.h"
#include "textutil/text.h"

namespace vostrel {
namespace {

// A call's result, worked out as the table is built, and the bytes it must be.
struct ResultCase {
  const char* name;
  Text actual;
  Text expected;
};

// The Spaces and Cuts tables both share this one comparison. TextLeft, TextRight and TextMid count
// bytes, so they can split a double-byte character in half. TextMid's start is 1-based: a start of
// zero or below, a start past the end, or a count of zero or below gives "", and a count running
// past the end is cut short. In LeftNegativeOfEmpty the count is TextLength("") - 2 = -2.
class TextShapeTest : public testing::TestWithParam<ResultCase> {};

// Trimming and removal treat 0x20, and A1 A1 at a character start, as spaces, and keep tab, CR, LF
// and VT. Both walk character by character, so a lone lead byte at the end is dropped. ToUpperCase
// keeps that byte and upper-cases ASCII letters except those that are second bytes.
TEST_P(TextShapeTest, GivesExpectedBytes) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// "\xA1\xA1" is the full-width space; "\x81 " a double-byte character whose
// second byte is 0x20; "\xB0\xA1\xA1x" holds A1 A1 only across a character
// boundary.
INSTANTIATE_TEST_SUITE_P(
    Spaces, TextShapeTest,
    testing::Values(
        ResultCase{"TrimSpaces", TrimBothEnds("  a b  "), "a b"},
        ResultCase{"TrimFullWidthSpaces", TrimBothEnds("\xA1\xA1 a\xA1\xA1 b \xA1\xA1"),
                   "a\xA1\xA1 b"},
        ResultCase{"TrimKeepsTabAndCarriageReturn", TrimBothEnds(" \ta\r "), "\ta\r"},
        ResultCase{"TrimKeepsLineFeed", TrimBothEnds("\na\n"), "\na\n"},
        ResultCase{"TrimSpacesAloneGivesEmpty", TrimBothEnds(" \xA1\xA1  "), ""},
        ResultCase{"TrimEmpty", TrimBothEnds(""), ""},
        ResultCase{"TrimNothingToTrim", TrimBothEnds("a"), "a"},
        ResultCase{"TrimKeepsSpaceAsSecondByte", TrimBothEnds("a\x81 "), "a\x81 "},
        ResultCase{"TrimIgnoresSpaceAcrossCharacters", TrimBothEnds(" \xB0\xA1\xA1x "),
                   "\xB0\xA1\xA1x"},
        ResultCase{"TrimLeavesOutTrailingLoneLeadByte", TrimBothEnds(" a \xB0"), "a"},
        ResultCase{"RemoveSpaces", RemoveAllSpaces(" a b\xA1\xA1z "), "abz"},
        ResultCase{"RemoveKeepsOtherWhiteSpace", RemoveAllSpaces("\ta\r\n\v"), "\ta\r\n\v"},
        ResultCase{"RemoveWithoutSpacesUnchanged", RemoveAllSpaces("a\xB1\xB1z"), "a\xB1\xB1z"},
        ResultCase{"RemoveKeepsSpaceAsSecondByte", RemoveAllSpaces("a\x81 b"), "a\x81 b"},
        ResultCase{"RemoveIgnoresSpaceAcrossCharacters", RemoveAllSpaces("\xB0\xA1\xA1x"),
                   "\xB0\xA1\xA1x"},
        ResultCase{"RemoveLeavesOutTrailingLoneLeadByte", RemoveAllSpaces("a b\xB0"), "ab"},
        ResultCase{"RemoveEmpty", RemoveAllSpaces(""), ""},
        ResultCase{"UpperEmpty", ToUpperCase(""), ""},
        ResultCase{"UpperAsciiOnly", ToUpperCase("az AZ09[{`~"), "AZ AZ09[{`~"},
        ResultCase{"UpperLeavesSecondBytes", ToUpperCase("q\x81q\xB1\xB1z"), "Q\x81q\xB1\xB1Z"},
        ResultCase{"UpperKeepsTrailingLoneLeadByte", ToUpperCase("a\xB0"), "A\xB0"}),
    test::CaseName());

// Cutting counts plain bytes.
INSTANTIATE_TEST_SUITE_P(
    Cuts, TextShapeTest,
    testing::Values(
        ResultCase{"LeftNegative", TextLeft("abc", -2), ""},
        ResultCase{"LeftNegativeOfEmpty", TextLeft("", TextLength("") - 2), ""},
        ResultCase{"LeftZero", TextLeft("abc", 0), ""},
        ResultCase{"LeftSome", TextLeft("abc", 2), "ab"},
        ResultCase{"LeftExact", TextLeft("abc", 3), "abc"},
        ResultCase{"LeftBeyond", TextLeft("abc", 9), "abc"},
        ResultCase{"LeftCutsDoubleByte", TextLeft("\xB1\xB1\xBE\xA9", 3), "\xB1\xB1\xBE"},
        ResultCase{"RightNegative", TextRight("abc", -1), ""},
        ResultCase{"RightZero", TextRight("abc", 0), ""},
        ResultCase{"RightSome", TextRight("abc", 2), "bc"},
        ResultCase{"RightBeyond", TextRight("abc", 9), "abc"},
        ResultCase{"RightCutsDoubleByte", TextRight("\xB1\xB1\xBE\xA9", 3), "\xB1\xBE\xA9"},
        ResultCase{"MidSome", TextMid("abcde", 2, 3), "bcd"},
        ResultCase{"MidFewerAtEnd", TextMid("abcde", 4, 10), "de"},
        ResultCase{"MidLastByte", TextMid("abcde", 5, 1), "e"},
        ResultCase{"MidStartPastEnd", TextMid("abcde", 6, 1), ""},
        ResultCase{"MidStartZero", TextMid("abcde", 0, 2), ""},
        ResultCase{"MidStartNegative", TextMid("abcde", -1, 2), ""},
        ResultCase{"MidCountZero", TextMid("abcde", 2, 0), ""},
        ResultCase{"MidCountNegative", TextMid("abcde", 2, -1), ""},
        ResultCase{"MidOfEmpty", TextMid("", 1, 1), ""},
        ResultCase{"MidCutsDoubleByte", TextMid("\xB1\xB1\xBE\xA9", 2, 2), "\xB1\xBE"},
        ResultCase{"ConcatInOrder", ConcatText("a", "", "bc", "d"), "abcd"},
        ResultCase{"ConcatEmpty", ConcatText("", ""), ""},
        ResultCase{"BlankText", BlankText(3), "   "}, ResultCase{"BlankTextZero", BlankText(0), ""},
        ResultCase{"BlankTextNegative", BlankText(-4), ""}),
    test::CaseName());

// Bytes are counted, not characters: "a\xB1\xB1" is one ASCII byte plus one double-byte character,
// 3 in all.
TEST(TextLengthTest, CountsBytes) {
  EXPECT_EQ(TextLength(""), 0);
  EXPECT_EQ(TextLength("a\xB1\xB1"), 3);
}

// Zero bytes are the counterpart of BlankText's spaces. A count of zero or below gives an empty
// result.
TEST(BlankBytesTest, GivesZeroBytes) {
  EXPECT_EQ(BlankBytes(3), (Bytes{0, 0, 0}));
  EXPECT_TRUE(BlankBytes(0).empty());
  EXPECT_TRUE(BlankBytes(-1).empty());
}

struct CompareCase {
  const char* name;
  Text a;
  Text b;
  // -1, 0 or 1: the sign CompareText(a, b) must have.
  int expected_sign;
};

class CompareTextTest : public testing::TestWithParam<CompareCase> {};

// Reduces any int to -1, 0 or 1, so the test does not depend on how large CompareText's result is.
// For 5 this gives 1 - 0 = 1, and for -3 it gives 0 - 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

// Checking both argument orders requires the result to flip sign. Bytes compare as unsigned, so
// 0xB0 sorts above "z" (0x7A). The first differing byte decides, so "ab\xFF" is below "ac" because
// "b" is below "c", and a shorter prefix sorts first.
TEST_P(CompareTextTest, OrdersBytesUnsigned) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.expected_sign);
  EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.expected_sign);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTextTest,
    testing::Values(
        CompareCase{.name = "Equal", .a = "%", .b = "%", .expected_sign = 0},
        CompareCase{.name = "BothEmpty", .a = "", .b = "", .expected_sign = 0},
        CompareCase{.name = "CaseSensitive", .a = "A", .b = "a", .expected_sign = -1},
        CompareCase{.name = "NoTrimming", .a = "a", .b = "a ", .expected_sign = -1},
        CompareCase{.name = "EmptyBelowAnyByte", .a = "", .b = "\x01", .expected_sign = -1},
        CompareCase{.name = "ShorterPrefixBelow", .a = "ab", .b = "abc", .expected_sign = -1},
        CompareCase{.name = "HighByteAboveAscii", .a = "\xB0", .b = "z", .expected_sign = 1},
        CompareCase{
            .name = "FirstDifferenceDecides", .a = "ab\xFF", .b = "ac", .expected_sign = -1}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
