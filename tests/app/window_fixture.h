// A real MainWindow per test, its controls found by their object names, and
// helpers that drive it from a worker thread while this thread runs the
// window's events.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>

#include "app/main_window.h"

namespace vostrel {

// Bounds a wait that would otherwise hang a failing test.
inline constexpr std::chrono::seconds kHangLimit{30};

// Handles the window thread's events until `done` holds or the limit passes.
template <typename Predicate>
bool SpinUntil(Predicate done, std::chrono::milliseconds limit = kHangLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs `operation` on a new thread while this thread handles events, and
// returns its result. A worker that does not finish fails the test.
template <typename Operation>
auto OnWorker(Operation operation) -> decltype(operation()) {
  using Result = decltype(operation());
  std::packaged_task<Result()> task(std::move(operation));
  std::future<Result> result = task.get_future();
  std::thread worker(std::move(task));
  const bool finished = SpinUntil(
      [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  if (!finished) {
    worker.detach();
    ADD_FAILURE() << "the worker's call did not return";
    if constexpr (std::is_void_v<Result>) {
      return;
    } else {
      return Result{};
    }
  }
  worker.join();
  return result.get();
}

class WindowTest : public ::testing::Test {
 protected:
  // The named control of that kind, or null.
  template <typename Widget>
  Widget* Find(const char* name) const {
    return window_->findChild<Widget*>(QString::fromUtf8(name));
  }

  std::unique_ptr<MainWindow> window_ = std::make_unique<MainWindow>();
};

}  // namespace vostrel
