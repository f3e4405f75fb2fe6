// A list of number shapes as a person types it, compiled once and then asked
// of many numbers: the window narrows its lists with one on every keystroke,
// vostrel-scan asks it of every entry found.
//
// The shapes are parted by spaces or commas. A number matches when it has any
// of the shapes, and none of those written with a leading "-", which exclude:
// "*AABB -*4*" ends in AABB and holds no 4. A list of exclusions alone lets
// every other number through, and an empty list every number.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shape/shape.h"

namespace vostrel {

// The most positions a shape may hold besides "*": the digits of a number.
inline constexpr int kMostShapePositions = 11;

enum class ShapeProblem {
  kCharacter,           // a character that no shape holds
  kLoneMinus,           // a "-" with no shape after it
  kDoubleMinus,         // a "-" right after a "-"
  kMinusInside,         // a "-" after the start of a shape
  kTooLongWithoutStar,  // more positions than a number has, in a shape found anywhere in it
  kTooLongWithStar,     // more positions besides "*" than a number has: it never matches
};

// Why a text is no shape list, and where: the 1-based position counts the
// text's UTF-8 characters, so that a window can put a caret under it.
struct ShapeRefusal {
  int position = 0;
  ShapeProblem problem = ShapeProblem::kCharacter;
  std::string character;  // kCharacter: the character's UTF-8 bytes (one byte if it is no UTF-8)

  bool operator==(const ShapeRefusal&) const = default;
};

class ShapeList {
 public:
  // Matches every number.
  ShapeList() = default;

  // The list in `utf8`, or why it is none (its first fault from the left).
  static std::variant<ShapeList, ShapeRefusal> Compile(std::string_view utf8);

  // True when every number matches, so that a caller may skip asking.
  bool MatchesEverything() const { return including_.empty() && excluding_.empty(); }

  bool MatchesNumber(std::string_view number) const;

  // The number part of an entry "number|province|city", read in place.
  bool MatchesEntry(std::string_view entry) const;

 private:
  std::vector<Shape> including_;
  std::vector<Shape> excluding_;
};

// The refusal in English, for vostrel-scan: "position 4: ...".
std::string DescribeShapeRefusal(const ShapeRefusal& refusal);

}  // namespace vostrel
