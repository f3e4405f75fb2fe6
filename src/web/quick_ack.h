// Immediate acknowledgements on a kept connection. A server that writes a
// reply's head and body apart with Nagle's algorithm on sends the body only
// once the head is acknowledged, and on a kept connection Linux delays that
// acknowledgement by up to 40 ms: a round trip and a half per page instead of
// one. The kernel drops the setting whenever the client sends, so it is armed
// again as each reply's head comes in, which also sends the pending
// acknowledgement of that head at once.
#pragma once

#include <curl/curl.h>

namespace vostrel {

// Asks the kernel to acknowledge at once what comes in on `socket` next
// (TCP_QUICKACK, Linux); elsewhere, and on a bad socket, nothing happens.
void ArmQuickAck(curl_socket_t socket);

}  // namespace vostrel
