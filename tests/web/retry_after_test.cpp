// Retry-After out of a reply's header lines: seconds, the three HTTP date
// forms, and what is neither.
#include "web/retry_after.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vostrel {
namespace {

using std::chrono::milliseconds;

TEST(RetryAfterTest, IsSecondsOrTheTimeUntilTheDate) {
  // Thu, 01 Jan 2026 12:10:00 GMT
  const std::chrono::system_clock::time_point noon{std::chrono::seconds(1767269400)};
  const struct {
    const char* headers;
    std::chrono::system_clock::time_point now;
    std::optional<milliseconds> delay;
  } cases[] = {
      {"HTTP/1.1 429 Too Many Requests\r\nRetry-After: 7\r\nContent-Length: 0", noon,
       milliseconds(7000)},
      {"retry-after:  0 ", noon, milliseconds(0)},
      {"Content-Type: text/plain\r\nRETRY-AFTER: 120\r\n", noon, milliseconds(120000)},
      {"Retry-After: 99999999999999999999", noon, milliseconds::max()},
      // The date is whole seconds: what is left of the current second counts.
      {"Retry-After: Thu, 01 Jan 2026 12:10:05 GMT", noon + milliseconds(250), milliseconds(4750)},
      {"Retry-After: Thursday, 01-Jan-26 12:11:00 GMT", noon, milliseconds(60000)},
      {"Retry-After: Thu Jan  1 12:10:30 2026", noon, milliseconds(30000)},
      {"Retry-After: Thu, 01 Jan 2026 12:09:00 GMT", noon, milliseconds(0)},
      {"Content-Length: 0", noon, std::nullopt},
      {"Retry-After-Extra: 5", noon, std::nullopt},
      {"Retry-After:", noon, std::nullopt},
      {"Retry-After: soon", noon, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetryAfterDelay(c.headers, c.now), c.delay) << c.headers;
  }
}

}  // namespace
}  // namespace vostrel
