// Exchanges that fail or must be cut short: refused connections, stalled and
// slow servers, oversized bodies and the abort flag. Every failure gives the
// empty body, status 0, no headers and the reason.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "case_name.h"
#include "loopback_port.h"
#include "raw_server.h"
#include "web/curl_exchange.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;
using Clock = std::chrono::steady_clock;

// Bounds a case that gives up after a timeout, so that it fails instead of
// hanging; far above what any case needs.
constexpr auto kGenerousBound = std::chrono::seconds(10);
// How long a misbehaving server holds on; longer than any bound.
constexpr auto kServerPatience = std::chrono::seconds(30);

// The outputs of one call, pre-set to values that any call overwrites.
struct Outcome {
  Bytes body = {'x'};
  Text returned_headers = "stale";
  Text returned_cookies = "stale";
  int status = -1;
  std::optional<ExchangeFailure> failure;
  Clock::duration took{};
};

Outcome Request(const Text& url, WebRequestOptions options) {
  Outcome outcome;
  options.returned_headers = &outcome.returned_headers;
  options.returned_cookies = &outcome.returned_cookies;
  options.status = &outcome.status;
  ExchangeFailure failure = ExchangeFailure::kNone;
  options.failure = &failure;
  const Clock::time_point start = Clock::now();
  outcome.body = WebRequest(url, options);
  outcome.took = Clock::now() - start;
  outcome.failure = failure;
  return outcome;
}

void ExpectFailed(const Outcome& outcome, ExchangeFailure why) {
  EXPECT_EQ(outcome.failure, why);
  EXPECT_TRUE(outcome.body.empty());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.returned_headers, "");
  EXPECT_EQ(outcome.returned_cookies, "");
}

void ExpectGaveUpInTime(const Outcome& outcome, ExchangeFailure why) {
  ExpectFailed(outcome, why);
  EXPECT_LT(outcome.took, kGenerousBound);
}

TEST(TimeoutMillisecondsTest, MapsTimeoutArgument) {
  EXPECT_EQ(TimeoutMilliseconds(-1), std::nullopt);
  EXPECT_EQ(TimeoutMilliseconds(0), 15000);
  EXPECT_EQ(TimeoutMilliseconds(-5), 15000);
  EXPECT_EQ(TimeoutMilliseconds(1), 1000);
  EXPECT_EQ(TimeoutMilliseconds(2), 2000);
  EXPECT_EQ(TimeoutMilliseconds(2147483647), 2147483647000);
}

TEST(FailedExchangeTest, RefusedConnectionFailsQuickly) {
  Text headers;
  WebRequestOptions options;
  options.method = kMethodPost;
  options.body_text = "{}";
  options.headers = &headers;
  const Text url = "http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/x";
  ExpectGaveUpInTime(Request(url, options), ExchangeFailure::kNoConnection);
  // The defaults were applied before the exchange failed.
  EXPECT_EQ(headers.substr(0, 13), "Accept: */*\r\n");
}

// A listener whose accept queue is full drops further connection attempts
// unanswered, as an unreachable host does.
class FullListener {
 public:
  FullListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener_, 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    for (int& filler : fillers_) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&address), length);
    }
  }
  ~FullListener() {
    for (int filler : fillers_) close(filler);
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = socket(AF_INET, SOCK_STREAM, 0);
  int fillers_[3] = {};
  int port_ = 0;
};

TEST(FailedExchangeTest, UnansweredConnectAbandonedAfterTimeout) {
  FullListener listener;
  WebRequestOptions options;
  options.timeout_seconds = 1;
  ExpectGaveUpInTime(Request("http://127.0.0.1:" + std::to_string(listener.port()) + "/x", options),
                     ExchangeFailure::kNoAnswer);
}

TEST(FailedExchangeTest, FailureLeavesCleanedUpCookiesWhenMerging) {
  Text cookies = "a=1; b=deleted; c = 3";
  WebRequestOptions options;
  options.cookies = &cookies;
  Text returned_cookies;
  options.returned_cookies = &returned_cookies;
  WebRequest("http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/x", options);
  EXPECT_EQ(cookies, "a=1; c=3");
  EXPECT_EQ(returned_cookies, "a=1; c=3");
}

TEST(FailedExchangeTest, OnlyHttpAndHttpsAreSpoken) {
  ExpectFailed(Request("file:///etc/hostname", {}), ExchangeFailure::kOther);
  ExpectFailed(Request("ftp://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/x", {}),
               ExchangeFailure::kOther);
}

