/*
 * Finds a reply's Retry-After field and turns its value into a wait. A value of only digits counts
 * as seconds. Any other value goes to libcurl's date parser and is measured from `now`.
 */
#include "web/retry_after.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>

#include "web/header_lines.h"

namespace vostrel {
namespace {

using std::chrono::milliseconds;

std::optional<milliseconds> DelayOf(const Text& value, std::chrono::system_clock::time_point now) {
  if (value.empty()) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // The most seconds that still fit once multiplied by 1000. A larger count, or one that
    // from_chars cannot hold in int64, gives milliseconds::max() instead of overflowing.
    constexpr std::int64_t kLongestSeconds = milliseconds::max().count() / 1000;
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || seconds > kLongestSeconds) return milliseconds::max();
    return std::chrono::seconds(seconds);
  }
  // libcurl reads the three date forms that HTTP allows (and a few more).
  const std::time_t date = curl_getdate(value.c_str(), nullptr);
  if (date == -1) return std::nullopt;
  const auto due = std::chrono::system_clock::from_time_t(date);
  // The wait is rounded up so that it never ends before the due time: 1.0004 s ahead gives 1001
  // ms.
  return due > now ? std::chrono::ceil<milliseconds>(due - now) : milliseconds(0);
}

}  // namespace

std::optional<milliseconds> RetryAfterDelay(const Text& headers,
                                            std::chrono::system_clock::time_point now) {
  for (const HeaderField& field : HeaderFields(headers)) {
    // The name is compared without regard to case. The search stops at the first matching field,
    // so its value alone decides the result.
    if (CompareText(ToUpperCase(field.name), "RETRY-AFTER") == 0) return DelayOf(field.value, now);
  }
  return std::nullopt;
}

}  // namespace vostrel
