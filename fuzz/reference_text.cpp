/*
 * Text routines worked out one character at a time, where a byte of 0x80 or more opens a two-byte
 * character, so that a match is only ever tried where a character starts; the cookie fuzz target
 * checks its results with ReferenceFind and IsAscii. Characters is the shared splitter,
 * FirstOffset turns a 1-based start into a byte offset, and SameBytes adds the ASCII-only case
 * folding.
 */
#include "reference_text.h"

#include <algorithm>

#include "textutil/codepage.h"

namespace vostrel::fuzz {
namespace {

bool IsLead(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

bool IsSpace(const Text& character) { return character == " " || character == "\xA1\xA1"; }

// The first byte offset at which the search starts: a start left out or below
// 1 counts as 1. Computed in a wider type so that no start can overflow.
std::size_t FirstOffset(std::optional<int> start) {
  // Start 5 gives offset 4; start 0, a negative start or no start gives 0.
  return static_cast<std::size_t>(std::max<long long>(start.value_or(1), 1) - 1);
}

bool SameBytes(const Text& a, const Text& b, bool ignore_case) {
  return ignore_case ? FoldAscii(a) == FoldAscii(b) : a == b;
}

}  // namespace

std::vector<Text> Characters(const Text& text, std::size_t begin) {
  std::vector<Text> characters;
  std::size_t at = begin;
  while (at < text.size()) {
    const std::size_t width = IsLead(text[at]) ? 2 : 1;
    // A lead byte in the last position has no second byte and is dropped, so "A" followed by a
    // lone lead byte yields only "A".
    if (at + width > text.size()) break;
    characters.push_back(text.substr(at, width));
    at += width;
  }
  return characters;
}

bool IsAscii(const Text& text) { return std::none_of(text.begin(), text.end(), IsLead); }

bool RoundTripsThroughUtf8(const Text& text) { return Utf8ToAnsi(AnsiToUtf8(text)) == text; }

Text FoldAscii(const Text& text) {
  Text folded = text;
  for (char& byte : folded) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return folded;
}

int ReferenceFind(const Text& text, const Text& sought, std::optional<int> start,
                  bool ignore_case) {
  const std::size_t first = FirstOffset(start);
  if (first >= text.size()) return -1;
  // An empty sought text reports 1 even when the start is later, as long as the start lies inside
  // the text.
  if (sought.empty()) return 1;
  std::size_t at = first;
  for (const Text& character : Characters(text, first)) {
    // Near the end the substring is shorter than the sought text and cannot match. For "abcabc",
    // sought "c" and start 4, the walk tries offsets 3, 4 and 5 and returns 6.
    if (SameBytes(text.substr(at, sought.size()), sought, ignore_case)) {
      return static_cast<int>(at + 1);
    }
    at += character.size();
  }
  return -1;
}

Text ReferenceReplace(const Text& text, const Text& sought, const Text& replacement,
                      std::optional<int> start, std::optional<int> count, bool case_sensitive) {
  const std::size_t first = FirstOffset(start);
  const long long wanted = count.value_or(-1);  // negative: every occurrence
  if (text.empty() || sought.empty() || first >= text.size() || wanted == 0) return text;

  // Bytes before the start are copied unchanged and never replaced.
  Text result = text.substr(0, first);
  long long replaced = 0;
  std::size_t at = first;
  while (text.size() - at >= sought.size()) {
    const std::size_t width = IsLead(text[at]) ? 2 : 1;
    if (at + width > text.size()) return result;  // a lone lead byte ends the scan, left out
    if (SameBytes(text.substr(at, sought.size()), sought, !case_sensitive)) {
      result += replacement;
      at += sought.size();
      // With no count, wanted is -1, which the counter never reaches, so every occurrence is
      // replaced.
      if (++replaced == wanted) break;
    } else {
      result += text.substr(at, width);
      at += width;
    }
  }
  return result + text.substr(at);
}

TextArray ReferenceSplit(const Text& text, const Text& separator, std::optional<int> limit) {
  // A limit of 2 on "a,b,c" with separator "," stops after "a" and "b" and drops the rest.
  if (text.empty() || limit.value_or(1) <= 0) return {};
  if (separator.empty()) return {text};
  TextArray pieces;
  std::size_t piece_start = 0;
  std::size_t at = 0;
  while (text.size() - at >= separator.size()) {
    const std::size_t width = IsLead(text[at]) ? 2 : 1;
    if (at + width > text.size()) break;
    if (text.compare(at, separator.size(), separator) != 0) {
      at += width;
      continue;
    }
    pieces.push_back(text.substr(piece_start, at - piece_start));
    if (limit && static_cast<int>(pieces.size()) == *limit) return pieces;
    at += separator.size();
    piece_start = at;
  }
  // A trailing separator leaves no empty last piece, so "a,b," gives "a" and "b", while ",a" gives
  // an empty first piece.
  if (piece_start < text.size()) pieces.push_back(text.substr(piece_start));
  return pieces;
}

Text ReferenceTrim(const Text& text) {
  const std::vector<Text> characters = Characters(text);
  const auto first = std::find_if_not(characters.begin(), characters.end(), IsSpace);
  const auto last = std::find_if_not(characters.rbegin(), characters.rend(), IsSpace).base();
  Text result;
  // A lone lead byte at the end is dropped along with any trailing spaces.
  for (auto it = first; it < last; ++it) result += *it;
  return result;
}

Text ReferenceRemoveSpaces(const Text& text) {
  Text result;
  for (const Text& character : Characters(text)) {
    if (!IsSpace(character)) result += character;
  }
  return result;
}

Text ReferenceUpper(const Text& text) {
  Text result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (IsLead(text[at])) {
      // A lead byte in the last position has no second byte, so substr copies it alone.
      result += text.substr(at, 2);  // a double-byte character keeps both bytes
      ++at;
    } else {
      result += FoldAscii(text.substr(at, 1));
    }
  }
  return result;
}

}  // namespace vostrel::fuzz
