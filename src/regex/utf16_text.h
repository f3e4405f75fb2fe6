// Texts of code page 936 as the UTF-16 code units that the matcher works on,
// and back. Replies are mostly ASCII, which takes a path without iconv.
#pragma once

#include <string>
#include <string_view>

#include "textutil/text.h"

namespace vostrel::regex_detail {

std::u16string ToUtf16(const Text& text);
Text FromUtf16(std::u16string_view units);

// Bytes that `units` take in code page 936: the byte offset of a position
// given in code units.
int Cp936Length(std::u16string_view units);

// Code units of the character at `at` (2 for a surrogate pair, else 1).
std::size_t CharUnits(std::u16string_view units, std::size_t at);

}  // namespace vostrel::regex_detail
