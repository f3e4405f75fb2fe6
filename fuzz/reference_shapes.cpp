#include "reference_shapes.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace vostrel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the pattern of digits, "?" and "*" covers the whole number: the
// textbook table of which pattern prefix covers which number prefix, a row
// per pattern character.
bool WildcardMatches(const std::string& pattern, std::string_view number) {
  const std::size_t n = number.size();
  std::vector<char> covers(n + 1, false);  // by the empty pattern prefix
  covers[0] = true;
  for (const char p : pattern) {
    std::vector<char> next(n + 1, false);
    for (std::size_t j = 0; j <= n; ++j) {
      if (p == '*') {
        next[j] = covers[j] || (j > 0 && IsDigit(number[j - 1]) && next[j - 1]);
      } else if (j > 0) {
        const char c = number[j - 1];
        next[j] = (p == '?' ? IsDigit(c) : p == c) && covers[j - 1];
      }
    }
    covers = std::move(next);
  }
  return covers[n];
}

// Tries every digit for letters[at..], each unlike the digits given before.
bool AnyAssignment(const std::string& pattern, const std::string& letters, std::size_t at,
                   std::string& digits, std::string_view number) {
  if (at == letters.size()) {
    std::string concrete = pattern;
    for (char& c : concrete) {
      const std::size_t letter = letters.find(c);
      if (letter != std::string::npos) c = digits[letter];
    }
    return WildcardMatches(concrete, number);
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    if (digits.find(digit) != std::string::npos) continue;
    digits.push_back(digit);
    const bool found = AnyAssignment(pattern, letters, at + 1, digits, number);
    digits.pop_back();
    if (found) return true;
  }
  return false;
}

}  // namespace

bool ReferenceShapeMatches(std::string_view shape, std::string_view number) {
  std::string pattern;
  std::string letters;
  for (const char c : shape) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    pattern += upper;
    if (upper >= 'A' && upper <= 'J' && letters.find(upper) == std::string::npos) {
      letters += upper;
    }
  }
  if (pattern.find('*') == std::string::npos) pattern = '*' + pattern + '*';
  std::string digits;
  return AnyAssignment(pattern, letters, 0, digits, number);
}

}  // namespace vostrel
