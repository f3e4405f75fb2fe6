// Conversions between texts, numbers, bytes and character codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "case_name.h"
#include "textutil/text.h"

namespace vostrel {
namespace {

// These bounds are the values expected by the Largest, Smallest and wrap rows, and by the ToText
// checks.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct ToIntCase {
  const char* name;
  Text text;
  std::int32_t expected;
};

// Values wrap modulo 2^32 instead of saturating. "2147483648" gives kMin, "4294967296" gives 0,
// and "-4294967297" first wraps to 1, which the sign turns into -1.
class ToIntTest : public testing::TestWithParam<ToIntCase> {};

// ToInt skips leading white space, reads an optional sign and then digits, including full-width
// ones, and stops at the first other character. Input with no digits gives 0. "\x81" followed by
// "5" is a single character, so its 5 does not count as a digit.
TEST_P(ToIntTest, ReadsLeadingDecimalNumber) {
  EXPECT_EQ(ToInt(GetParam().text), GetParam().expected);
}

// "\xA3\xB1" and "\xA3\xB2" are the full-width digits one and two, "\xA3\xAD"
// the full-width minus sign, "\xA1\xA1" the full-width space.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToIntTest,
    testing::Values(
        ToIntCase{"ProvinceCode", "600101", 600101}, ToIntCase{"Empty", "", 0},
        ToIntCase{"LeadingSpaceTrailingLetters", " 42abc", 42}, ToIntCase{"Negative", "-7", -7},
        ToIntCase{"PlusSign", "+5", 5}, ToIntCase{"LettersOnly", "abc", 0},
        ToIntCase{"LeadingWhiteSpace", "\t\n\v\f\r 9", 9},
        ToIntCase{"StopsAtFirstNonDigit", "12 34", 12}, ToIntCase{"TwoSignsGiveZero", "--1", 0},
        ToIntCase{"SpaceAfterSignGivesZero", "- 1", 0},
        ToIntCase{"FullWidthDigits", "\xA3\xB1\xA3\xB2", 12},
        ToIntCase{"MixedWidthDigits", Text("1\xA3\xB0") + "5", 105},
        ToIntCase{"FullWidthSpaceAndMinus", Text("\xA1\xA1\xA3\xAD") + "8", -8},
        ToIntCase{"OtherDoubleByteCharacterStops", Text("\xB1\xB1") + "5", 0},
        ToIntCase{"DigitAsSecondByteIsNoDigit", Text("\x81") + "5", 0},
        ToIntCase{"TrailingLoneLeadByte", "7\xA3", 7}, ToIntCase{"Largest", "2147483647", kMax},
        ToIntCase{"Smallest", "-2147483648", kMin},
        ToIntCase{"WrapsPastLargest", "2147483648", kMin},
        ToIntCase{"WrapsToZero", "4294967296", 0}, ToIntCase{"WrapsToOne", "4294967297", 1},
        ToIntCase{"NegatesWrappedValue", "-4294967297", -1}),
    test::CaseName());

// kMin must come out whole, with its sign and all ten digits.
TEST(ToTextTest, WritesDecimalDigits) {
  EXPECT_EQ(ToText(0), "0");
  EXPECT_EQ(ToText(-1), "-1");
  EXPECT_EQ(ToText(600101), "600101");
  EXPECT_EQ(ToText(kMax), "2147483647");
  EXPECT_EQ(ToText(kMin), "-2147483648");
}

// Conversion stops at the first zero byte, so a leading zero gives "". Bytes 0x80 and above are
// copied unchanged.
TEST(ToTextTest, TakesBytesUpToFirstZero) {
  EXPECT_EQ(ToText(Bytes{0x41, 0x00, 0x42}), "A");
  EXPECT_EQ(ToText(Bytes{0x00, 0x41}), "");
  EXPECT_EQ(ToText(Bytes{}), "");
  EXPECT_EQ(ToText(Bytes{0xB1, 0xB1, 0x31}), Text("\xB1\xB1") + "1");
}

TEST(ToBytesTest, CopiesEveryByte) {
  EXPECT_EQ(ToBytes("a\xB0"), (Bytes{0x61, 0xB0}));
  EXPECT_TRUE(ToBytes("").empty());
}

// The first byte is read as a signed char. 0xB0 gives 176 - 256 = -80 and 0xFF gives -1. For a
// double-byte character only its first byte counts, and the empty text gives 0.
TEST(CharCodeTest, GivesFirstByteSigned) {
  EXPECT_EQ(CharCode("="), 61);
  EXPECT_EQ(CharCode("\x7F"), 127);
  EXPECT_EQ(CharCode("\xB0\xA1"), -80);
  EXPECT_EQ(CharCode("\x80"), -128);
  EXPECT_EQ(CharCode("\xFF"), -1);
  EXPECT_EQ(CharCode(""), 0);
}

// Only the low eight bits of the code are used: 0x141 gives 0x41 "A", and -31 gives 256 - 31 = 225
// = 0xE1. A resulting byte of zero gives an empty text, so 0, 256 and -256 all give "".
TEST(CharFromCodeTest, TakesLowEightBits) {
  EXPECT_EQ(CharFromCode(65), "A");
  EXPECT_EQ(CharFromCode(0x141), "A");
  EXPECT_EQ(CharFromCode(0xB0), "\xB0");
  EXPECT_EQ(CharFromCode(-1), "\xFF");
  EXPECT_EQ(CharFromCode(-31), "\xE1");
  EXPECT_EQ(CharFromCode(0), "");
  EXPECT_EQ(CharFromCode(256), "");
  EXPECT_EQ(CharFromCode(-256), "");
}

}  // namespace
}  // namespace vostrel
