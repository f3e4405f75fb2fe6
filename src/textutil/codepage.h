// Code-page conversion between UTF-8, UTF-16 and code page 936 (glibc iconv).
#pragma once

#include <cstdint>
#include <optional>

#include "text.h"

namespace vostrel {

inline constexpr std::int32_t kCodePageAnsi = 0;  // the ANSI code page, 936 here
inline constexpr std::int32_t kCodePage936 = 936;
inline constexpr std::int32_t kCodePageUtf8 = 65001;

// The text's bytes decoded in the code page (UTF-8 when left out), as
// little-endian UTF-16 code units followed by one zero unit. Each byte of a
// malformed or truncated sequence becomes U+FFFD and the conversion goes on
// after it. A code page other than these three gives just the zero unit.
Bytes TextToUtf16(const Text& text, std::optional<std::int32_t> code_page);

// The code units up to the first zero unit, encoded in the code page (the ANSI
// code page when left out). A character the code page cannot hold (a
// surrogate pair counting as one) and an unpaired surrogate become "?". A code
// page other than these three gives the empty text.
Text Utf16ToText(const Bytes& units, std::optional<std::int32_t> code_page);

// UTF-8 to code page 936, and back.
Text Utf8ToAnsi(const Text& text);
Text AnsiToUtf8(const Text& text);

// "#引号" in code page 936: written in a pattern or a marker, it stands for a
// double quote.
const Text& QuotePlaceholder();

}  // namespace vostrel
