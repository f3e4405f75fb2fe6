// The five number passes worked out without a regex engine, by walks over the
// digit runs of a text: what the tests and the fuzz targets check the shipped
// patterns against.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "textutil/text.h"

namespace vostrel {

// The matches of each pass, in the order in which the passes run: pool, 3A,
// AABB, ABC, ABAB (the order of ResultList).
using NumberMatches = std::array<std::vector<Text>, 5>;

// The matches of the five passes in `text` up to its first zero byte (as the
// reply reads as Text); digits are the bytes 0 to 9. Pool: a 1 and ten more
// digits, left to right, never overlapping. The lucky passes: per digit run,
// from its first 1 to the run's end, when the pass's core stands in the run
// after that 1: three equal digits (3A), two doubled digits (AABB), three
// digits stepping up or down by one, never through 0 (ABC), a pair said twice
// (ABAB).
NumberMatches ReferenceNumberMatches(std::string_view text);

}  // namespace vostrel
