#include "regex/bounded_search.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "regex/utf16_text.h"

namespace vostrel::regex_detail {
namespace {

// Backtracking steps allowed at one start position. The number patterns need
// a few hundred on a run of 100 000 random digits; a run with no three equal
// digits in it needs about as many as it is long, so such a run of more than
// about 100 000 digits ends the search.
constexpr std::uint32_t kMatchLimit = 100'000;
// Nesting of backtracking points in the interpreter (JIT ignores it).
constexpr std::uint32_t kDepthLimit = 10'000;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 1024 * 1024;
// Start positions per pcre2_match call, and between two looks at the budget.
// A slice costs at most kSliceStarts * kMatchLimit steps (about 0.4 s with
// JIT), so the budget is overrun by at most that much. A page of a few kB
// fits in one slice and never looks at a clock.
constexpr PCRE2_SIZE kSliceStarts = 4096;
// Processor time of the calling thread that one run may take: a second, and
// more for a long subject so that plain linear work is never cut (64 MiB of
// numbers, five million matches, takes about 30 ns a unit). A page takes
// microseconds.
constexpr std::chrono::nanoseconds kBudgetBase = std::chrono::seconds(1);
constexpr std::chrono::nanoseconds kBudgetPerUnit = std::chrono::nanoseconds(50);

std::chrono::nanoseconds ThreadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor time left to one run. That clock costs a system call, so it
// is read only when the wall clock says the budget may be spent: a thread
// gets no more processor time than wall time passes. A run too short for a
// first look never reads either clock.
class Budget {
 public:
  explicit Budget(std::size_t units) : left_(kBudgetBase + kBudgetPerUnit * units) {}

  bool Spent() {
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      cpu_mark_ = ThreadCpuTime();
      next_look_ = now + left_;
      return false;
    }
    if (now < next_look_) return false;
    const std::chrono::nanoseconds cpu = ThreadCpuTime();
    left_ -= cpu - cpu_mark_;
    cpu_mark_ = cpu;
    next_look_ = now + left_;
    return left_ <= std::chrono::nanoseconds::zero();
  }

 private:
  bool started_ = false;
  std::chrono::nanoseconds left_;
  std::chrono::nanoseconds cpu_mark_{};
  std::chrono::steady_clock::time_point next_look_;
};

}  // namespace

BoundedSearch::BoundedSearch()
    : context_(pcre2_match_context_create(nullptr)),
      jit_stack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)) {
  if (context_ == nullptr) return;
  pcre2_set_match_limit(context_, kMatchLimit);
  pcre2_set_depth_limit(context_, kDepthLimit);
  if (jit_stack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
}

BoundedSearch::~BoundedSearch() {
  pcre2_jit_stack_free(jit_stack_);
  pcre2_match_context_free(context_);
}

bool BoundedSearch::FindAll(const CompiledPattern& pattern, std::u16string_view subject,
                            bool global, bool subject_checked, std::vector<PCRE2_SIZE>& offsets) {
  offsets.clear();
  if (context_ == nullptr) return false;
  const auto units = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const std::size_t pairs = pattern.group_count() + 1;
  Budget budget(subject.size());
  std::uint32_t options = subject_checked ? PCRE2_NO_UTF_CHECK : 0;
  PCRE2_SIZE at = 0;
  PCRE2_SIZE since_clock = 0;  // start positions covered since the last look
  while (at <= subject.size()) {
    const PCRE2_SIZE slice_end = at + kSliceStarts;
    pcre2_set_offset_limit(context_, slice_end);
    const int found = pcre2_match(pattern.code(), units, subject.size(), at, options,
                                  pattern.match_data(), context_);
    options |= PCRE2_NO_UTF_CHECK;
    PCRE2_SIZE next = slice_end + 1;
    if (found > 0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pattern.match_data());
      offsets.insert(offsets.end(), ovector, ovector + 2 * pairs);
      std::fill(offsets.end() - 2 * (pairs - static_cast<std::size_t>(found)), offsets.end(),
                PCRE2_UNSET);
      if (!global) return true;
      next = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + CharUnits(subject, ovector[1]);
      next = std::max(next, at + 1);
    } else if (found != PCRE2_ERROR_NOMATCH) {
      offsets.clear();  // a limit was hit, or the subject is not valid UTF-16
      return false;
    }
    since_clock += next - at;
    at = next;
    if (since_clock >= kSliceStarts && at <= subject.size()) {
      since_clock = 0;
      if (budget.Spent()) {
        offsets.clear();
        return false;
      }
    }
  }
  return true;
}

}  // namespace vostrel::regex_detail
