/*
 * Blocks SIGINT and SIGTERM and takes them on a watcher thread. The first signal is recorded and
 * sets stopped_, and any later one sets shutdown_. The destructor sets finished_ before waking the
 * watcher, so that wake-up ends it.
 */
#include "cli/stop_signals.h"

#include <pthread.h>

namespace vostrel {

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  watcher_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
  finished_.store(true);
  // A blocked signal sent to the watcher ends its sigwait.
  pthread_kill(watcher_.native_handle(), SIGTERM);
  watcher_.join();
}

void StopSignals::Watch() {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0) continue;
    if (finished_.load()) return;
    int none = 0;
    // Only the first signal passes this compare-exchange into received_.
    if (received_.compare_exchange_strong(none, signal)) {
      stopped_.store(true);
    } else {
      shutdown_.store(true);
    }
  }
}

}  // namespace vostrel
