#include "web/quick_ack.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vostrel {

void ArmQuickAck(curl_socket_t socket) {
#ifdef TCP_QUICKACK
  if (socket == CURL_SOCKET_BAD) return;
  int on = 1;
  // A socket that refuses it (not TCP: a proxy's Unix socket) keeps its
  // acknowledgements as they were; the exchange goes on either way.
  (void)setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
  (void)socket;
#endif
}

}  // namespace vostrel
