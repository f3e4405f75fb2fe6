// A server that sends a reply's body only once its head is acknowledged (as
// one with Nagle's algorithm on does, when it writes the two apart) must not
// wait for the client's delayed acknowledgement on a kept connection. Linux
// delays an acknowledgement by 40 ms at the least, so a head acknowledged
// sooner was acknowledged at once; the test counts those, with a wide margin
// for a busy machine.
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <thread>

#include "raw_server.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;

constexpr auto kBound = std::chrono::seconds(5);
constexpr int kExchanges = 12;
// Below Linux's shortest delayed acknowledgement (40 ms).
constexpr auto kPrompt = std::chrono::milliseconds(30);

// Waits, bounded, until the peer has acknowledged all that went out.
bool AllAcknowledged(int socket) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  for (;;) {
    int unacknowledged = 0;
    if (ioctl(socket, SIOCOUTQ, &unacknowledged) != 0) return false;
    if (unacknowledged == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
}

// Sends the head, waits for its acknowledgement and notes how soon it came,
// then sends the body.
struct HeldBodyServer {
  int exchanges = 0;
  int prompt = 0;  // heads acknowledged before a delayed acknowledgement could come

  void Serve(RawConnection& connection) {
    const std::string body = "{\"page\":" + std::to_string(connection.requests_before()) + "}";
    const auto sent = std::chrono::steady_clock::now();
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n");
    ++exchanges;
    if (AllAcknowledged(connection.socket()) && std::chrono::steady_clock::now() - sent < kPrompt) {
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
  // Without quick acknowledgements none is prompt; a busy machine may make
  // a few late.
  EXPECT_GE(held.prompt, kExchanges * 3 / 4);
}

}  // namespace
}  // namespace vostrel
