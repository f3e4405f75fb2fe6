// Ports on 127.0.0.1 for tests that need one where nothing listens.
#pragma once

namespace vostrel::test {

// A loopback port bound but never listening, held while this lives:
// connections to it are refused and no one else can take it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// A port that was free a moment ago: nothing listens there until someone
// takes it.
int UnusedLoopbackPort();

}  // namespace vostrel::test