// Handlers that keep the connection open without finishing the response.
void SilentAfterRequest(RawConnection& connection) { connection.WaitForShutdown(kServerPatience); }

void StallAfterHeaders(RawConnection& connection) {
  connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
  connection.WaitForShutdown(kServerPatience);
}

void StallMidBody(RawConnection& connection) {
  connection.Send("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 10\r\n\r\nabc");
  connection.WaitForShutdown(kServerPatience);
}

struct StallCase {
  const char* name;
  friend void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }
  RawServer::Handler handler;
};

class StalledServerTest : public testing::TestWithParam<StallCase> {};

TEST_P(StalledServerTest, AbandonedAfterTimeout) {
  RawServer server(GetParam().handler);
  WebRequestOptions options;
  options.timeout_seconds = 1;
  ExpectGaveUpInTime(Request(server.Url("/stall"), options), ExchangeFailure::kNoAnswer);
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledServerTest,
                         testing::Values(StallCase{"SilentAfterRequest", SilentAfterRequest},
                                         StallCase{"AfterHeaders", StallAfterHeaders},
                                         StallCase{"MidBody", StallMidBody}),
                         test::CaseName());

// Ten bytes, one every 300 ms: longer in total than the timeout, but never
// idle for as long.
TEST(SlowServerTest, SteadyTrickleIsNotCutOff) {
  RawServer server([](RawConnection& connection) {
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
    for (char byte = '0'; byte <= '9'; ++byte) {
      connection.WaitForShutdown(std::chrono::milliseconds(300));
      if (!connection.Send(std::string(1, byte))) return;
    }
  });
  WebRequestOptions options;
  options.timeout_seconds = 2;
  const Outcome outcome = Request(server.Url("/slow"), options);
  EXPECT_EQ(ToText(outcome.body), "0123456789");
  EXPECT_EQ(outcome.status, 200);
}

constexpr char kUntilClose[] = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

// How long a drip-feeding server goes on: far past the deadline of a one
// second timeout, and short enough that a client without one ends the test
// instead of hanging it.
constexpr auto kDripLength = std::chrono::seconds(8);
// Well past the deadline of a one second timeout, well before the drip ends.
constexpr auto kDeadlineBound = std::chrono::seconds(5);

// Sends `head`, then `piece` every 300 ms, for kDripLength or until the
// client has gone.
RawServer::Handler Drip(std::string head, std::string piece) {
  return [head, piece](RawConnection& connection) {
    const Clock::time_point end = Clock::now() + kDripLength;
    if (!connection.Send(head)) return;
    while (Clock::now() < end && connection.Send(piece)) {
      connection.WaitForShutdown(std::chrono::milliseconds(300));
    }
  };
}

// Redirects to the next step, each one's body dripped for 1.5 s: every hop
// stays within the one second timeout's deadline, and the chain does not.
void DrippedRedirects(RawConnection& connection) {
  const std::string line = connection.request().substr(0, connection.request().find("\r\n"));
  if (line.find(" /step/5 ") != std::string::npos) {
    connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok");
    return;
  }
  const char next = line[line.find("/step/") + 6] + 1;
  connection.Send("HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: /step/" +
                  std::string(1, next) + "\r\nContent-Length: 5\r\n\r\n");
  for (int i = 0; i < 5 && connection.Send("z"); ++i) {
    connection.WaitForShutdown(std::chrono::milliseconds(300));
  }
}

struct DeadlineCase {
  const char* name;
  friend void PrintTo(const DeadlineCase& c, std::ostream* os) { *os << c.name; }
  RawServer::Handler handler;
  const char* path;
  int timeout_seconds;
  bool abort_midway;  // raise the abort flag after 500 ms
};

class DeadlineTest : public testing::TestWithParam<DeadlineCase> {};

