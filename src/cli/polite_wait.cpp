/*
 * Computes how long a worker holds off its next page after a 429 or 503 reply with Retry-After,
 * and sleeps that long. PageDone passes the reply on to the wrapped observer, then sets the due
 * time; BeforePage, run before the next page, sleeps in 20 ms slices until the due time or a stop.
 */
#include "cli/polite_wait.h"

#include <algorithm>
#include <thread>

#include "web/retry_after.h"

namespace vostrel {
namespace {

constexpr int kTooManyRequests = 429;
constexpr int kServiceUnavailable = 503;
// How soon a stop ends a wait.
constexpr std::chrono::milliseconds kWaitSlice{20};

}  // namespace

std::chrono::milliseconds RetryWait(int status, const Text& headers,
                                    std::chrono::system_clock::time_point now) {
  if (status != kTooManyRequests && status != kServiceUnavailable) return {};
  const auto asked = RetryAfterDelay(headers, now);
  if (!asked) return {};
  // A Retry-After of 300 seconds gives 60000 ms.
  return std::min<std::chrono::milliseconds>(*asked, kLongestRetryWait);
}

void PoliteObserver::PageDone(int page, const PageReply& reply) {
  pages_.PageDone(page, reply);
  // A reply that asks no wait sets the due time to now, so BeforePage returns at once.
  next_page_due_ = std::chrono::steady_clock::now() +
                   RetryWait(reply.status, reply.headers, std::chrono::system_clock::now());
}

void PoliteObserver::BeforePage() {
  using std::chrono::steady_clock;
  for (auto now = steady_clock::now(); now < next_page_due_ && !Stopping();
       now = steady_clock::now()) {
    std::this_thread::sleep_for(std::min<steady_clock::duration>(kWaitSlice, next_page_due_ - now));
  }
}

bool PoliteObserver::Stopping() const {
  // A scan_running of zero counts as a stop, like the two flags.
  return signals_.scan_running.load() == 0 || signals_.stopped.load() || signals_.shutdown.load();
}

}  // namespace vostrel
