// Base64 with the standard alphabet, "=" padding and no line breaks.
#include "textutil/base64.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "case_name.h"

namespace vostrel {
namespace {

// One row of the table: the test name taken from `name`, the bytes to encode, and the exact text
// Base64Encode must return for them.
struct Base64Case {
  const char* name;
  Bytes input;
  Text expected;
};

class Base64EncodeTest : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64EncodeTest, EncodesPerRfc4648) {
  EXPECT_EQ(Base64Encode(GetParam().input), GetParam().expected);
}

// Copies a text's bytes one for one into Bytes, so that ASCII rows can be written as string
// literals.
Bytes Of(const Text& text) { return Bytes(text.begin(), text.end()); }

// The "f" to "foobar" rows cover each remainder of the length divided by 3: remainder 1 ends in
// "==", remainder 2 in "=", remainder 0 has no padding. ZeroBytes shows that zero bytes are
// encoded like any other byte and do not end the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64EncodeTest,
    testing::Values(Base64Case{"Empty", {}, ""}, Base64Case{"OneByteTwoPads", Of("f"), "Zg=="},
                    Base64Case{"TwoBytesOnePad", Of("fo"), "Zm8="},
                    Base64Case{"ThreeBytesNoPad", Of("foo"), "Zm9v"},
                    Base64Case{"FourBytes", Of("foob"), "Zm9vYg=="},
                    Base64Case{"FiveBytes", Of("fooba"), "Zm9vYmE="},
                    Base64Case{"SixBytes", Of("foobar"), "Zm9vYmFy"},
                    Base64Case{"ProxyCredentials", Of("user:p@ss"), "dXNlcjpwQHNz"},
                    Base64Case{"ZeroBytes", {0x00, 0x00, 0x00, 0x00}, "AAAAAA=="},
                    Base64Case{"ZeroInMiddle", {0x41, 0x00, 0x42}, "QQBC"},
                    Base64Case{"HighBytes", {0xFF, 0xFF, 0xFF}, "////"},
                    Base64Case{"PlusSigns", {0xFB, 0xEF, 0xBE}, "++++"},
                    Base64Case{"SingleHighByte", {0x80}, "gA=="},
                    Base64Case{"DoubleByteCharacters", {0xB1, 0xB1, 0xBE, 0xA9}, "sbG+qQ=="}),
    test::CaseName());

// There are 2000 copies of "foo" plus one "f", so 6001 bytes. The length check works out 4 *
// ((6001 + 2) / 3) = 4 * 2001 = 8004 characters, so no line break may be inserted anywhere.
TEST(Base64EncodeLongTest, StaysOnOneLine) {
  Bytes input;
  Text expected;
  for (int i = 0; i < 2000; ++i) {
    input.insert(input.end(), {'f', 'o', 'o'});
    expected += "Zm9v";
  }
  input.push_back('f');
  expected += "Zg==";

  const Text encoded = Base64Encode(input);
  EXPECT_EQ(encoded.size(), 4 * ((input.size() + 2) / 3));
  EXPECT_EQ(encoded, expected);
}

TEST(Base64EncodeLongTest, UsesEveryByteValue) {
  Bytes input;
  // The cast keeps i modulo 256, so the values 0 to 255 appear three times. That makes 768 bytes,
  // a multiple of 3, so 1024 characters and no padding.
  for (int i = 0; i < 3 * 256; ++i) input.push_back(static_cast<std::uint8_t>(i));
  const Text encoded = Base64Encode(input);
  ASSERT_EQ(encoded.size(), std::size_t{1024});
  EXPECT_EQ(
      encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
      Text::npos);
  // Bytes 00 01 02 split into the six-bit groups 0, 0, 4, 2, which are "AAEC". Bytes FD FE FF at
  // the end give 63, 31, 59, 63, which are "/f7/".
  EXPECT_EQ(encoded.substr(0, 8), "AAECAwQF");
  EXPECT_EQ(encoded.substr(encoded.size() - 4), "/f7/");
}

}  // namespace
}  // namespace vostrel
