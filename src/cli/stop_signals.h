// SIGINT and SIGTERM as the stop button of a scan. The signals are blocked
// and taken by a watcher thread with sigwait, so no handler runs inside the
// scan's own calls and the flags are plain atomics set on an ordinary thread.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace vostrel {

class StopSignals {
 public:
  // Blocks the two signals for the calling thread and for every thread it
  // starts afterwards: construct it before any other thread exists.
  StopSignals();
  // Ends the watcher. The signals stay blocked: the program is ending.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Set by the first signal: the scan ends after the page it is on.
  const std::atomic<bool>& stopped() const { return stopped_; }
  // Set by a second signal: the request in flight is abandoned too.
  const std::atomic<bool>& shutdown() const { return shutdown_; }
  // The first signal received, 0 while there is none.
  int received() const { return received_.load(); }

 private:
  void Watch();

  sigset_t signals_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> shutdown_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> received_{0};
  std::thread watcher_;
};

}  // namespace vostrel
