// One number shape decided by brute force, apart from the shipped matcher:
// every way of giving the shape's letters different digits, each tried as a
// plain wildcard pattern over the number.
#pragma once

#include <string_view>

namespace vostrel {

// `shape`: digits, "?", "*" and letters A-J in either case. A shape without
// "*" is sought anywhere in the number. "?" and "*" stand for digits only.
bool ReferenceShapeMatches(std::string_view shape, std::string_view number);

}  // namespace vostrel
