/*
 * Implements the byte-string helpers for code page 936, where a byte of 0x80 or above and the byte
 * after it form one character. Searching, replacing, splitting, trimming, space removal and ToInt
 * step through the text with CharWidth, so a match never begins on a second byte. Each of these
 * stops before a lead byte left alone at the end, through IsLoneLeadByte or by walking only
 * WalkableLength bytes. TextLeft, TextRight, TextMid, CompareText and the conversions work on
 * plain bytes.
 */
#include "textutil/text.h"

#include <algorithm>
#include <cstring>

namespace vostrel {
namespace {

bool IsLeadByte(unsigned char byte) { return byte >= 0x80; }

// Length of the character that starts at `at`: two bytes for a lead byte,
// one otherwise.
std::size_t CharWidth(const Text& text, std::size_t at) {
  // There is no check that the second byte exists; callers guard the end with IsLoneLeadByte or
  // WalkableLength.
  return IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
}

// A lead byte that ends the text has no second byte: every character walk
// stops there.
bool IsLoneLeadByte(const Text& text, std::size_t at) {
  return at + 1 == text.size() && IsLeadByte(static_cast<unsigned char>(text[at]));
}

char FoldCase(char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : byte;
}

bool EqualAt(const Text& text, std::size_t at, const Text& sought, bool ignore_case) {
  // Callers keep at + sought.size() within the text, so the folding loop never reads past it.
  if (!ignore_case) return text.compare(at, sought.size(), sought) == 0;
  for (std::size_t i = 0; i < sought.size(); ++i) {
    if (FoldCase(text[at + i]) != FoldCase(sought[i])) return false;
  }
  return true;
}

// A space is the byte 0x20 or the full-width space A1 A1.
std::size_t SpaceWidthAt(const Text& text, std::size_t at) {
  if (text[at] == ' ') return 1;
  if (static_cast<unsigned char>(text[at]) == 0xA1 && at + 1 < text.size() &&
      static_cast<unsigned char>(text[at + 1]) == 0xA1) {
    return 2;
  }
  return 0;
}

// The text without a lead byte that ends it with no byte after it: the
// character walks of TrimBothEnds, RemoveAllSpaces and ToInt stop there.
std::size_t WalkableLength(const Text& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t width = CharWidth(text, at);
    // "ab" followed by a lone B0 gives 2.
    if (at + width > text.size()) return at;
    at += width;
  }
  return at;
}

}  // namespace

int TextLength(const Text& text) { return static_cast<int>(text.size()); }

Text TextLeft(const Text& text, int n) {
  if (n <= 0) return {};
  return text.substr(0, static_cast<std::size_t>(n));
}

Text TextRight(const Text& text, int n) {
  if (n <= 0) return {};
  // An n beyond the size takes the whole text.
  const std::size_t take = std::min(text.size(), static_cast<std::size_t>(n));
  return text.substr(text.size() - take);
}

Text TextMid(const Text& text, int start, int n) {
  // A count past the end is clamped by substr: TextMid("abc", 2, 5) is "bc".
  if (start < 1 || start > TextLength(text) || n <= 0) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
}

int FindText(const Text& text, const Text& sought, std::optional<int> start, bool ignore_case) {
  const std::size_t begin = static_cast<std::size_t>(std::max(start.value_or(1), 1) - 1);
  // This is checked before the empty case, so an empty sought text is found at 1 whatever the
  // start, but only when the start lies inside the text.
  if (begin >= text.size()) return -1;
  if (sought.empty()) return 1;
  // Stepping by characters skips matches that straddle a character boundary: in B0 A1 41, the
  // sought text A1 41 is not found.
  for (std::size_t at = begin; at + sought.size() <= text.size(); at += CharWidth(text, at)) {
    if (IsLoneLeadByte(text, at)) break;
    if (EqualAt(text, at, sought, ignore_case)) return static_cast<int>(at + 1);
  }
  return -1;
}

Text ReplaceSubtext(const Text& text, const Text& sought, std::optional<Text> replacement,
                    std::optional<int> start, std::optional<int> count, bool case_sensitive) {
  const std::size_t begin = static_cast<std::size_t>(std::max(start.value_or(1), 1) - 1);
  // A missing count becomes -1, meaning unlimited; any other negative count also never reaches
  // zero at the decrement below.
  int remaining = count.value_or(-1);
  if (text.empty() || sought.empty() || begin >= text.size() || remaining == 0) return text;

  const Text with = replacement.value_or(Text{});
  Text result = text.substr(0, begin);
  std::size_t at = begin;
  while (at + sought.size() <= text.size()) {
    // The scan stops at a lone lead byte and leaves it out.
    if (IsLoneLeadByte(text, at)) return result;
    if (EqualAt(text, at, sought, !case_sensitive)) {
      result += with;
      at += sought.size();
      // For example, "aXbx" with sought "x", replacement "-", count 1 and case ignored gives
      // "a-bx".
      if (remaining > 0 && --remaining == 0) break;
    } else {
      const std::size_t width = CharWidth(text, at);
      result.append(text, at, width);
      at += width;
    }
  }
  // The tail shorter than the sought text is copied unchanged.
  result.append(text, at);
  return result;
}

