#include "regex/compiled_pattern.h"

#include "regex/utf16_text.h"

namespace vostrel::regex_detail {
namespace {

// Characters, not UTF-16 halves; \d and friends stay ASCII (no PCRE2_UCP); a
// back-reference to a group that took no part matches empty text, and in
// multiline mode "^" also matches after a line feed that ends the subject, as
// in ECMAScript; the offset limit lets a search be run in bounded slices.
constexpr std::uint32_t kBaseOptions = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF |
                                       PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX |
                                       PCRE2_USE_OFFSET_LIMIT;

std::uint32_t CompileOptions(PatternOptions options) {
  return kBaseOptions | (options.ignore_case ? PCRE2_CASELESS : 0u) |
         (options.multiline ? PCRE2_MULTILINE : 0u);
}

}  // namespace

std::unique_ptr<CompiledPattern> CompiledPattern::Compile(const Text& pattern,
                                                          PatternOptions options) {
  const std::u16string units = ToUtf16(pattern);
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr) return nullptr;
  // Only the line feed ends a line, for "." as much as for "^" and "$".
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(units.data()), units.size(),
                                   CompileOptions(options), &error, &error_offset, context);
  pcre2_compile_context_free(context);
  if (code == nullptr) return nullptr;
  // Without JIT (no support, no executable memory) pcre2_match interprets.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  std::uint32_t groups = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
  pcre2_match_data* match_data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (match_data == nullptr) {
    pcre2_code_free(code);
    return nullptr;
  }
  return std::unique_ptr<CompiledPattern>(new CompiledPattern(code, match_data, groups));
}

CompiledPattern::CompiledPattern(pcre2_code* code, pcre2_match_data* match_data,
                                 std::uint32_t group_count)
    : code_(code), match_data_(match_data), group_count_(group_count) {}

CompiledPattern::~CompiledPattern() {
  pcre2_match_data_free(match_data_);
  pcre2_code_free(code_);
}

const CompiledPattern* PatternCache::Get(const Text& pattern, PatternOptions options) {
  for (const Entry& entry : entries_) {
    if (entry.options == options && entry.pattern == pattern) return entry.compiled.get();
  }
  Entry entry{pattern, options, CompiledPattern::Compile(pattern, options)};
  const CompiledPattern* compiled = entry.compiled.get();
  if (entries_.size() < kCapacity) {
    entries_.push_back(std::move(entry));
  } else {
    entries_[next_to_replace_] = std::move(entry);
    next_to_replace_ = (next_to_replace_ + 1) % kCapacity;
  }
  return compiled;
}

}  // namespace vostrel::regex_detail
