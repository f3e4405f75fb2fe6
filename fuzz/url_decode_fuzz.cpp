// UrlDecode against a reference decoder of the same byte rules; with the
// UTF-8 flag, the reference result converted to code page 936, never holding a
// zero byte nor growing.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "textutil/codepage.h"
#include "textutil/url_decode.h"

namespace vostrel::fuzz {
namespace {

// The value of the escape digit at a 0-based offset: 0 past the end, -2 for a
// byte that is no hexadecimal digit in either case.
int DigitValue(const Text& text, std::size_t at) {
  if (at >= text.size()) return 0;
  const char digit = text[at];
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -2;
}

// Every "%" and the two bytes after it become the low 8 bits of
// first * 16 + second; a zero byte adds nothing.
Text ReferenceUrlDecode(const Text& text) {
  Text decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      decoded += text[at];
      continue;
    }
    const int byte = (DigitValue(text, at + 1) * 16 + DigitValue(text, at + 2)) & 0xFF;
    if (byte != 0) decoded += static_cast<char>(byte);
    at += 2;
  }
  return decoded;
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const std::uint8_t mode = input.TakeByte() % 3;
  const Text text = input.TakeText();

  const Text expected = ReferenceUrlDecode(text);
  if (mode != 2) {
    const std::optional<bool> utf8 = mode == 0 ? std::nullopt : std::optional<bool>(false);
    VOSTREL_FUZZ_CHECK(UrlDecode(text, utf8) == expected);
    return;
  }
  const Text converted = UrlDecode(text, true);
  VOSTREL_FUZZ_CHECK(converted.find('\0') == Text::npos);
  VOSTREL_FUZZ_CHECK(converted.size() <= expected.size());
  VOSTREL_FUZZ_CHECK(converted == Utf8ToAnsi(expected));
  if (IsAscii(expected)) VOSTREL_FUZZ_CHECK(converted == expected);
}

}  // namespace vostrel::fuzz
