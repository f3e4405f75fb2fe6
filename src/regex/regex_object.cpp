/*
 * Backs RegexObject with a State holding a pattern cache, one BoundedSearch, and the last run's
 * subject and flat offset vector. Create rewrites the pattern and converts the subject to UTF-16
 * only when it has changed. It then looks up the compiled pattern and fills the offsets. The query
 * methods read those offsets, each match taking 2 * pairs entries, and turn code-unit offsets back
 * into code page 936 text and byte positions. Every query reflects the most recent Create.
 */
#include "regex/regex_object.h"

#include <string>
#include <vector>

#include "regex/bounded_search.h"
#include "regex/compiled_pattern.h"
#include "regex/replacement.h"
#include "regex/utf16_text.h"
#include "textutil/codepage.h"

namespace vostrel {

using regex_detail::FromUtf16;
using regex_detail::ToUtf16;

struct RegexObject::State {
  regex_detail::PatternCache cache;
  regex_detail::BoundedSearch search;

  bool created = false;  // a Create has run: there is a pattern
  Text pattern;          // after the quote placeholder step
  Text subject;
  std::u16string units;  // the subject as UTF-16
  bool units_checked = false;
  bool matched = false;   // the match step succeeded
  std::size_t pairs = 1;  // offset pairs per match: the match and its groups
  std::vector<PCRE2_SIZE> offsets;

  // The offset pairs of a match, null when out of range.
  const PCRE2_SIZE* Match(int match) const {
    const std::size_t count = offsets.size() / (2 * pairs);
    if (match < 1 || static_cast<std::size_t>(match) > count) return nullptr;
    // Example: with one group, pairs is 2 and each match takes 4 offsets, so match 3 starts at
    // index 8.
    return &offsets[(static_cast<std::size_t>(match) - 1) * 2 * pairs];
  }

  // The text between two offsets, and its byte offset into `position`.
  Text Cut(PCRE2_SIZE start, PCRE2_SIZE end, int* position) const {
    const std::u16string_view all(units);
    // The byte offset is the code page 936 length of everything before start, so each double-byte
    // character ahead of it counts 2.
    if (position != nullptr) *position = regex_detail::Cp936Length(all.substr(0, start));
    return FromUtf16(all.substr(start, end - start));
  }
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) {}

RegexObject::~RegexObject() = default;

bool RegexObject::Create(const Text& pattern, const Text& subject,
                         std::optional<bool> case_sensitive, std::optional<bool> multiline,
                         std::optional<bool> global, std::optional<bool> quote_placeholder) {
  State& state = *state_;
  const regex_detail::PatternOptions options{.ignore_case = !case_sensitive.value_or(false),
                                             .multiline = multiline.value_or(true)};
  state.created = true;
  state.pattern = quote_placeholder.value_or(false)
                      ? ReplaceSubtext(pattern, QuotePlaceholder(), Text("\""), std::nullopt,
                                       std::nullopt, true)
                      : pattern;
  // The five passes of a page share their subject: convert it once.
  if (subject != state.subject) {
    state.subject = subject;
    state.units = ToUtf16(subject);
    state.units_checked = false;
  }
  // Cleared before the cache lookup, so an invalid pattern leaves no matches from the previous
  // Create.
  state.matched = false;
  state.offsets.clear();
  const regex_detail::CompiledPattern* compiled = state.cache.Get(state.pattern, options);
  if (compiled == nullptr) return false;
  state.pairs = compiled->group_count() + 1;
  state.matched = state.search.FindAll(*compiled, state.units, global.value_or(true),
                                       state.units_checked, state.offsets);
  // A successful run shows the units are valid UTF-16, so later runs on this subject skip the
  // check. A failed run leaves the flag as it was, because the failure may have come from invalid
  // units.
  state.units_checked = state.units_checked || state.matched;
  return state.matched;
}

Text RegexObject::GetPattern() const { return state_->created ? state_->pattern : Text{}; }

Text RegexObject::ReplaceMatches(const Text& replacement) const {
  const State& state = *state_;
  if (!state.matched) return {};
  return FromUtf16(
      regex_detail::ReplaceAll(state.units, state.offsets, state.pairs, ToUtf16(replacement)));
}

int RegexObject::MatchCount() const {
  return static_cast<int>(state_->offsets.size() / (2 * state_->pairs));
}

Text RegexObject::MatchText(int match, int* position) const {
  // Written first, so every early return reports no text.
  if (position != nullptr) *position = -2;
  const PCRE2_SIZE* offsets = state_->Match(match);
  if (offsets == nullptr) return {};
  return state_->Cut(offsets[0], offsets[1], position);
}

Text RegexObject::SubMatchText(int match, int group, int* position) const {
  if (position != nullptr) *position = -2;
  const PCRE2_SIZE* offsets = state_->Match(match);
  // Group 0 is refused here; the whole match comes from MatchText.
  if (offsets == nullptr || group < 1 || static_cast<std::size_t>(group) >= state_->pairs) {
    return {};
  }
  const PCRE2_SIZE start = offsets[2 * group];
  if (start == PCRE2_UNSET) return {};
  return state_->Cut(start, offsets[2 * group + 1], position);
}

int RegexObject::SubMatchCount() const {
  return MatchCount() > 0 ? static_cast<int>(state_->pairs) - 1 : 0;
}

}  // namespace vostrel
