// PCRE2 code for one pattern under one set of options, and a small cache of
// them: a scan worker runs the same five patterns on every page.
#pragma once

#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "textutil/text.h"

namespace vostrel::regex_detail {

struct PatternOptions {
  bool ignore_case = true;
  bool multiline = true;
  bool operator==(const PatternOptions&) const = default;
};

class CompiledPattern {
 public:
  // Null when the pattern (code page 936) does not compile.
  static std::unique_ptr<CompiledPattern> Compile(const Text& pattern, PatternOptions options);
  ~CompiledPattern();
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  const pcre2_code* code() const { return code_; }
  // Scratch space for one search at a time with this pattern.
  pcre2_match_data* match_data() const { return match_data_; }
  // Capturing groups; the offsets of a match hold group_count() + 1 pairs.
  std::uint32_t group_count() const { return group_count_; }

 private:
  CompiledPattern(pcre2_code* code, pcre2_match_data* match_data, std::uint32_t group_count);

  pcre2_code* code_;
  pcre2_match_data* match_data_;
  std::uint32_t group_count_;
};

class PatternCache {
 public:
  // The compiled pattern, compiled on first use; null for an invalid pattern.
  const CompiledPattern* Get(const Text& pattern, PatternOptions options);

 private:
  static constexpr std::size_t kCapacity = 8;
  struct Entry {
    Text pattern;
    PatternOptions options;
    std::unique_ptr<CompiledPattern> compiled;
  };
  std::vector<Entry> entries_;
  std::size_t next_to_replace_ = 0;
};

}  // namespace vostrel::regex_detail
