// Calls on one thread share a kept connection: the bytes on the wire stay
// those of a fresh exchange, a connection that the server ends is replaced
// without failing a call, and a request that may have reached the server is
// never sent again.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "raw_server.h"
#include "wait_for.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;
using test::RequestHead;

// Bounds a wait for the server's side of an event that should already have
// happened; only reached when it never does.
constexpr auto kBound = std::chrono::seconds(5);
constexpr auto kServerPatience = std::chrono::seconds(30);

std::string BodyOf(const std::string& request) {
  return request.substr(RequestHead(request).size() + 2);
}

// Answers with the request's own body, so that each call can tell its reply.
void Echo(RawConnection& connection, bool announce_close = false) {
  const std::string body = BodyOf(connection.request());
  connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                  (announce_close ? "Connection: close\r\n" : "") + "\r\n" + body);
}

WebRequestOptions Post(const Text& body) {
  WebRequestOptions options;
  options.method = kMethodPost;
  options.body_text = body;
  return options;
}

enum class Ending { kAnnounced, kSilent, kReset };

// Keeps each connection for `limit` replies (0: no limit), then ends it as
// `ending` says.
RawServer::Handler KeepAliveServer(int limit, Ending ending) {
  return [limit, ending](RawConnection& connection) {
    const bool last = limit != 0 && connection.requests_before() + 1 == limit;
    Echo(connection, last && ending == Ending::kAnnounced);
    if (!last) {
      connection.KeepOpen();
    } else if (ending == Ending::kReset) {
      connection.ResetOnClose();
    }
  };
}

struct EndingCase {
  const char* name;
  friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }
  int limit;
  Ending ending;
  std::vector<int> connections;  // the connection of each of four calls
};

class KeptConnectionTest : public testing::TestWithParam<EndingCase> {};

TEST_P(KeptConnectionTest, EveryCallSentOnceWithItsOwnBytes) {
  const EndingCase& c = GetParam();
  RawServer server(KeepAliveServer(c.limit, c.ending));
  const Text url = server.Url("/page");
  for (std::size_t i = 0; i < c.connections.size(); ++i) {
    const Text body = "page " + std::to_string(i);
    EXPECT_EQ(ToText(WebRequest(url, Post(body))), body);
    // The server has closed or kept the connection before the next call.
    ASSERT_TRUE(server.WaitUntilHandled(i + 1, kBound));
  }

  EXPECT_EQ(server.RequestConnections(), c.connections);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), c.connections.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(RequestHead(requests[i]), RequestHead(requests[0]));
    EXPECT_EQ(BodyOf(requests[i]), "page " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptConnectionTest,
                         testing::Values(EndingCase{.name = "KeptAlive",
                                                    .limit = 0,
                                                    .ending = Ending::kAnnounced,
                                                    .connections = {0, 0, 0, 0}},
                                         EndingCase{.name = "KeepAliveLimitOfTwo",
                                                    .limit = 2,
                                                    .ending = Ending::kAnnounced,
                                                    .connections = {0, 0, 1, 1}},
                                         EndingCase{.name = "ConnectionCloseOnEveryReply",
                                                    .limit = 1,
                                                    .ending = Ending::kAnnounced,
                                                    .connections = {0, 1, 2, 3}},
                                         EndingCase{.name = "ClosedWhileIdle",
                                                    .limit = 2,
                                                    .ending = Ending::kSilent,
                                                    .connections = {0, 0, 1, 1}},
                                         EndingCase{.name = "ResetWhileIdle",
                                                    .limit = 2,
                                                    .ending = Ending::kReset,
                                                    .connections = {0, 0, 1, 1}}),
                         test::CaseName());

// The server takes the second request and closes without a reply: it may
// have acted on it, so the call fails rather than send it again.
TEST(KeptConnectionFailureTest, RequestLostWithItsConnectionIsNotRepeated) {
  RawServer server([](RawConnection& connection) {
    if (connection.requests_before() == 1) return;
    Echo(connection);
    connection.KeepOpen();
  });
  const Text url = server.Url("/page");
  EXPECT_EQ(ToText(WebRequest(url, Post("first"))), "first");
  ASSERT_TRUE(server.WaitUntilHandled(1, kBound));

  int status = -1;
  WebRequestOptions lost = Post("second");
  lost.status = &status;
  EXPECT_TRUE(WebRequest(url, lost).empty());
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(server.WaitUntilHandled(2, kBound));
  EXPECT_EQ(server.Requests().size(), 2u);

  // A new connection carries the next call. (libcurl may have opened one for
  // its own attempt to send the lost request again, and closed it unused.)
  EXPECT_EQ(ToText(WebRequest(url, Post("third"))), "third");
  const std::vector<int> connections = server.RequestConnections();
  ASSERT_EQ(connections.size(), 3u);
  EXPECT_EQ(connections[1], 0);
  EXPECT_NE(connections[2], 0);
}

// The silence limit holds on a kept connection as on a new one; the request
// is not sent again after it.
TEST(KeptConnectionFailureTest, StalledKeptConnectionGivesUp) {
  RawServer server([](RawConnection& connection) {
    if (connection.requests_before() == 1) {
      connection.WaitForShutdown(kServerPatience);
      return;
    }
    Echo(connection);
    connection.KeepOpen();
  });
  const Text url = server.Url("/page");
  WebRequestOptions first = Post("first");
  first.timeout_seconds = 1;
  EXPECT_EQ(ToText(WebRequest(url, first)), "first");

  int status = -1;
  WebRequestOptions stalled = Post("second");
  stalled.timeout_seconds = 1;
  stalled.status = &status;
  EXPECT_TRUE(WebRequest(url, stalled).empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(server.RequestConnections(), (std::vector<int>{0, 0}));
}

TEST(ThreadConnectionTest, ClosedWhenTheThreadEnds) {
  RawServer server(KeepAliveServer(0, Ending::kAnnounced));
  std::thread worker([&server] { EXPECT_EQ(ToText(WebRequest(server.Url("/"), Post("x"))), "x"); });
  worker.join();
  EXPECT_TRUE(server.WaitUntilClientClosed(1, kBound));
}

// A thread that turns to another server keeps one of the two connections.
// (libcurl closes the one idle longer, timed in milliseconds: on the loopback
// the two may tie, and then either goes.)
TEST(ThreadConnectionTest, AtMostOneIdleConnection) {
  RawServer first(KeepAliveServer(0, Ending::kAnnounced));
  RawServer second(KeepAliveServer(0, Ending::kAnnounced));
  const auto closed = [&] { return first.ClientClosed() + second.ClientClosed(); };
  std::thread worker([&] {
    EXPECT_EQ(ToText(WebRequest(first.Url("/"), Post("a"))), "a");
    EXPECT_EQ(ToText(WebRequest(second.Url("/"), Post("b"))), "b");
    test::WaitFor([&] { return closed() > 0; }, kBound);
    EXPECT_EQ(closed(), 1u);
  });
  worker.join();
}

}  // namespace
}  // namespace vostrel
