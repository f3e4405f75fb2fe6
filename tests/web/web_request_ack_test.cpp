// A server that sends a reply's body only once its head is acknowledged (as
// one with Nagle's algorithm on does, when it writes the two apart) must not
// wait for the client's delayed acknowledgement on a kept connection. Linux
// delays an acknowledgement by 40 ms at the least, so a head acknowledged
// sooner was acknowledged at once; the test counts those. The time of the
// acknowledgement is the kernel's, so a server thread that runs late does
// not count, and the count has a wide margin for a client thread that does.
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "raw_server.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr auto kBound = std::chrono::seconds(5);
constexpr int kExchanges = 20;
// Below Linux's shortest delayed acknowledgement (40 ms).
constexpr auto kPrompt = milliseconds(30);

// Waits, bounded, until the peer has acknowledged all that went out; then
// when its last acknowledgement came, as the socket's kernel noted it.
std::optional<steady_clock::time_point> AcknowledgedAt(int socket) {
  const auto deadline = steady_clock::now() + kBound;
  for (;;) {
    int unacknowledged = 0;
    if (ioctl(socket, SIOCOUTQ, &unacknowledged) != 0) return std::nullopt;
    if (unacknowledged == 0) break;
    if (steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(1));  // the client needs the processor more
  }
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  return steady_clock::now() - milliseconds(info.tcpi_last_ack_recv);
}

// Sends the head, waits for its acknowledgement and notes how soon it came,
// then sends the body.
struct HeldBodyServer {
  int exchanges = 0;
  int prompt = 0;  // heads acknowledged before a delayed acknowledgement could come

  void Serve(RawConnection& connection) {
    const std::string body = "{\"page\":" + std::to_string(connection.requests_before()) + "}";
    const auto sent = steady_clock::now();
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n");
    ++exchanges;
    if (const auto acknowledged = AcknowledgedAt(connection.socket());
        acknowledged && *acknowledged - sent < kPrompt) {
      ++prompt;
    }
    connection.Send(body);
    connection.KeepOpen();
  }
};

TEST(HeldBodyTest, TheHeadIsAcknowledgedAtOnceOnAKeptConnection) {
  HeldBodyServer held;
  RawServer server([&held](RawConnection& connection) { held.Serve(connection); });
  WebSession session;
  for (int i = 0; i < kExchanges; ++i) {
    WebRequestOptions options;
    options.method = kMethodPost;
    options.body_text = "page";
    options.request_object = &session;
    int status = 0;
    options.status = &status;
    EXPECT_EQ(ToText(WebRequest(server.Url("/page"), options)),
              "{\"page\":" + std::to_string(i) + "}");
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(server.WaitUntilHandled(static_cast<std::size_t>(i) + 1, kBound));
  }
  EXPECT_EQ(server.RequestConnections(), std::vector<int>(kExchanges, 0));
  EXPECT_EQ(held.exchanges, kExchanges);
  // Without quick acknowledgements none is prompt (the first may be); a busy
  // machine may make several late.
  EXPECT_GE(held.prompt, kExchanges / 2);
}

}  // namespace
}  // namespace vostrel
