// How long the window thread goes without handling its events: a timer on
// that thread ticks every 10 ms, and the longest gap between two ticks is
// kept.
#pragma once

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace vostrel {

class WindowGapMeter {
 public:
  WindowGapMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTick);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }

  // Call on the window thread.
  void Start() {
    longest_ = {};
    last_ = Clock::now();
    timer_.start();
  }
  void Stop() {
    Tick();
    timer_.stop();
  }

  std::chrono::milliseconds longest() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kTick{10};

  void Tick() {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }

  QTimer timer_;
  Clock::time_point last_;
  Clock::duration longest_{};
};

}  // namespace vostrel
