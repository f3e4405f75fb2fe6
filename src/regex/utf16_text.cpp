/*
 * Converts between code page 936 text and UTF-16 code units. When every unit is ASCII it copies
 * byte for byte; otherwise it goes through the codepage helpers, which exchange little-endian
 * UTF-16 bytes ending in a zero unit.
 */
#include "regex/utf16_text.h"

#include <algorithm>

#include "textutil/codepage.h"

namespace vostrel::regex_detail {
namespace {

bool IsAscii(unsigned value) { return value < 0x80; }

}  // namespace

std::u16string ToUtf16(const Text& text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return IsAscii(static_cast<unsigned char>(c)); })) {
    return std::u16string(text.begin(), text.end());
  }
  const Bytes bytes = TextToUtf16(text, kCodePage936);
  // The helper's result ends in a zero unit, so 6 bytes hold 2 characters. Each unit is rebuilt
  // low byte first.
  std::u16string units(bytes.size() / 2 - 1, u'\0');  // without the terminating zero unit
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return units;
}

Text FromUtf16(std::u16string_view units) {
  if (std::all_of(units.begin(), units.end(), [](char16_t c) { return IsAscii(c); })) {
    return Text(units.begin(), units.end());
  }
  Bytes bytes;
  bytes.reserve(2 * units.size() + 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return Utf16ToText(bytes, kCodePage936);
}

// Costs a full conversion of the prefix; for an ASCII prefix the byte count equals the unit count.
int Cp936Length(std::u16string_view units) { return static_cast<int>(FromUtf16(units).size()); }

std::size_t CharUnits(std::u16string_view units, std::size_t at) {
  const bool pair = at + 1 < units.size() && units[at] >= 0xD800 && units[at] <= 0xDBFF &&
                    units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

}  // namespace vostrel::regex_detail
