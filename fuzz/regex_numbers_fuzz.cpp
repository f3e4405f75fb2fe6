// The five shipped number patterns over arbitrary subjects: their matches are
// exactly those of the reference walk over the digit runs, and each stands in
// the subject where reported, after the previous one. Time per input is
// bounded by the fuzzer's -timeout.
#include <cstddef>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_numbers.h"
#include "reference_text.h"
#include "regex/regex_object.h"
#include "scan/classify_reply.h"
#include "textutil/codepage.h"

namespace vostrel::fuzz {
namespace {

constexpr std::size_t kSubjectWithinBound = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The match stands in the subject at its reported byte offset (known only
// when the subject survives conversion unchanged), after the previous match;
// a lucky pattern's greedy tail reaches the end of the digit run.
void CheckPlace(const Text& subject, const Text& match, int position, bool greedy_tail,
                std::size_t& previous_end) {
  const auto at = static_cast<std::size_t>(position);
  VOSTREL_FUZZ_CHECK(position >= 0 && at >= previous_end);
  VOSTREL_FUZZ_CHECK(subject.compare(at, match.size(), match) == 0);
  previous_end = at + match.size();
  if (greedy_tail && previous_end < subject.size()) {
    VOSTREL_FUZZ_CHECK(!IsDigit(subject[previous_end]));
  }
}

void CheckPass(RegexObject& regex, std::size_t pass, const Text& subject,
               const std::vector<Text>& expected, bool exact) {
  // A search that exceeds the object's bound on work fails with no matches;
  // a subject of a few kilobytes stays far below it.
  if (!regex.Create(NumberPasses()[pass].pattern, subject)) {
    VOSTREL_FUZZ_CHECK(subject.size() > kSubjectWithinBound && regex.MatchCount() == 0);
    return;
  }
  std::vector<Text> matches;
  std::size_t previous_end = 0;
  for (int i = 1; i <= regex.MatchCount(); ++i) {
    int position = -1;
    matches.push_back(regex.MatchText(i, &position));
    if (exact) CheckPlace(subject, matches.back(), position, pass != 0, previous_end);
  }
  VOSTREL_FUZZ_CHECK(matches == expected);
  VOSTREL_FUZZ_CHECK(regex.MatchText(regex.MatchCount() + 1).empty());
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  // A reply becomes text at its first zero byte, as the page loop reads it.
  const Text subject = input.TakeText();
  // The patterns see the subject decoded from code page 936: a byte that
  // starts no character there reads as "?", and a digit is never part of a
  // double-byte character.
  const Text seen = Utf16ToText(TextToUtf16(subject, kCodePage936), kCodePage936);
  const NumberMatches expected = ReferenceNumberMatches(seen);
  RegexObject regex;  // one object for the five passes, as a scan worker uses it
  const bool exact = RoundTripsThroughUtf8(subject);
  for (std::size_t pass = 0; pass < NumberPasses().size(); ++pass) {
    CheckPass(regex, pass, subject, expected[pass], exact);
  }
}

}  // namespace vostrel::fuzz
