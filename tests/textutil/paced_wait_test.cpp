#include "textutil/paced_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

namespace vostrel {
namespace {

struct DueTimeCase {
  std::optional<std::int32_t> interval;
  std::int32_t unit;
  std::int64_t due;
};

class PacedDueTimeTest : public testing::TestWithParam<DueTimeCase> {};

TEST_P(PacedDueTimeTest, FollowsTheUnitTable) {
  const DueTimeCase& c = GetParam();
  EXPECT_EQ(PacedDueTime(c.interval, c.unit), c.due);
}

INSTANTIATE_TEST_SUITE_P(
    Units, PacedDueTimeTest,
    testing::Values(DueTimeCase{10, 0, -100000},                         // 10 ms, the scan's pause
                    DueTimeCase{2, 1, -20000000},                        // 2 s
                    DueTimeCase{3, 2, -1800000000},                      // 3 min
                    DueTimeCase{1, 3, -36000000000},                     // 1 h
                    DueTimeCase{4, 7, -280000},                          // unknown unit: 7 ms each
                    DueTimeCase{0, 0, 0},                                // ends at once
                    DueTimeCase{std::nullopt, 1, 0},                     // interval's value is 0
                    DueTimeCase{std::nullopt, 0, -3240000000000000000},  // the default
                    DueTimeCase{-5, 0, 50000},                           // a moment already past
                    DueTimeCase{std::numeric_limits<std::int32_t>::max(), 3,
                                std::numeric_limits<std::int64_t>::min()},  // saturates
                    DueTimeCase{std::numeric_limits<std::int32_t>::min(), 3,
                                std::numeric_limits<std::int64_t>::max()}));

TEST(PacedWaitTest, ZeroAndPastDueTimesEndAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PacedWait(0, std::nullopt));
  EXPECT_TRUE(PacedWait(std::nullopt, 1));
  EXPECT_TRUE(PacedWait(-100, 1));
  // Generous: only a wait that really waited would take this long.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PacedWaitTest, WaitsAtLeastTheInterval) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PacedWait(30, std::nullopt));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// An event posted to the waiting thread runs on that thread before the wait
// ends; the window thread's own events are not dispatched by the wait.
TEST(PacedWaitTest, DispatchesOnlyTheCallingThreadsEvents) {
  int argc = 1;
  char name[] = "paced_wait_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  std::atomic<QObject*> receiver{nullptr};
  std::atomic<bool> ran_on_waiter{false};
  std::atomic<bool> wait_returned{false};
  std::atomic<bool> ran_before_return{false};
  std::atomic<bool> posted{false};
  std::thread waiter([&] {
    QObject in_this_thread;
    receiver = &in_this_thread;
    PacedWait(400, std::nullopt);
    wait_returned = true;
    // The receiver stays until the call has been posted to it.
    while (!posted.load()) std::this_thread::yield();
  });
  while (receiver.load() == nullptr) std::this_thread::yield();
  QObject* target = receiver.load();
  const QThread* waiter_thread = target->thread();
  QMetaObject::invokeMethod(
      target,
      [&] {
        ran_on_waiter = QThread::currentThread() == waiter_thread;
        ran_before_return = !wait_returned.load();
      },
      Qt::QueuedConnection);
  posted = true;

  // Posted to the main thread, which nobody dispatches meanwhile.
  bool main_event_ran = false;
  QMetaObject::invokeMethod(
      &app, [&] { main_event_ran = true; }, Qt::QueuedConnection);
  waiter.join();

  EXPECT_TRUE(ran_on_waiter);
  EXPECT_TRUE(ran_before_return);
  EXPECT_FALSE(main_event_ran);
  QCoreApplication::processEvents();
  EXPECT_TRUE(main_event_ran);
}

}  // namespace
}  // namespace vostrel
