/*
 * Compiles a typed list of number shapes into an including and an excluding vector of Shape, or
 * into a refusal naming the leftmost fault, its 1-based position and, for a stray character, that
 * character's bytes. Compile walks the text once. Separators are skipped, a leading "-" marks the
 * next shape as excluding, and every byte up to the next space or comma is checked and counted.
 * MatchesEntry passes an entry's number part to MatchesNumber, which asks each Shape.
 * DescribeShapeRefusal puts a refusal into English, with CharacterAt and Shown rendering the stray
 * character.
 */
#include "shape/shape_list.h"

#include <algorithm>
#include <cstdio>

namespace vostrel {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == ','; }

bool IsShapeCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '?' || c == '*' || (c >= 'A' && c <= 'J') ||
         (c >= 'a' && c <= 'j');
}

// The bytes of the UTF-8 character that starts at `at`; a byte that starts
// none, or whose sequence breaks off, is a character of its own.
std::string CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  // Lead bytes C2-DF start two bytes, E0-EF three and F0-F4 four; any other byte, a stray
  // continuation byte included, stays one: "é" is C3 A9, so its length is 2.
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  if (lead >= 0xe0 && lead <= 0xef) length = 3;
  if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  if (at + length > text.size()) length = 1;
  for (std::size_t i = 1; i < length; ++i) {
    // Only the 10xxxxxx form of each following byte is checked, and one mismatch makes the lead
    // byte a character of its own.
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) length = 1;
  }
  return std::string(text.substr(at, length));
}

// The character in quotes, or a byte that shows nothing as its code.
std::string Shown(const std::string& character) {
  const auto first = static_cast<unsigned char>(character.empty() ? 0 : character[0]);
  // A control byte, or any lone byte of 0x7F and above (which is what CharacterAt gives for
  // non-UTF-8), prints as its code: a tab becomes "byte 0x09".
  if (character.size() == 1 && (first < 0x20 || first >= 0x7f)) {
    char code[10];
    std::snprintf(code, sizeof code, "byte 0x%02X", first);
    return code;
  }
  return '"' + character + '"';
}

}  // namespace

std::variant<ShapeList, ShapeRefusal> ShapeList::Compile(std::string_view utf8) {
  // Any character outside ASCII is a fault, so every character before the
  // first fault is one byte, and a byte's offset + 1 is its position.
  const auto refuse = [](std::size_t at, ShapeProblem problem, std::string character = {}) {
    return ShapeRefusal{static_cast<int>(at + 1), problem, std::move(character)};
  };
  ShapeList list;
  std::size_t at = 0;
  while (at < utf8.size()) {
    if (IsSeparator(utf8[at])) {
      ++at;
      continue;
    }
    const bool excluding = utf8[at] == '-';
    if (excluding) {
      // The fault is reported at the minus itself: in "12 -" the minus is at offset 3, so the
      // position is 4.
      if (++at == utf8.size() || IsSeparator(utf8[at])) {
        return refuse(at - 1, ShapeProblem::kLoneMinus);
      }
      if (utf8[at] == '-') return refuse(at, ShapeProblem::kDoubleMinus);
    }
    const std::size_t begin = at;
    // With no separator left, find_first_of gives npos and substr clamps the count, so the shape
    // runs to the end of the text.
    const std::string_view whole = utf8.substr(begin, utf8.find_first_of(" ,", begin) - begin);
    int positions = 0;
    for (; at < begin + whole.size(); ++at) {
      const char c = utf8[at];
      // This is checked before IsShapeCharacter, which would reject "-" too, so an inner minus
      // gets its own problem.
      if (c == '-') return refuse(at, ShapeProblem::kMinusInside);
      if (!IsShapeCharacter(c)) return refuse(at, ShapeProblem::kCharacter, CharacterAt(utf8, at));
      // "?" counts as a position and "*" does not, and the twelfth counted character faults:
      // "123456789012" faults at offset 11, position 12. The kind depends on a "*" anywhere in the
      // shape, even one after the fault.
      if (c != '*' && ++positions > kMostShapePositions) {
        return refuse(at, whole.find('*') == std::string_view::npos
                              ? ShapeProblem::kTooLongWithoutStar
                              : ShapeProblem::kTooLongWithStar);
      }
    }
    (excluding ? list.excluding_ : list.including_).emplace_back(whole);
  }
  return list;
}

bool ShapeList::MatchesNumber(std::string_view number) const {
  const auto has = [number](const Shape& shape) { return shape.Matches(number); };
  if (!including_.empty() && std::none_of(including_.begin(), including_.end(), has)) {
    return false;
  }
  return std::none_of(excluding_.begin(), excluding_.end(), has);
}

bool ShapeList::MatchesEntry(std::string_view entry) const {
  // Without a "|", find gives npos and the whole entry is taken as the number.
  return MatchesNumber(entry.substr(0, entry.find('|')));
}

std::string DescribeShapeRefusal(const ShapeRefusal& refusal) {
  const std::string at = "position " + std::to_string(refusal.position) + ": ";
  const std::string most = std::to_string(kMostShapePositions);
  switch (refusal.problem) {
    case ShapeProblem::kCharacter:
      return at + Shown(refusal.character) +
             " has no place in a shape (digits, ?, *, letters A-J, and - before a shape to "
             "exclude it)";
    case ShapeProblem::kLoneMinus:
      return at + "\"-\" with no shape after it (-*4* excludes the numbers that hold a 4)";
    case ShapeProblem::kDoubleMinus:
      return at + "a second \"-\" (one \"-\" before a shape excludes it)";
    case ShapeProblem::kMinusInside:
      return at + "\"-\" inside a shape (it goes only before a shape, to exclude it)";
    case ShapeProblem::kTooLongWithoutStar:
      return at + "more than " + most +
             " positions in a shape without *, which is sought within a number of " + most +
             " digits";
    case ShapeProblem::kTooLongWithStar:
      return at + "more than " + most + " positions besides * (no number of " + most +
             " digits has this shape)";
  }
  // Reached only by a problem value outside the enumerators.
  return at + "not a shape";
}

}  // namespace vostrel
