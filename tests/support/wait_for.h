// Waiting on a condition with a limit, so that a failing test fails instead
// of hanging.
#pragma once

#include <chrono>
#include <thread>
#include <utility>

namespace vostrel::test {

// Checks `done` until it holds or `limit` has passed, running `step` between
// two checks (a test that drives a window handles its events there); true
// when `done` held.
template <typename Predicate, typename Step>
bool WaitFor(Predicate done, std::chrono::milliseconds limit, Step step) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
  }
  return true;
}

// The same with a short pause as the step.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds limit) {
  return WaitFor(std::move(done), limit,
                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

}  // namespace vostrel::test
