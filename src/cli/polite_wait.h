// Politeness towards a busy service: after a page answered 429 or 503 with
// Retry-After, the worker's next page waits as long as the service asks, a
// minute at most; a stop ends the wait at once. The page itself counts as
// failed and is not asked for again.
#pragma once

#include <chrono>

#include "scan/scan_worker.h"

namespace vostrel {

// The longest wait that a service's Retry-After can impose on a worker.
inline constexpr std::chrono::seconds kLongestRetryWait{60};

// How long the next page waits after a reply with `status` and `headers`
// (CR LF between lines) that came at `now`: zero unless the status is 429 or
// 503 and Retry-After asks for a wait.
std::chrono::milliseconds RetryWait(int status, const Text& headers,
                                    std::chrono::system_clock::time_point now);

// One worker's pages, handed on to `pages`; the worker's next page, in this
// city or the next it scans, waits as long as the last reply asked for,
// ended early by any of `signals`.
class PoliteObserver final : public PageObserver {
 public:
  PoliteObserver(PageObserver& pages, const ScanSignals& signals)
      : pages_(pages), signals_(signals) {}
  void PageStarting(int page) override { pages_.PageStarting(page); }
  void PageDone(int page, const PageReply& reply) override;
  void BeforePage() override;

 private:
  bool Stopping() const;

  PageObserver& pages_;
  ScanSignals signals_;
  std::chrono::steady_clock::time_point next_page_due_;
};

}  // namespace vostrel
