// FindText against the character-walk reference, and on texts without
// double-byte characters against std::string::find as well.
#include <cstddef>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "textutil/text.h"

namespace vostrel::fuzz {
namespace {

// Where std::string finds the sought text from the start position, in the
// 1-based numbering of FindText. Only meaningful for single-byte texts.
int StdFind(const Text& text, const Text& sought, std::optional<int> start, bool ignore_case) {
  const std::size_t first = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
  if (first >= text.size()) return -1;
  const std::size_t found =
      ignore_case ? FoldAscii(text).find(FoldAscii(sought), first) : text.find(sought, first);
  if (found == Text::npos) return -1;
  return sought.empty() ? 1 : static_cast<int>(found + 1);
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const bool ignore_case = input.TakeFlag();
  const std::optional<int> start = input.TakeOptionalInt();
  const Text text = input.TakeText();
  const Text sought = input.TakeText();

  const int found = FindText(text, sought, start, ignore_case);
  VOSTREL_FUZZ_CHECK(found == ReferenceFind(text, sought, start, ignore_case));
  if (IsAscii(text) && IsAscii(sought)) {
    VOSTREL_FUZZ_CHECK(found == StdFind(text, sought, start, ignore_case));
  }
}

}  // namespace vostrel::fuzz
