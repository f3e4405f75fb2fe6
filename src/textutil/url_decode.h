// Decoding of percent-escaped service replies.
#pragma once

#include <optional>

#include "text.h"

namespace vostrel {

// Replaces every "%" and the two bytes after it by one byte, walking the text
// byte by byte; with `utf8` set the result is then read as UTF-8 and
// re-encoded in code page 936. "+" stays "+". Malformed escapes decode by the
// same arithmetic: a non-digit counts as -2, a position past the end as 0,
// and the byte is the low 8 bits of first * 16 + second (a zero byte adds
// nothing).
Text UrlDecode(const Text& text, std::optional<bool> utf8);

}  // namespace vostrel
