// Percent-escape decoding, with and without the UTF-8 to code page 936 step.
#include "textutil/url_decode.h"

#include <gtest/gtest.h>

#include <optional>

#include "case_name.h"

namespace vostrel {
namespace {

struct UrlDecodeCase {
  const char* name;
  Text input;
  std::optional<bool> utf8;
  Text expected;
};

class UrlDecodeTest : public testing::TestWithParam<UrlDecodeCase> {};

TEST_P(UrlDecodeTest, DecodesEscapesByteByByte) {
  EXPECT_EQ(UrlDecode(GetParam().input, GetParam().utf8), GetParam().expected);
}

// "\xB1\xB1\xBE\xA9" is the city name Beijing in code page 936.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlDecodeTest,
    testing::Values(
        UrlDecodeCase{"Utf8EscapesToCodePage936", "%E5%8C%97%E4%BA%AC", true, "\xB1\xB1\xBE\xA9"},
        UrlDecodeCase{"LowerCaseDigits", "%e5%8c%97%e4%ba%ac", true, "\xB1\xB1\xBE\xA9"},
        UrlDecodeCase{"WithoutFlagKeepsUtf8Bytes", "%E5%8C%97%E4%BA%AC", false,
                      "\xE5\x8C\x97\xE4\xBA\xAC"},
        UrlDecodeCase{"FlagLeftOutKeepsUtf8Bytes", "%E5%8C%97%E4%BA%AC", std::nullopt,
                      "\xE5\x8C\x97\xE4\xBA\xAC"},
        UrlDecodeCase{"EscapesAmongPlainText", "name=%E5%8C%97%E4%BA%AC&code=010", true,
                      "name=\xB1\xB1\xBE\xA9&code=010"},
        UrlDecodeCase{"PlusStaysPlus", "a+b", false, "a+b"},
        UrlDecodeCase{"EscapedSpace", "a%20b", false, "a b"},
        UrlDecodeCase{"PercentAtEndAddsNothing", "100%", false, "100"},
        UrlDecodeCase{"MissingSecondDigitCountsZero", "%4", false, "@"},
        UrlDecodeCase{"NonDigitCountsMinusTwo", "%G1", false, "\xE1"},
        UrlDecodeCase{"PercentConsumesPercent", "%%41", false, Text("\xE4") + "1"},
        UrlDecodeCase{"LowerCaseNonDigitCountsMinusTwo", "%zz", false, "\xDE"},
        UrlDecodeCase{"EscapedZeroAddsNothing", "a%00b", false, "ab"},
        UrlDecodeCase{"NoEscapesUnchanged", "abc|123", false, "abc|123"},
        UrlDecodeCase{"NoEscapesUnchangedWithFlag", "abc|123", true, "abc|123"},
        UrlDecodeCase{"EmptyText", "", true, ""},
        UrlDecodeCase{"DoubleByteCharacterPassesThrough", "\xB1\xB1%41\xBE\xA9", false,
                      Text("\xB1\xB1") + "A\xBE\xA9"},
        UrlDecodeCase{"DoubleByteAfterPercentIsNoDigit", "%\xB1\xB1", false, "\xDE"},
        UrlDecodeCase{"MalformedUtf8BecomesQuestionMark", "%FFa", true, "?a"}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
