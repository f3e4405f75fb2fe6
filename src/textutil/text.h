// Text operations over byte strings in code page 936.
//
// A Text is a byte string whose bytes are never zero. Lengths, positions and
// counts are in bytes, positions are 1-based and a search that finds nothing
// gives -1. A byte of 0x80 or above starts a double-byte character together
// with the byte after it: the searching and scanning operations walk texts by
// characters in that sense, the cutting operations count plain bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vostrel {

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;
// Callers number elements from 1 to size(); the container itself is an
// ordinary vector, so element n lives at index n - 1.
using TextArray = std::vector<Text>;

// The line break of header blocks and CSV records.
inline constexpr char kCrLf[] = "\r\n";

int TextLength(const Text& text);
Text TextLeft(const Text& text, int n);
Text TextRight(const Text& text, int n);
Text TextMid(const Text& text, int start, int n);

// The flag means: ignore letter case (A-Z against a-z, byte by byte).
int FindText(const Text& text, const Text& sought, std::optional<int> start, bool ignore_case);

// The flag means: case-sensitive. It runs the opposite way to FindText's.
Text ReplaceSubtext(const Text& text, const Text& sought, std::optional<Text> replacement,
                    std::optional<int> start, std::optional<int> count, bool case_sensitive);

TextArray SplitText(const Text& text, std::optional<Text> separator, std::optional<int> limit);

Text TrimBothEnds(const Text& text);
Text RemoveAllSpaces(const Text& text);
Text ToUpperCase(const Text& text);

// Joins the pieces in order; empty pieces add nothing.
template <typename... Pieces>
Text ConcatText(const Text& first, const Pieces&... rest) {
  Text joined = first;
  (joined.append(rest), ...);
  return joined;
}

int CompareText(const Text& a, const Text& b);

Text ToText(std::int32_t value);
Text ToText(const Bytes& bytes);
std::int32_t ToInt(const Text& text);
Bytes ToBytes(const Text& text);
int CharCode(const Text& text);
Text CharFromCode(int code);
Text BlankText(int n);
Bytes BlankBytes(int n);

}  // namespace vostrel
