// One number shape, compiled: digits stand for themselves, "?" for any digit,
// "*" for any run of digits (the empty one too), and the letters A-J for one
// digit each, the same wherever a letter recurs and a different one for each
// letter. A shape with a "*" covers the whole number; one without is found
// anywhere in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vostrel {

class Shape {
 public:
  // `characters`: digits, "?", "*" and the letters A-J in either case, as the
  // shape list's parser has checked them.
  explicit Shape(std::string_view characters);

  // Whether the number has this shape. A number holding anything but digits
  // has no shape at all.
  bool Matches(std::string_view number) const;

 private:
  // A run of the shape between two "*": where it starts in pattern_, its
  // length, whether it holds a letter that no piece placed before it holds,
  // and (middle pieces) the letters of this piece and the middle pieces after it.
  struct Piece {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool binds_new_letters = false;
    std::uint16_t letters_from_here = 0;
  };
  struct Bindings;
  // Middle pieces and bindings known to fail: each with the leftmost start
  // from which they failed, so from any start further right as well.
  using Failures = std::unordered_map<std::uint64_t, std::size_t>;

  bool PlaceMiddle(std::string_view number, std::size_t piece, std::size_t from, std::size_t end,
                   const Bindings& bindings, Failures* failures) const;
  bool Fits(const Piece& piece, std::string_view number, std::size_t at, Bindings& bindings) const;

  // The shape with letters in upper case and runs of "*" taken as one; a
  // shape without "*" gets one at either end, as it may stand anywhere.
  std::string pattern_;
  // The pieces are placed in this order: the head at the start of the number,
  // the tail at its end, then the middle pieces from left to right.
  Piece head_;
  Piece tail_;
  std::vector<Piece> middle_;
  int letter_count_ = 0;          // different letters in the shape
  bool middle_branches_ = false;  // a middle piece binds letters: the search may branch
};

}  // namespace vostrel