TextArray SplitText(const Text& text, std::optional<Text> separator, std::optional<int> limit) {
  // A negative limit becomes 0 and gives no pieces; a missing limit is -1, meaning unlimited.
  const int max_elements = limit.has_value() ? std::max(*limit, 0) : -1;
  TextArray pieces;
  if (text.empty() || max_elements == 0) return pieces;
  const Text sep = separator.value_or(Text{","});
  if (sep.empty()) return {text};

  std::size_t piece_start = 0;
  std::size_t at = 0;
  while (at + sep.size() <= text.size() && !IsLoneLeadByte(text, at)) {
    if (text.compare(at, sep.size(), sep) == 0) {
      pieces.push_back(text.substr(piece_start, at - piece_start));
      // Reaching the limit drops the rest of the text: "a,b,c" with limit 2 gives "a" and "b".
      if (static_cast<int>(pieces.size()) == max_elements) return pieces;
      at += sep.size();
      piece_start = at;
    } else {
      at += CharWidth(text, at);
    }
  }
  // A trailing separator adds no empty piece ("a," gives one piece), while a leading one does
  // (",a" gives "" and "a").
  if (piece_start < text.size()) pieces.push_back(text.substr(piece_start));
  return pieces;
}

Text TrimBothEnds(const Text& text) {
  const std::size_t end = WalkableLength(text);
  std::size_t first = 0;
  while (first < end) {
    const std::size_t width = SpaceWidthAt(text, first);
    if (width == 0) break;
    first += width;
  }
  // Walk forward so that the second byte of a double-byte character is never
  // taken for a space; remember where the last run of spaces began.
  std::size_t last = first;
  std::size_t at = first;
  while (at < end) {
    const std::size_t space = SpaceWidthAt(text, at);
    if (space == 0) {
      at += CharWidth(text, at);
      last = at;
    } else {
      at += space;
    }
  }
  // For example, "  ab " followed by A1 A1 gives first 2 and last 4, so the result is "ab".
  return text.substr(first, last - first);
}

Text RemoveAllSpaces(const Text& text) {
  const std::size_t end = WalkableLength(text);
  Text result;
  result.reserve(end);
  for (std::size_t at = 0; at < end;) {
    const std::size_t space = SpaceWidthAt(text, at);
    if (space != 0) {
      at += space;
      continue;
    }
    const std::size_t width = CharWidth(text, at);
    result.append(text, at, width);
    at += width;
  }
  return result;
}

Text ToUpperCase(const Text& text) {
  Text result = text;
  for (std::size_t at = 0; at < result.size(); ++at) {
    if (IsLeadByte(static_cast<unsigned char>(result[at]))) {
      // The loop's own increment then steps past the trail byte.
      ++at;  // the second byte of a double-byte character stays as it is
    } else {
      result[at] = FoldCase(result[at]);
    }
  }
  return result;
}

int CompareText(const Text& a, const Text& b) {
  const std::size_t common = std::min(a.size(), b.size());
  // memcmp orders bytes as unsigned, so double-byte characters sort after ASCII; the result may be
  // any negative or positive value, and a proper prefix sorts first.
  const int order = std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

Text ToText(std::int32_t value) { return std::to_string(value); }

Text ToText(const Bytes& bytes) {
  // Stops at the first zero byte: {0x41, 0, 0x42} gives "A".
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return Text(bytes.begin(), end);
}

std::int32_t ToInt(const Text& text) {
  // Full-width forms (A3 A1..A3 FE) and the full-width space become ASCII.
  const std::size_t end = WalkableLength(text);
  Text ascii;
  ascii.reserve(end);
  for (std::size_t at = 0; at < end;) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!IsLeadByte(byte)) {
      ascii += text[at++];
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    if (byte == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      // A full-width "1", A3 B1, becomes 0xB1 - 0x80 = 0x31, an ASCII "1".
      ascii += static_cast<char>(trail - 0x80);
    } else if (byte == 0xA1 && trail == 0xA1) {
      ascii += ' ';
    } else {
      ascii.append(text, at, 2);
    }
    at += 2;
  }

  std::size_t at = 0;
  while (at < ascii.size() && (ascii[at] == ' ' || (ascii[at] >= '\t' && ascii[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < ascii.size() && (ascii[at] == '+' || ascii[at] == '-')) negative = ascii[at++] == '-';
  std::uint32_t value = 0;  // wraps around on overflow, as 32-bit arithmetic does
  // Digits stop at the first other byte, and a text with no digits gives 0.
  for (; at < ascii.size() && ascii[at] >= '0' && ascii[at] <= '9'; ++at) {
    value = value * 10u + static_cast<std::uint32_t>(ascii[at] - '0');
  }
  // Negation and overflow both happen in unsigned arithmetic: "4294967297" gives 1.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

Bytes ToBytes(const Text& text) { return Bytes(text.begin(), text.end()); }

// The first byte is read as a signed char, so B0 gives -80.
int CharCode(const Text& text) { return text.empty() ? 0 : static_cast<signed char>(text[0]); }

Text CharFromCode(int code) {
  const auto byte = static_cast<char>(code & 0xFF);
  // Only the low 8 bits count: 0x141 gives "A", and 0 or 256 give the empty text, since a Text
  // holds no zero byte.
  return byte == 0 ? Text{} : Text(1, byte);
}

Text BlankText(int n) { return n <= 0 ? Text{} : Text(static_cast<std::size_t>(n), ' '); }

Bytes BlankBytes(int n) { return n <= 0 ? Bytes{} : Bytes(static_cast<std::size_t>(n), 0); }

}  // namespace vostrel
