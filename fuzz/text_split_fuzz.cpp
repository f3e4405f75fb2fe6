// SplitText against the character-walk reference, and by its laws: the
// pieces joined with the separator give the text back (a separator at the very
// end adds no piece), and a limit keeps the first pieces and drops the rest.
#include <algorithm>
#include <cstddef>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "textutil/text.h"

namespace vostrel::fuzz {
namespace {

Text Join(const TextArray& pieces, const Text& separator) {
  Text joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i == 0 ? "" : separator) + pieces[i];
  return joined;
}

void CheckUnlimited(const Text& text, const Text& separator, const TextArray& pieces) {
  if (text.empty()) {
    VOSTREL_FUZZ_CHECK(pieces.empty());
    return;
  }
  if (separator.empty()) {
    VOSTREL_FUZZ_CHECK(pieces == TextArray{text});
    return;
  }
  const Text joined = Join(pieces, separator);
  VOSTREL_FUZZ_CHECK(joined == text || joined + separator == text);
  // No piece holds the separator where one of its characters starts.
  for (const Text& piece : pieces) {
    VOSTREL_FUZZ_CHECK(ReferenceFind(piece, separator, std::nullopt, false) == -1);
  }
}

void CheckLimited(const TextArray& unlimited, std::optional<int> limit, const TextArray& pieces) {
  const std::size_t kept = std::min<std::size_t>(unlimited.size(), std::max(*limit, 0));
  VOSTREL_FUZZ_CHECK(pieces.size() == kept);
  VOSTREL_FUZZ_CHECK(std::equal(pieces.begin(), pieces.end(), unlimited.begin()));
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const bool separator_given = input.TakeFlag();
  const std::optional<int> limit = input.TakeOptionalInt();
  const Text text = input.TakeText();
  const Text separator = separator_given ? input.TakeText() : Text{","};

  const std::optional<Text> passed =
      separator_given ? std::optional<Text>(separator) : std::nullopt;
  const TextArray unlimited = SplitText(text, passed, std::nullopt);
  VOSTREL_FUZZ_CHECK(unlimited == ReferenceSplit(text, separator, std::nullopt));
  CheckUnlimited(text, separator, unlimited);
  if (limit) {
    const TextArray pieces = SplitText(text, passed, limit);
    VOSTREL_FUZZ_CHECK(pieces == ReferenceSplit(text, separator, limit));
    CheckLimited(unlimited, limit, pieces);
  }
}

}  // namespace vostrel::fuzz
