#include "reference_numbers.h"

#include <utility>

namespace vostrel {
namespace {

constexpr std::size_t kNumberLength = 11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AddPoolMatches(std::string_view text, std::vector<Text>& pool) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t digits = 0;
    while (at + digits < text.size() && digits < kNumberLength && IsDigit(text[at + digits])) {
      ++digits;
    }
    if (text[at] == '1' && digits == kNumberLength) {
      pool.emplace_back(text.substr(at, kNumberLength));
      at += kNumberLength;
    } else {
      ++at;
    }
  }
}

int Step(const char* at, int i) { return at[i + 1] - at[i]; }

// The cores, each tested at the start of a stretch with `left` digits from
// `at` on.
bool Triple(const char* at, std::size_t left) {
  return left >= 3 && at[0] == at[1] && at[1] == at[2];
}
bool DoublePairs(const char* at, std::size_t left) {
  return left >= 4 && at[0] == at[1] && at[2] == at[3];
}
// 123 … 789 up, 987 … 321 down: never through 0.
bool Straight(const char* at, std::size_t left) {
  if (left < 3 || Step(at, 0) != Step(at, 1)) return false;
  return (Step(at, 0) == 1 && at[0] >= '1') || (Step(at, 0) == -1 && at[2] >= '1');
}
bool RepeatedPair(const char* at, std::size_t left) {
  return left >= 4 && at[0] == at[2] && at[1] == at[3];
}

using Core = bool (*)(const char*, std::size_t);

void AddLuckyMatches(std::string_view run, NumberMatches& passes) {
  // The pass each core decides, by its place in NumberMatches.
  static const std::array<std::pair<std::size_t, Core>, 4> kCores = {{
      {1, Triple},
      {2, DoublePairs},
      {3, Straight},
      {4, RepeatedPair},
  }};
  const std::size_t first_one = run.find('1');
  if (first_one == std::string_view::npos) return;
  for (const auto& [pass, core] : kCores) {
    for (std::size_t at = first_one + 1; at < run.size(); ++at) {
      if (core(run.data() + at, run.size() - at)) {
        passes[pass].emplace_back(run.substr(first_one));
        break;
      }
    }
  }
}

}  // namespace

NumberMatches ReferenceNumberMatches(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  NumberMatches passes;
  AddPoolMatches(text, passes[0]);
  // The lucky passes go run by run; the passes are independent, so the order
  // within each pass is still the order of the runs.
  for (std::size_t at = 0; at < text.size();) {
    if (!IsDigit(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end])) ++end;
    AddLuckyMatches(text.substr(at, end - at), passes);
    at = end;
  }
  return passes;
}

}  // namespace vostrel
