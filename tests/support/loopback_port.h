// Ports on 127.0.0.1 for tests that need one where nothing listens.
#pragma once

#include <memory>

namespace vostrel::test {

// A loopback port bound but never listening: connections to it are refused,
// and no one else can take it while `held` (or a copy of it) lives.
struct RefusingPort {
  int port = 0;
  std::shared_ptr<void> held;
};
RefusingPort HoldRefusingPort();

// A port that was free a moment ago: nothing listens there until someone
// takes it.
int UnusedLoopbackPort();

}  // namespace vostrel::test
