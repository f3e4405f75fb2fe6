// TrimBothEnds, RemoveAllSpaces, ToUpperCase and ToInt on arbitrary text:
// each against its reference, no zero byte produced, no result longer than
// the text, and ToInt agreeing with strtoll once full-width forms are ASCII.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "textutil/text.h"

namespace vostrel::fuzz {
namespace {

bool HasZeroByte(const Text& text) { return text.find('\0') != Text::npos; }

// The full-width forms of ! to ~ (A3 A1 to A3 FE) and the full-width space
// written as their ASCII bytes, character by character.
Text FullWidthToAscii(const Text& text) {
  Text ascii;
  for (const Text& character : Characters(text)) {
    const auto lead = static_cast<unsigned char>(character[0]);
    const auto trail = character.size() == 2 ? static_cast<unsigned char>(character[1]) : 0;
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      ascii += static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1 && trail == 0xA1) {
      ascii += ' ';
    } else {
      ascii += character;
    }
  }
  return ascii;
}

// ToInt wraps around in 32 bits; strtoll does not, so compare only where the
// 64-bit value is exact, and take it modulo 2^32.
void CheckToIntAgainstStrtoll(const Text& text, std::int32_t value) {
  errno = 0;
  const long long wide = std::strtoll(FullWidthToAscii(text).c_str(), nullptr, 10);
  if (errno == ERANGE) return;
  VOSTREL_FUZZ_CHECK(value == static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)));
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const Text text = input.TakeText();

  const Text trimmed = TrimBothEnds(text);
  VOSTREL_FUZZ_CHECK(trimmed == ReferenceTrim(text));
  VOSTREL_FUZZ_CHECK(trimmed.size() <= text.size() && !HasZeroByte(trimmed));
  VOSTREL_FUZZ_CHECK(text.find(trimmed) != Text::npos);

  const Text unspaced = RemoveAllSpaces(text);
  VOSTREL_FUZZ_CHECK(unspaced == ReferenceRemoveSpaces(text));
  VOSTREL_FUZZ_CHECK(unspaced.size() <= text.size() && !HasZeroByte(unspaced));
  VOSTREL_FUZZ_CHECK(RemoveAllSpaces(unspaced) == unspaced);
  VOSTREL_FUZZ_CHECK(TrimBothEnds(trimmed) == trimmed);

  const Text upper = ToUpperCase(text);
  VOSTREL_FUZZ_CHECK(upper == ReferenceUpper(text));
  VOSTREL_FUZZ_CHECK(upper.size() == text.size() && !HasZeroByte(upper));

  const std::int32_t value = ToInt(text);
  VOSTREL_FUZZ_CHECK(ToInt(ToText(value)) == value);
  CheckToIntAgainstStrtoll(text, value);
}

}  // namespace vostrel::fuzz
