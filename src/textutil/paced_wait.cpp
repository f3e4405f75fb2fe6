#include "textutil/paced_wait.h"

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace vostrel {
namespace {

constexpr std::int32_t kDefaultWait = 18000000;

double UnitFactor(std::int32_t unit) {
  switch (unit) {
    case 0:
      return 1;
    case 1:
      return 1000;
    case 2:
      return 60000;
    case 3:
      return 3600000;
    default:
      return unit;
  }
}

// Qt timers take whole milliseconds in an int: long waits go in slices.
constexpr std::chrono::milliseconds kLongestSlice{24 * 3600 * 1000};

void WaitDispatchingEvents(std::chrono::steady_clock::time_point deadline) {
  QEventLoop loop;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  for (auto left = deadline - std::chrono::steady_clock::now(); left.count() > 0;
       left = deadline - std::chrono::steady_clock::now()) {
    const auto slice = std::min(std::chrono::ceil<std::chrono::milliseconds>(left), kLongestSlice);
    timer.start(slice);
    loop.exec();
  }
}

// The kernel may end a thread's sleeps up to its timer slack late (50 us by
// default) to group wake-ups. A pause before every page ends on its due time
// instead; the thread's own slack comes back afterwards.
class PreciseTimers {
 public:
  PreciseTimers() : slack_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
    if (slack_ > 1) prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  }
  ~PreciseTimers() {
    if (slack_ > 1) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack_), 0, 0, 0);
  }
  PreciseTimers(const PreciseTimers&) = delete;
  PreciseTimers& operator=(const PreciseTimers&) = delete;

 private:
  int slack_;
};

}  // namespace

std::int64_t PacedDueTime(std::optional<std::int32_t> interval, std::int32_t unit) {
  double count = interval.value_or(0);
  double factor = UnitFactor(unit);
  if (!interval.has_value() && unit == 0) count = factor = kDefaultWait;
  const double due = std::trunc(count * factor * -10000.0);
  // Beyond the 64-bit range the conversion would be undefined: saturate.
  constexpr double kLimit = 9223372036854775807.0;
  if (due >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (due <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(due);
}

bool PacedWait(std::optional<std::int32_t> interval, std::optional<std::int32_t> unit) {
  const std::int64_t due = PacedDueTime(interval, unit.value_or(0));
  if (due >= 0) return true;
  // -due hundreds of nanoseconds, cut to about 30 years so that the deadline
  // stays within the clock's range (the 18000000 default asks for ten
  // thousand years).
  constexpr std::int64_t kLongestWait = 10'000'000'000'000'000;
  const std::int64_t units = due == std::numeric_limits<std::int64_t>::min() ? kLongestWait : -due;
  const auto wait =
      std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(std::min(units, kLongestWait));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::ceil<std::chrono::nanoseconds>(wait);
  const PreciseTimers precise;
  if (QCoreApplication::instance() == nullptr) {
    // Without an application object no events can be posted to this thread.
    std::this_thread::sleep_until(deadline);
  } else {
    WaitDispatchingEvents(deadline);
  }
  return true;
}

}  // namespace vostrel