// A server that never stops sending, a byte at a time, cannot hold an
// exchange past twice its timeout, redirects included; the abort flag still
// ends it at once, with or without a deadline.
TEST_P(DeadlineTest, DripFeedEndsTheExchange) {
  const DeadlineCase& c = GetParam();
  RawServer server(c.handler);
  std::atomic<bool> abort{false};
  WebRequestOptions options;
  options.timeout_seconds = c.timeout_seconds;
  options.abort = &abort;
  std::thread trigger([&abort, &c] {
    if (!c.abort_midway) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    abort = true;
  });
  const Outcome outcome = Request(server.Url(c.path), options);
  trigger.join();
  ExpectFailed(outcome, c.abort_midway ? ExchangeFailure::kOther : ExchangeFailure::kNoAnswer);
  EXPECT_LT(outcome.took, kDeadlineBound);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadlineTest,
                         testing::Values(DeadlineCase{.name = "EndlessBody",
                                                      .handler = Drip(kUntilClose, "z"),
                                                      .path = "/drip",
                                                      .timeout_seconds = 1,
                                                      .abort_midway = false},
                                         DeadlineCase{.name = "EndlessHead",
                                                      .handler = Drip("HTTP/1.1 200 OK\r\n",
                                                                      "X-Drip: z\r\n"),
                                                      .path = "/drip",
                                                      .timeout_seconds = 1,
                                                      .abort_midway = false},
                                         DeadlineCase{.name = "AcrossRedirects",
                                                      .handler = DrippedRedirects,
                                                      .path = "/step/0",
                                                      .timeout_seconds = 1,
                                                      .abort_midway = false},
                                         DeadlineCase{.name = "AbortWithoutDeadline",
                                                      .handler = Drip(kUntilClose, "z"),
                                                      .path = "/drip",
                                                      .timeout_seconds = -1,
                                                      .abort_midway = true},
                                         DeadlineCase{.name = "AbortBeforeDeadline",
                                                      .handler = Drip(kUntilClose, "z"),
                                                      .path = "/drip",
                                                      .timeout_seconds = 30,
                                                      .abort_midway = true}),
                         test::CaseName());

// Sends `size` body bytes after `head`, until done or the client has gone.
RawServer::Handler Stream(std::string head, std::size_t size) {
  return [head, size](RawConnection& connection) {
    if (!connection.Send(head)) return;
    const std::string chunk(1u << 20, 'z');
    for (std::size_t left = size; left > 0;) {
      const std::size_t part = std::min(left, chunk.size());
      if (!connection.Send(std::string_view(chunk).substr(0, part))) return;
      left -= part;
    }
  };
}

std::string WithLength(std::size_t size) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
}

struct SizeCase {
  const char* name;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
  std::string head;
  std::size_t size;  // body bytes sent after the head
  bool accepted;
  int method = kMethodGet;
};

class ResponseSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ResponseSizeTest, BodyOverCapAbandoned) {
  const SizeCase& c = GetParam();
  RawServer server(Stream(c.head, c.size));
  WebRequestOptions options;
  options.method = c.method;
  const Outcome outcome = Request(server.Url("/big"), options);
  if (c.accepted) {
    EXPECT_EQ(outcome.body.size(), c.size);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.failure, ExchangeFailure::kNone);
  } else {
    ExpectFailed(outcome, ExchangeFailure::kOther);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseSizeTest,
    testing::Values(SizeCase{.name = "AnnouncedOverCap",
                             .head = WithLength(kMaxResponseBytes + 1),
                             .size = kMaxResponseBytes + 1,
                             .accepted = false},
                    SizeCase{.name = "StreamedOverCap",
                             .head = kUntilClose,
                             .size = kMaxResponseBytes + 1,
                             .accepted = false},
                    SizeCase{.name = "StreamedUpToCap",
                             .head = kUntilClose,
                             .size = kMaxResponseBytes,
                             .accepted = true},
                    // A HEAD reply announces the length of a body it never sends.
                    SizeCase{.name = "HeadOfOversizedResource",
                             .head = WithLength(kMaxResponseBytes + 1),
                             .size = 0,
                             .accepted = true,
                             .method = kMethodHead}),
    test::CaseName());

TEST(AbortTest, EndsStalledExchangeWithoutTimeout) {
  RawServer server(StallAfterHeaders);
  std::atomic<bool> abort{false};
  WebRequestOptions options;
  options.timeout_seconds = -1;
  options.abort = &abort;
  std::thread trigger([&abort] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abort = true;
  });
  const Outcome outcome = Request(server.Url("/stall"), options);
  trigger.join();
  ExpectGaveUpInTime(outcome, ExchangeFailure::kOther);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(AbortTest, RaisedBeforeStartSendsNothing) {
  RawServer server(SilentAfterRequest);
  const std::atomic<bool> abort{true};
  WebRequestOptions options;
  options.abort = &abort;
  ExpectFailed(Request(server.Url("/never"), options), ExchangeFailure::kOther);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace vostrel
