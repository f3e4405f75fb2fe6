#include "textutil/url_decode.h"

#include "textutil/codepage.h"

namespace vostrel {
namespace {

// The value of the escape digit at `position`: its place in the digit
// alphabet, -2 for a byte that is not a digit, 0 past the end of the text
// (FindText finds the empty text at position 1).
int DigitValue(const Text& text, int position) {
  static const Text kHexDigits = "0123456789ABCDEF";
  const Text digit = ToUpperCase(TextMid(text, position, 1));
  return FindText(kHexDigits, digit, std::nullopt, false) - 1;
}

}  // namespace

Text UrlDecode(const Text& text, std::optional<bool> utf8) {
  const int length = TextLength(text);
  Text decoded;
  for (int i = 1; i <= length; ++i) {
    const Text ch = TextMid(text, i, 1);
    if (CompareText(ch, "%") != 0) {
      decoded += ch;
      continue;
    }
    // A "%" always consumes the two positions after it, whatever they hold.
    const int high = DigitValue(text, ++i);
    const int low = DigitValue(text, ++i);
    decoded += CharFromCode(high * 16 + low);
  }
  return utf8.value_or(false) ? Utf8ToAnsi(decoded) : decoded;
}

}  // namespace vostrel
