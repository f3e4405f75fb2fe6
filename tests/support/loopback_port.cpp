/*
 * Opens a loopback TCP socket bound to a port the system chooses and never listens on it, so
 * connections there are refused while the socket stays open.
 */
#include "loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

namespace vostrel::test {

RefusingPort HoldRefusingPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  // Binding to port 0 lets the system choose; getsockname reads the chosen port back into
  // `address`.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // The deleter runs for a null pointer too: it closes the socket.
  return {ntohs(address.sin_port),
          std::shared_ptr<void>(nullptr, [fd](std::nullptr_t) { close(fd); })};
}

int UnusedLoopbackPort() { return HoldRefusingPort().port; }

}  // namespace vostrel::test
