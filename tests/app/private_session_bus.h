// A dbus-daemon of the test program's own, started before the QApplication
// so that the program's session bus is this one and no other.
#pragma once

#include <sys/types.h>

#include <string>

namespace vostrel::test {

class PrivateSessionBus {
 public:
  // Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it; aborts the
  // program when the daemon does not come up.
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t daemon_ = -1;
  std::string address_;
};

}  // namespace vostrel::test
