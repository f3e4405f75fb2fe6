// ReplaceSubtext against the character-walk reference, and on texts without
// double-byte characters against a naive find-and-replace over std::string.
#include <cstddef>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "textutil/text.h"

namespace vostrel::fuzz {
namespace {

// Replaces up to `count` occurrences (all when negative) from byte `first` on,
// scanning on after each replacement. For single-byte texts only.
Text NaiveReplace(const Text& text, const Text& sought, const Text& replacement, std::size_t first,
                  long long count) {
  if (sought.empty() || first >= text.size() || count == 0) return text;
  Text result = text.substr(0, first);
  std::size_t at = first;
  for (long long done = 0; done != count; ++done) {
    const std::size_t found = text.find(sought, at);
    if (found == Text::npos) break;
    result += text.substr(at, found - at) + replacement;
    at = found + sought.size();
  }
  return result + text.substr(at);
}

// The naive replace of the options as ReplaceSubtext reads them. Ignoring case
// is checked on the folded texts: folding commutes with the replacement
// because both find the same occurrences.
void CheckAgainstNaive(const Text& text, const Text& sought, const Text& replacement,
                       std::optional<int> start, std::optional<int> count, bool case_sensitive,
                       const Text& replaced) {
  const std::size_t first = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
  const long long wanted = count.value_or(-1);
  if (case_sensitive) {
    VOSTREL_FUZZ_CHECK(replaced == NaiveReplace(text, sought, replacement, first, wanted));
  } else {
    VOSTREL_FUZZ_CHECK(FoldAscii(replaced) == NaiveReplace(FoldAscii(text), FoldAscii(sought),
                                                           FoldAscii(replacement), first, wanted));
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const bool case_sensitive = input.TakeFlag();
  const bool replacement_given = input.TakeFlag();
  const std::optional<int> start = input.TakeOptionalInt();
  const std::optional<int> count = input.TakeOptionalInt();
  const Text text = input.TakeText();
  const Text sought = input.TakeText();
  const Text replacement = input.TakeText();

  const Text replaced = ReplaceSubtext(
      text, sought, replacement_given ? std::optional<Text>(replacement) : std::nullopt, start,
      count, case_sensitive);
  const Text used = replacement_given ? replacement : Text{};
  VOSTREL_FUZZ_CHECK(replaced ==
                     ReferenceReplace(text, sought, used, start, count, case_sensitive));
  if (IsAscii(text) && IsAscii(sought) && IsAscii(used)) {
    CheckAgainstNaive(text, sought, used, start, count, case_sensitive, replaced);
  }
}

}  // namespace vostrel::fuzz
