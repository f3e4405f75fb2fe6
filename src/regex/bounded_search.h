// Runs a compiled pattern over a subject, match after match, within a bound
// on the work: PCRE2's match limit caps the backtracking at each start
// position, and a budget of processor time (a second plus 50 ns per code
// unit of the subject) caps the whole run, checked between slices of start
// positions.
#pragma once

#include <pcre2.h>

#include <string_view>
#include <vector>

#include "regex/compiled_pattern.h"

namespace vostrel::regex_detail {

class BoundedSearch {
 public:
  BoundedSearch();
  ~BoundedSearch();
  BoundedSearch(const BoundedSearch&) = delete;
  BoundedSearch& operator=(const BoundedSearch&) = delete;

  // Appends to `offsets`, for every match (only the first one unless
  // `global`), group_count() + 1 pairs of UTF-16 offsets: the whole match,
  // then each group, PCRE2_UNSET for a group that took no part. After an
  // empty match the next search starts one character further on. Returns
  // false, with `offsets` emptied, when a search fails or exceeds the bound.
  // `subject_checked` says the subject is known to be valid UTF-16.
  bool FindAll(const CompiledPattern& pattern, std::u16string_view subject, bool global,
               bool subject_checked, std::vector<PCRE2_SIZE>& offsets);

 private:
  pcre2_match_context* context_;
  pcre2_jit_stack* jit_stack_;
};

}  // namespace vostrel::regex_detail
