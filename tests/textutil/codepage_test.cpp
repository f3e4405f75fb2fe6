// Conversions between UTF-8, UTF-16 and code page 936 through real iconv.
#include "textutil/codepage.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

#include "case_name.h"

namespace vostrel {
namespace {

// Copies the bytes of a u8 literal into a Text byte by byte, since a char8_t string does not turn
// into Text directly.
Text FromUtf8(std::u8string_view text) { return Text(text.begin(), text.end()); }

// A text in UTF-8 and in code page 936.
struct AnsiCase {
  const char* name;
  Text utf8;
  Text ansi;
};

// Both suites read the same row type. The second one checks only the UTF-8 to code page 936
// direction, because replaced input cannot come back unchanged.
class Utf8AnsiTest : public testing::TestWithParam<AnsiCase> {};
class Utf8ToAnsiReplaceTest : public testing::TestWithParam<AnsiCase> {};

// Each row must convert exactly in both directions, so this table may hold only texts that code
// page 936 can represent.
TEST_P(Utf8AnsiTest, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
  EXPECT_EQ(AnsiToUtf8(GetParam().ansi), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8AnsiTest,
    testing::Values(AnsiCase{"Empty", "", ""}, AnsiCase{"Ascii", "a+b=1|2", "a+b=1|2"},
                    AnsiCase{"Beijing", FromUtf8(u8"北京"), "\xB1\xB1\xBE\xA9"},
                    AnsiCase{"MixedWithAscii", FromUtf8(u8"省:广东|市:深圳"),
                             "\xCA\xA1:\xB9\xE3\xB6\xAB|\xCA\xD0:\xC9\xEE\xDB\xDA"},
                    AnsiCase{"FullWidthDigitsAndSpace", FromUtf8(u8"１２\u3000"),
                             "\xA3\xB1\xA3\xB2\xA1\xA1"},
                    AnsiCase{"EuroSignIsSingleByte", FromUtf8(u8"€5"), Text("\x80") + "5"}),
    test::CaseName());

// The five-byte text has a zero at index 2. Both directions stop there, so "cd" is dropped and not
// converted.
TEST(Utf8ToAnsiTest, TextEndsAtItsFirstZeroByte) {
  const Text text("ab\0cd", 5);
  EXPECT_EQ(Utf8ToAnsi(text), "ab");
  EXPECT_EQ(AnsiToUtf8(text), "ab");
}

// Each repetition becomes 9 bytes in code page 936: three double-byte characters plus the three
// digits. So 3000 repetitions must give 27000 bytes and convert back to the same UTF-8.
TEST(Utf8ToAnsiTest, LongTextSurvivesRoundTrip) {
  Text utf8;
  for (int i = 0; i < 3000; ++i) utf8 += FromUtf8(u8"号码138，");
  const Text ansi = Utf8ToAnsi(utf8);
  EXPECT_EQ(ansi.size(), std::size_t{3000 * 9});
  EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

// Each byte of a malformed sequence becomes U+FFFD, which code page 936 lacks,
// so it arrives as "?"; a character outside the code page is one "?".
TEST_P(Utf8ToAnsiReplaceTest, ReplacesAndGoesOn) {
  EXPECT_EQ(Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToAnsiReplaceTest,
    testing::Values(AnsiCase{"InvalidByte", Text("a\xFF") + "b", "a?b"},
                    AnsiCase{"StrayContinuationByte", "\x8C\xE5\x8C\x97", "?\xB1\xB1"},
                    AnsiCase{"TruncatedSequenceInMiddle", Text("\xE5\x8C") + "a\xE4\xBA\xAC",
                             "??a\xBE\xA9"},
                    AnsiCase{"TruncatedSequenceAtEnd", "a\xE4\xBA", "a??"},
                    AnsiCase{"EncodedSurrogate", Text("\xED\xA0\x80") + "a", "???a"},
                    AnsiCase{"Emoji", FromUtf8(u8"a😀b"), "a?b"},
                    AnsiCase{"TwoEmoji", FromUtf8(u8"😀😀"), "??"},
                    AnsiCase{"CharacterOutsideCodePage", FromUtf8(u8"x\u0E01y"), "x?y"}),
    test::CaseName());

// The output is UTF-16 little-endian followed by a zero unit, so the empty text gives the two
// bytes 0 0. With no code page the input is read as UTF-8: the emoji becomes the surrogate pair
// D83D DE00, each unit written low byte first.
TEST(TextToUtf16Test, GivesLittleEndianUnitsAndZeroUnit) {
  EXPECT_EQ(TextToUtf16("", std::nullopt), (Bytes{0, 0}));
  EXPECT_EQ(TextToUtf16("A", std::nullopt), (Bytes{0x41, 0, 0, 0}));
  EXPECT_EQ(TextToUtf16(FromUtf8(u8"北"), kCodePageUtf8), (Bytes{0x17, 0x53, 0, 0}));
  EXPECT_EQ(TextToUtf16("\xB1\xB1", kCodePage936), (Bytes{0x17, 0x53, 0, 0}));
  EXPECT_EQ(TextToUtf16(FromUtf8(u8"😀"), std::nullopt), (Bytes{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
}

// An invalid byte becomes U+FFFD, written FD FF. Conversion then goes on with the next byte, so
// "b" still arrives.
TEST(TextToUtf16Test, MalformedInputBecomesReplacementCharacter) {
  EXPECT_EQ(TextToUtf16(Text("a\xFF") + "b", std::nullopt),
            (Bytes{0x61, 0, 0xFD, 0xFF, 0x62, 0, 0, 0}));
  // A lead byte with no second byte, and the byte FF that no character starts with.
  EXPECT_EQ(TextToUtf16("a\xB1", kCodePage936), (Bytes{0x61, 0, 0xFD, 0xFF, 0, 0}));
  EXPECT_EQ(TextToUtf16(Text("\xFF") + "a", kCodePage936), (Bytes{0xFD, 0xFF, 0x61, 0, 0, 0}));
}

// Output stops at the first zero unit, and without one every unit is used. Empty input gives empty
// text.
TEST(Utf16ToTextTest, EncodesUnitsUpToFirstZeroUnit) {
  EXPECT_EQ(Utf16ToText(Bytes{0x41, 0, 0, 0, 0x42, 0, 0, 0}, std::nullopt), "A");
  EXPECT_EQ(Utf16ToText(Bytes{0x41, 0, 0x42, 0}, std::nullopt), "AB");  // no zero unit
  EXPECT_EQ(Utf16ToText(Bytes{}, std::nullopt), "");
  EXPECT_EQ(Utf16ToText(Bytes{0, 0}, kCodePage936), "");
}

// With no code page the output is code page 936. This differs from TextToUtf16, where std::nullopt
// reads the input as UTF-8.
TEST(Utf16ToTextTest, UsesTheCodePageGiven) {
  const Bytes north{0x17, 0x53, 0, 0};
  EXPECT_EQ(Utf16ToText(north, std::nullopt), "\xB1\xB1");  // the ANSI code page is 936
  EXPECT_EQ(Utf16ToText(north, kCodePage936), "\xB1\xB1");
  EXPECT_EQ(Utf16ToText(north, kCodePageUtf8), FromUtf8(u8"北"));
}

// A high surrogate with no low one after it, or a lone low surrogate, gives one "?". In the last
// row the first D83D is unpaired. The second D83D pairs with DE00 into an emoji that code page 936
// lacks, so the result is two "?".
TEST(Utf16ToTextTest, UnpairedSurrogateBecomesQuestionMark) {
  EXPECT_EQ(Utf16ToText(Bytes{0x61, 0, 0x3D, 0xD8, 0x62, 0, 0, 0}, kCodePage936), "a?b");
  EXPECT_EQ(Utf16ToText(Bytes{0x61, 0, 0x00, 0xDE, 0, 0}, kCodePage936), "a?");
  EXPECT_EQ(Utf16ToText(Bytes{0x61, 0, 0x3D, 0xD8, 0, 0}, kCodePage936), "a?");
  EXPECT_EQ(Utf16ToText(Bytes{0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}, kCodePage936), "??");
}

// Code page 1252 is not handled. It gives just the zero unit from TextToUtf16 and an empty text
// from Utf16ToText, instead of an error.
TEST(CodePageTest, UnknownCodePageGivesEmptyResult) {
  EXPECT_EQ(TextToUtf16("abc", 1252), (Bytes{0, 0}));
  EXPECT_EQ(Utf16ToText(Bytes{0x41, 0, 0, 0}, 1252), "");
}

// Scan workers and the window thread convert at the same time.
TEST(CodePageTest, ThreadsConvertIndependently) {
  const Text utf8 = FromUtf8(u8"北京市|广州市|深圳市");
  const Text ansi = Utf8ToAnsi(utf8);
  // Each thread counts mismatches in its own slot, so the counters need no lock. All four slots
  // must stay at zero.
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        if (Utf8ToAnsi(utf8) != ansi || AnsiToUtf8(ansi) != utf8) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace vostrel
