// Percent-escape decoding, with and without the UTF-8 to code page 936 step.
#include "textutil/url_decode.h"

#include <gtest/gtest.h>

#include <optional>

#include "case_name.h"

namespace vostrel {
namespace {

// One table row: the text to decode, the flag passed as the second argument, and the exact bytes
// UrlDecode must return.
struct UrlDecodeCase {
  const char* name;
  Text input;
  // Tri-state flag: true asks for the UTF-8 to code page 936 step; false and std::nullopt both
  // leave the decoded bytes as they are, as the two Utf8 byte cases show.
  std::optional<bool> utf8;
  Text expected;
};

// The cases are read through GetParam(), and test::CaseName() turns each row's name into the name
// of its test.
class UrlDecodeTest : public testing::TestWithParam<UrlDecodeCase> {};

// The cases fix how a digit counts: a missing second digit counts 0, so "%4" gives 4*16+0 = 64,
// '@'; any other non-hex byte counts -2, so "%G1" gives -2*16+1 = -31, byte 0xE1. "%zz" gives -34,
// byte 0xDE. "%%41" takes '%' and '4' as its two digits, giving -28, byte 0xE4, and leaves "1". A
// result of zero adds no byte, as with "%00". A lone '%' at the end adds nothing. '+' is not
// turned into a space.
TEST_P(UrlDecodeTest, DecodesEscapesByteByByte) {
  // The result is compared as a whole, so one stray or missing byte fails the case.
  EXPECT_EQ(UrlDecode(GetParam().input, GetParam().utf8), GetParam().expected);
}

// "\xB1\xB1\xBE\xA9" is the city name Beijing in code page 936.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecodeTest,
    testing::Values(
        UrlDecodeCase{.name = "Utf8EscapesToCodePage936",
                      .input = "%E5%8C%97%E4%BA%AC",
                      .utf8 = true,
                      .expected = "\xB1\xB1\xBE\xA9"},
        UrlDecodeCase{.name = "LowerCaseDigits",
                      .input = "%e5%8c%97%e4%ba%ac",
                      .utf8 = true,
                      .expected = "\xB1\xB1\xBE\xA9"},
        UrlDecodeCase{.name = "WithoutFlagKeepsUtf8Bytes",
                      .input = "%E5%8C%97%E4%BA%AC",
                      .utf8 = false,
                      .expected = "\xE5\x8C\x97\xE4\xBA\xAC"},
        UrlDecodeCase{.name = "FlagLeftOutKeepsUtf8Bytes",
                      .input = "%E5%8C%97%E4%BA%AC",
                      .utf8 = std::nullopt,
                      .expected = "\xE5\x8C\x97\xE4\xBA\xAC"},
        UrlDecodeCase{.name = "EscapesAmongPlainText",
                      .input = "name=%E5%8C%97%E4%BA%AC&code=010",
                      .utf8 = true,
                      .expected = "name=\xB1\xB1\xBE\xA9&code=010"},
        UrlDecodeCase{.name = "PlusStaysPlus", .input = "a+b", .utf8 = false, .expected = "a+b"},
        UrlDecodeCase{.name = "EscapedSpace", .input = "a%20b", .utf8 = false, .expected = "a b"},
        UrlDecodeCase{
            .name = "PercentAtEndAddsNothing", .input = "100%", .utf8 = false, .expected = "100"},
        UrlDecodeCase{
            .name = "MissingSecondDigitCountsZero", .input = "%4", .utf8 = false, .expected = "@"},
        UrlDecodeCase{
            .name = "NonDigitCountsMinusTwo", .input = "%G1", .utf8 = false, .expected = "\xE1"},
        UrlDecodeCase{.name = "PercentConsumesPercent",
                      .input = "%%41",
                      .utf8 = false,
                      .expected = Text("\xE4") + "1"},
        UrlDecodeCase{.name = "LowerCaseNonDigitCountsMinusTwo",
                      .input = "%zz",
                      .utf8 = false,
                      .expected = "\xDE"},
        UrlDecodeCase{
            .name = "EscapedZeroAddsNothing", .input = "a%00b", .utf8 = false, .expected = "ab"},
        UrlDecodeCase{
            .name = "NoEscapesUnchanged", .input = "abc|123", .utf8 = false, .expected = "abc|123"},
        UrlDecodeCase{.name = "NoEscapesUnchangedWithFlag",
                      .input = "abc|123",
                      .utf8 = true,
                      .expected = "abc|123"},
        UrlDecodeCase{.name = "EmptyText", .input = "", .utf8 = true, .expected = ""},
        UrlDecodeCase{.name = "DoubleByteCharacterPassesThrough",
                      .input = "\xB1\xB1%41\xBE\xA9",
                      .utf8 = false,
                      .expected = Text("\xB1\xB1") + "A\xBE\xA9"},
        UrlDecodeCase{.name = "DoubleByteAfterPercentIsNoDigit",
                      .input = "%\xB1\xB1",
                      .utf8 = false,
                      .expected = "\xDE"},
        UrlDecodeCase{.name = "MalformedUtf8BecomesQuestionMark",
                      .input = "%FFa",
                      .utf8 = true,
                      .expected = "?a"}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
