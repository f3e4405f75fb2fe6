// One pattern applied to one subject text, with questions about the result.
//
// The subject is matched as UTF-16 (converted from code page 936), so "." and
// lazy repeats act on characters, never on half of a double-byte character;
// "\d" is ASCII 0-9 only. Match and group numbers are 1-based; every failure
// (invalid pattern, out-of-range index) gives an empty result.
//
// Matching is PCRE2 (JIT where available) with ECMAScript-like semantics:
// leftmost match, global matching goes on where the previous match ended
// (one character further after an empty match), a back-reference to a group
// that took no part matches empty text, only the line feed ends a line.
//
// Bounded work: each Create does a bounded amount of matching whatever the
// subject (up to the 64 MiB reply cap): the backtracking at each start
// position is capped, and so is the processor time of the whole run (a second,
// and 50 ns more per character of the subject). A Create that reaches a bound
// has no matches at all: it returns
// false and MatchCount() is 0, as for an invalid pattern. Only hostile input
// gets there, e.g. a 1 MiB run of "12" under "1\d*(\d)\1\1\d*"; a page of
// numbers or a run of 100 000 random digits stays far below the bounds.
//
// Compiled patterns are kept per object, so repeating the same few patterns
// (five per page in a scan) compiles each of them once.
#pragma once

#include <memory>
#include <optional>

#include "textutil/text.h"

namespace vostrel {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Options left out: case-insensitive, multiline, global, no quote
  // placeholder ("#引号" standing for a double quote). Returns false for an
  // invalid pattern or a run that reached the bound on work; true otherwise,
  // also when nothing matched.
  bool Create(const Text& pattern, const Text& subject, std::optional<bool> case_sensitive = {},
              std::optional<bool> multiline = {}, std::optional<bool> global = {},
              std::optional<bool> quote_placeholder = {});

  // The pattern of the last Create after the quote placeholder step, also an
  // invalid one; empty before the first Create.
  Text GetPattern() const;
  // The subject of the last Create with its matches replaced. In the
  // replacement "$$" is "$", "$&" the match, "$`" and "$'" the subject before
  // and after it, "$n" / "$nn" group n (1-99); another "$" stands for itself.
  // Empty when the last Create failed or there was none.
  Text ReplaceMatches(const Text& replacement) const;
  int MatchCount() const;
  // `position`, when given, receives the 0-based byte offset of the text in
  // the subject: of the match, or of the group for SubMatchText (-2 when there
  // is no such text: index out of range, group that took no part).
  Text MatchText(int match, int* position = nullptr) const;
  Text SubMatchText(int match, int group, int* position = nullptr) const;
  int SubMatchCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vostrel
