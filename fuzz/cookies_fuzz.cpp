// The cookie routines on arbitrary headers and cookie strings: no crash, a
// merged string without repeated items or "=deleted" items, and TextBetween
// giving what lies between the markers.
#include <cstddef>
#include <set>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_text.h"
#include "web/cookies.h"

namespace vostrel::fuzz {
namespace {

constexpr char kItemSeparator[] = "; ";

bool HasRepeatedItem(const TextArray& items) {
  return std::set<Text>(items.begin(), items.end()).size() != items.size();
}

// Whether every CR of the text is followed by an LF and every LF follows a CR.
bool OnlyWholeLineBreaks(const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

void CheckCollected(const Text& headers) {
  const Text normalized = NormalizeSetCookieNames(headers);
  VOSTREL_FUZZ_CHECK(normalized.size() == headers.size());
  VOSTREL_FUZZ_CHECK(ReferenceFind(normalized, "Set-Cookie", std::nullopt, true) ==
                     ReferenceFind(normalized, "Set-Cookie", std::nullopt, false));
  const Text collected = CollectSetCookies(normalized);
  VOSTREL_FUZZ_CHECK(collected.size() <= normalized.size());
  // Split into lines, single-byte header text without a stray CR or LF
  // leaves no line break in any item. (A stray CR and LF around
  // "Set-Cookie:" make an item of their own, and a lead byte before a CR LF
  // takes the CR as its second byte, so the line goes on past it.)
  if (IsAscii(headers) && OnlyWholeLineBreaks(headers)) {
    VOSTREL_FUZZ_CHECK(ReferenceFind(collected, "\r\n", std::nullopt, false) == -1);
  }
}

void CheckMerged(Text sent, Text returned) {
  const Text merged = MergeCookies(sent, returned);
  VOSTREL_FUZZ_CHECK(merged == sent);
  VOSTREL_FUZZ_CHECK(RemoveAllSpaces(returned) == returned);
  const TextArray items = SplitText(merged, kItemSeparator, std::nullopt);
  VOSTREL_FUZZ_CHECK(!HasRepeatedItem(items));
  for (const Text& item : items) {
    VOSTREL_FUZZ_CHECK(TextRight(item, 8) != "=deleted");
    VOSTREL_FUZZ_CHECK(RemoveAllSpaces(item) == item);
  }
}

void CheckRemoveDuplicates(const Text& text, const Text& separator) {
  const Text unique = RemoveDuplicateItems(text, separator);
  VOSTREL_FUZZ_CHECK(unique.size() <= text.size());
  VOSTREL_FUZZ_CHECK(!HasRepeatedItem(SplitText(unique, separator, std::nullopt)));
}

// On single-byte texts, which cannot hold the quote placeholder, the inner
// text by std::string::find. An empty start marker is found at the first byte
// whatever the start; an empty end marker is found there too, so nothing lies
// between.
Text StdBetween(const Text& text, const Text& opening, const Text& closing, std::size_t first) {
  if (first >= text.size()) return {};
  std::size_t begin = 0;
  if (!opening.empty()) {
    const std::size_t found = text.find(opening, first);
    if (found == Text::npos) return {};
    begin = found + opening.size();
  }
  if (begin >= text.size() || closing.empty()) return {};
  const std::size_t end = text.find(closing, begin);
  return end == Text::npos ? Text{} : text.substr(begin, end - begin);
}

void CheckBetween(const Text& text, const Text& opening, const Text& closing,
                  std::optional<int> start, bool ignore_case) {
  const Text inner = TextBetween(text, opening, closing, start, ignore_case);
  VOSTREL_FUZZ_CHECK(text.find(inner) != Text::npos);
  if (!ignore_case && IsAscii(text) && IsAscii(opening) && IsAscii(closing)) {
    const std::size_t first = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
    VOSTREL_FUZZ_CHECK(inner == StdBetween(text, opening, closing, first));
  }
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const bool returned_from_headers = input.TakeFlag();
  const bool ignore_case = input.TakeFlag();
  const std::optional<int> start = input.TakeOptionalInt();
  const Text headers = input.TakeText();
  const Text sent = input.TakeText();
  const Text returned = input.TakeText();
  const Text opening = input.TakeText();
  const Text closing = input.TakeText();

  CheckCollected(headers);
  CheckMerged(
      sent, returned_from_headers ? CollectSetCookies(NormalizeSetCookieNames(headers)) : returned);
  CheckRemoveDuplicates(returned, opening);
  CheckBetween(headers, opening, closing, start, ignore_case);
}

}  // namespace vostrel::fuzz
