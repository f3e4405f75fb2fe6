// The five number patterns over arbitrary subjects: every match is a digit
// string starting with 1 that stands in the subject, after the previous
// match, and holds its pattern's core after that 1. Time per input is bounded
// by the fuzzer's -timeout.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "reference_text.h"
#include "regex/regex_object.h"

namespace vostrel::fuzz {
namespace {

bool IsDigits(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HasThreeEqual(const Text& d) {
  for (std::size_t i = 0; i + 2 < d.size(); ++i) {
    if (d[i] == d[i + 1] && d[i] == d[i + 2]) return true;
  }
  return false;
}

bool HasTwoDoubled(const Text& d) {
  for (std::size_t i = 0; i + 3 < d.size(); ++i) {
    if (d[i] == d[i + 1] && d[i + 2] == d[i + 3]) return true;
  }
  return false;
}

bool HasRunOfThree(const Text& d) {
  for (std::size_t i = 0; i + 2 < d.size(); ++i) {
    const int step = d[i + 1] - d[i];
    if ((step == 1 || step == -1) && d[i + 2] - d[i + 1] == step && d[i] != '0' &&
        d[i + 2] != '0') {
      return true;
    }
  }
  return false;
}

bool HasRepeatedPair(const Text& d) {
  for (std::size_t i = 0; i + 3 < d.size(); ++i) {
    if (d[i] == d[i + 2] && d[i + 1] == d[i + 3]) return true;
  }
  return false;
}

constexpr std::size_t kSubjectWithinBound = 4096;

struct NumberPattern {
  const char* pattern;
  bool (*core_after_the_1)(const Text& digits);  // null: exactly eleven digits instead
};

constexpr std::array<NumberPattern, 5> kPatterns = {{
    {R"(1\d{10})", nullptr},
    {R"(1\d*(\d)\1\1\d*)", HasThreeEqual},
    {R"(1\d*(\d)\1(\d)\2\d*)", HasTwoDoubled},
    {R"(1\d*(123|234|345|456|567|678|789|987|876|765|654|543|432|321)\d*)", HasRunOfThree},
    {R"(1\d*(\d)(\d)\1\2\d*)", HasRepeatedPair},
}};

// The match stands in the subject at its reported byte offset (known only
// when the subject survives conversion unchanged), after the previous match;
// a greedy tail reaches the end of the digit run.
void CheckPlace(const Text& subject, const Text& match, int position, bool greedy_tail,
                std::size_t& previous_end) {
  const auto at = static_cast<std::size_t>(position);
  VOSTREL_FUZZ_CHECK(position >= 0 && at >= previous_end);
  VOSTREL_FUZZ_CHECK(subject.compare(at, match.size(), match) == 0);
  previous_end = at + match.size();
  if (greedy_tail && previous_end < subject.size()) {
    VOSTREL_FUZZ_CHECK(!IsDigits(subject.substr(previous_end, 1)));
  }
}

void CheckMatches(RegexObject& regex, const NumberPattern& number, const Text& subject,
                  bool exact) {
  // A search that exceeds the object's bound on work fails with no matches;
  // a subject of a few kilobytes stays far below it.
  if (!regex.Create(number.pattern, subject)) {
    VOSTREL_FUZZ_CHECK(subject.size() > kSubjectWithinBound && regex.MatchCount() == 0);
    return;
  }
  std::size_t previous_end = 0;
  for (int i = 1; i <= regex.MatchCount(); ++i) {
    int position = -1;
    const Text match = regex.MatchText(i, &position);
    VOSTREL_FUZZ_CHECK(!match.empty() && match[0] == '1' && IsDigits(match));
    if (number.core_after_the_1 == nullptr) {
      VOSTREL_FUZZ_CHECK(match.size() == 11);
    } else {
      VOSTREL_FUZZ_CHECK(number.core_after_the_1(match.substr(1)));
    }
    if (exact) {
      CheckPlace(subject, match, position, number.core_after_the_1 != nullptr, previous_end);
    } else {
      // Matches never overlap and run from left to right.
      const std::size_t found = subject.find(match, previous_end);
      VOSTREL_FUZZ_CHECK(found != Text::npos);
      previous_end = found + match.size();
    }
  }
  VOSTREL_FUZZ_CHECK(regex.MatchText(regex.MatchCount() + 1).empty());
}

}  // namespace
}  // namespace vostrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vostrel;
  using namespace vostrel::fuzz;
  // A reply becomes text at its first zero byte, as the page loop reads it.
  const Text subject = ToText(Bytes(data, data + size));
  RegexObject regex;  // one object for the five passes, as a scan worker uses it
  const bool exact = RoundTripsThroughUtf8(subject);
  for (const NumberPattern& number : kPatterns) CheckMatches(regex, number, subject, exact);
  return 0;
}
