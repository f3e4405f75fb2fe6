// Reference versions of the text operations, written as plainly as their
// definitions read, for the fuzz targets to compare the real ones against.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "textutil/text.h"

namespace vostrel::fuzz {

// The characters that a walk from `begin` meets: a byte of 0x80 or above and
// the byte after it form one character, every other byte is one by itself. A
// lead byte that ends the text has no second byte; the walk stops there.
std::vector<Text> Characters(const Text& text, std::size_t begin = 0);

bool IsAscii(const Text& text);

// True when converting the text to UTF-8 and back gives it unchanged: code
// page 936 holds it exactly, so what a match returns are its own bytes.
bool RoundTripsThroughUtf8(const Text& text);

// The text with a to z raised to A to Z, byte by byte.
Text FoldAscii(const Text& text);

int ReferenceFind(const Text& text, const Text& sought, std::optional<int> start, bool ignore_case);
Text ReferenceReplace(const Text& text, const Text& sought, const Text& replacement,
                      std::optional<int> start, std::optional<int> count, bool case_sensitive);
TextArray ReferenceSplit(const Text& text, const Text& separator, std::optional<int> limit);
Text ReferenceTrim(const Text& text);
Text ReferenceRemoveSpaces(const Text& text);
Text ReferenceUpper(const Text& text);

}  // namespace vostrel::fuzz
