// The city and province patterns over arbitrary subjects: each match is the
// opening marker, group 1, the middle marker and group 2, with group 1 ending
// at the first middle marker and group 2 a digit run. Time per input is
// bounded by the fuzzer's -timeout.
#include <algorithm>
#include <array>
#include <cstddef>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "regex/regex_object.h"

namespace vostrel::fuzz {
namespace {

constexpr std::size_t kSubjectWithinBound = 4096;

struct RegionPattern {
  const char* pattern;
  Text opening;  // the literal text before group 1
  Text middle;   // the literal text between the groups
};

const std::array<RegionPattern, 2>& Patterns() {
  static const std::array<RegionPattern, 2> patterns = {{
      {R"re(areaName":"(.*?)","areaCode":"(\d*).*?)re", R"(areaName":")", R"(","areaCode":")"},
      {R"(A=(.*?),B=(\d*).*?)", "A=", ",B="},
  }};
  return patterns;
}

bool IsDigits(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckMatch(const RegexObject& regex, int i, const RegionPattern& region, const Text& subject,
                bool exact) {
  int position = -1;
  const Text match = regex.MatchText(i, &position);
  const Text name = regex.SubMatchText(i, 1);
  const Text code = regex.SubMatchText(i, 2);
  VOSTREL_FUZZ_CHECK(IsDigits(code));
  VOSTREL_FUZZ_CHECK(name.find('\n') == Text::npos);
  // The trailing lazy repeat adds nothing: the match ends with the code.
  VOSTREL_FUZZ_CHECK(match.size() ==
                     region.opening.size() + name.size() + region.middle.size() + code.size());
  VOSTREL_FUZZ_CHECK(FoldAscii(match.substr(0, region.opening.size())) ==
                     FoldAscii(region.opening));
  VOSTREL_FUZZ_CHECK(match.substr(region.opening.size(), name.size()) == name);
  VOSTREL_FUZZ_CHECK(FoldAscii(match.substr(region.opening.size() + name.size(),
                                            region.middle.size())) == FoldAscii(region.middle));
  VOSTREL_FUZZ_CHECK(match.substr(match.size() - code.size()) == code);
  // The lazy name stops at the first middle marker.
  VOSTREL_FUZZ_CHECK(FoldAscii(name).find(FoldAscii(region.middle)) == Text::npos);
  if (exact) {
    VOSTREL_FUZZ_CHECK(position >= 0 && subject.compare(position, match.size(), match) == 0);
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const RegionPattern& region = Patterns()[input.TakeByte() % Patterns().size()];
  const Text subject = input.TakeText();

  RegexObject regex;
  // A search that exceeds the object's bound on work fails with no matches;
  // a subject of a few kilobytes stays far below it.
  if (!regex.Create(region.pattern, subject)) {
    VOSTREL_FUZZ_CHECK(subject.size() > kSubjectWithinBound && regex.MatchCount() == 0);
    return;
  }
  const int count = regex.MatchCount();
  VOSTREL_FUZZ_CHECK(regex.SubMatchCount() == (count > 0 ? 2 : 0));
  const bool exact = RoundTripsThroughUtf8(subject);
  for (int i = 1; i <= count; ++i) CheckMatch(regex, i, region, subject, exact);
}

}  // namespace vostrel::fuzz
