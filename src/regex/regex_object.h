// One pattern applied to one subject text, with questions about the result.
//
// The subject is matched as UTF-16 (converted from code page 936), so "." and
// lazy repeats act on characters, never on half of a double-byte character;
// "\d" is ASCII 0-9 only. Match and group numbers are 1-based; every failure
// (invalid pattern, out-of-range index) gives an empty result.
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
  // invalid pattern; true otherwise, also when nothing matched.
  bool Create(const Text& pattern, const Text& subject, std::optional<bool> case_sensitive = {},
              std::optional<bool> multiline = {}, std::optional<bool> global = {},
              std::optional<bool> quote_placeholder = {});

  Text GetPattern() const;
  Text ReplaceMatches(const Text& replacement) const;
  int MatchCount() const;
  // `position`, when given, receives the 0-based byte offset of the text in
  // the subject (-2 when it cannot be found).
  Text MatchText(int match, int* position = nullptr) const;
  Text SubMatchText(int match, int group, int* position = nullptr) const;
  int SubMatchCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vostrel
