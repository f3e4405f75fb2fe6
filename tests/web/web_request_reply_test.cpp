// What comes back from a real server: body, status, the final response's
// headers, its cookies, and a reused request object.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "case_name.h"
#include "raw_server.h"
#include "wait_for.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;
using test::RequestHead;

// A cpp-httplib server on an ephemeral port of 127.0.0.1 with the routes the
// cases need.
class LoopbackHttpTest : public testing::Test {
 protected:
  void SetUp() override {
    // /echo returns the posted body unchanged. /missing and /broken send bodies with 404 and 500.
    // /moved sends a 302 to the relative /landed with its own X-Hop and body.
    server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("no such page", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("it broke", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "first");
      response.set_redirect("/landed", 302);
      response.set_content("see /landed", "text/plain");
    });
    server_.Get("/landed", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "final");
      response.set_content("landed", "text/plain");
    });
    // Replies with the client's source port, so equal replies mean two calls shared one TCP
    // connection.
    server_.Get("/peer", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(std::to_string(request.remote_port), "text/plain");
    });
    // A connection that the client keeps holds stop() for the server's
    // keep-alive timeout: only the cases about kept connections keep them.
    server_.set_keep_alive_max_count(KeepAliveMaxCount());
    server_.set_tcp_nodelay(true);
    // Binds an ephemeral port on 127.0.0.1. A non-positive result ends SetUp through the ASSERT.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only works on a running server.
    test::WaitFor([this] { return server_.is_running(); }, std::chrono::seconds(5));
  }

  void TearDown() override {
    // Stops the listener before joining, because listen_after_bind holds thread_ until stop().
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // By default a connection serves a single request, so no kept connection delays stop().
  virtual std::size_t KeepAliveMaxCount() const { return 1; }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct StatusCase {
  const char* name;
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
  const char* path;
  bool no_redirect;
  int status;
  Text body;
  Text hop;  // the X-Hop header of the response that is reported
};

class ReplyStatusTest : public LoopbackHttpTest, public testing::WithParamInterface<StatusCase> {};

// returned_headers starts as "stale" to show it is replaced, not appended to. status starts at -1
// to show it is written.
TEST_P(ReplyStatusTest, ReturnsFinalResponse) {
  const StatusCase& c = GetParam();
  Text returned_headers = "stale";
  int status = -1;
  WebRequestOptions options;
  options.no_redirect = c.no_redirect;
  options.returned_headers = &returned_headers;
  options.status = &status;

  EXPECT_EQ(ToText(WebRequest(Url(c.path), options)), c.body);

  EXPECT_EQ(status, c.status);
  // The reported Content-Length must match the body that came back, tying the headers to the same
  // response.
  EXPECT_NE(returned_headers.find("Content-Length: " + std::to_string(c.body.size())),
            std::string::npos);
  // The returned headers exclude the status line and do not end in CRLF.
  EXPECT_EQ(returned_headers.find("HTTP/"), std::string::npos);
  EXPECT_NE(returned_headers.substr(returned_headers.size() - 2), "\r\n");
  if (c.hop.empty()) {
    EXPECT_EQ(returned_headers.find("X-Hop"), std::string::npos);
  } else {
    EXPECT_NE(returned_headers.find("\r\nX-Hop: " + c.hop), std::string::npos) << returned_headers;
    // Searching past the first X-Hop must find none. Only the reported response's headers appear,
    // never those of both hops together.
    EXPECT_EQ(returned_headers.find("X-Hop", returned_headers.find("X-Hop") + 1),
              std::string::npos);
  }
}

// With /moved, following gives the /landed reply: 200, "landed", X-Hop final. With no_redirect,
// the 302's own body "see /landed" and X-Hop first come back.
INSTANTIATE_TEST_SUITE_P(Cases, ReplyStatusTest,
                         testing::Values(StatusCase{.name = "NotFoundBody",
                                                    .path = "/missing",
                                                    .no_redirect = false,
                                                    .status = 404,
                                                    .body = "no such page",
                                                    .hop = ""},
                                         StatusCase{.name = "ServerErrorBody",
                                                    .path = "/broken",
                                                    .no_redirect = false,
                                                    .status = 500,
                                                    .body = "it broke",
                                                    .hop = ""},
                                         StatusCase{.name = "RedirectFollowed",
                                                    .path = "/moved",
                                                    .no_redirect = false,
                                                    .status = 200,
                                                    .body = "landed",
                                                    .hop = "final"},
                                         StatusCase{.name = "RedirectNotFollowed",
                                                    .path = "/moved",
                                                    .no_redirect = true,
                                                    .status = 302,
                                                    .body = "see /landed",
                                                    .hop = "first"}),
                         test::CaseName());

TEST_F(LoopbackHttpTest, BodyWithZeroBytesComesBackWhole) {
  // Zeros inside the body and a 0xFF byte check that it is neither cut at a NUL nor altered as
  // text on the way out and back.
  const Bytes bytes = {0, 'a', 0, 0, 0xFF, 'b', 0};
  WebRequestOptions options;
  options.method = kMethodPost;
  options.body_bytes = bytes;
  EXPECT_EQ(WebRequest(Url("/echo"), options), bytes);
}

class KeepAliveHttpTest : public LoopbackHttpTest {
 protected:
  // Lets a connection serve up to 100 requests, so a kept connection can be observed.
  std::size_t KeepAliveMaxCount() const override { return 100; }
};

// The handle keeps its connection between calls; calls without one share
// their thread's connection, apart from the handle's. (The thread ends, and
// closes its connection, before the server stops.)
TEST_F(KeepAliveHttpTest, ReusedSessionKeepsConnection) {
  // Each /peer reply is the client port. The same value across calls on the session, including
  // after a 404, means the session kept one connection.
  WebSession session;
  WebRequestOptions shared;
  shared.request_object = &session;
  const Text first = ToText(WebRequest(Url("/peer"), shared));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(ToText(WebRequest(Url("/peer"), shared)), first);
  EXPECT_EQ(ToText(WebRequest(Url("/missing"), shared)), "no such page");
  EXPECT_EQ(ToText(WebRequest(Url("/peer"), shared)), first);

  std::set<Text> ports;
  // Three calls with no request object on a new thread must share a single port, and that port
  // must differ from the session's. The thread is joined before the checks and before TearDown
  // stops the server.
  std::thread([&] {
    for (int i = 0; i < 3; ++i) ports.insert(ToText(WebRequest(Url("/peer"))));
  }).join();
  EXPECT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports.count(first), 0u);
}

// Options of one call do not leak into the next on the same handle.
TEST_F(KeepAliveHttpTest, ReusedSessionStartsEachCallAfresh) {
  // The first call on the session is a POST with a body. If its method or body carried over, the
  // next call to /moved would not hit the GET route's 302 "see /landed".
  WebSession session;
  WebRequestOptions post;
  post.request_object = &session;
  post.method = kMethodPost;
  post.body_text = "first";
  EXPECT_EQ(ToText(WebRequest(Url("/echo"), post)), "first");

  WebRequestOptions get;
  get.request_object = &session;
  get.no_redirect = true;
  int status = -1;
  get.status = &status;
  EXPECT_EQ(ToText(WebRequest(Url("/moved"), get)), "see /landed");
  EXPECT_EQ(status, 302);

  // Reuses the same options with no_redirect cleared. The redirect is followed this time, so the
  // earlier no_redirect did not stick to the session.
  get.no_redirect = false;
  EXPECT_EQ(ToText(WebRequest(Url("/moved"), get)), "landed");
  EXPECT_EQ(status, 200);
}

// One reply whose Set-Cookie headers are spelled in three letter cases, with another header
// between them. The last cookie carries Max-Age=0.
constexpr char kCookieReply[] =
    "HTTP/1.1 200 OK\r\n"
    "set-cookie: a=1; Path=/\r\n"
    "X-Other: x\r\n"
    "SET-COOKIE: b=2\r\n"
    "Set-Cookie: gone=deleted; Max-Age=0\r\n"
    "Content-Length: 2\r\n"
    "\r\n"
    "ok";

struct CookieCase {
  const char* name;
  friend void PrintTo(const CookieCase& c, std::ostream* os) { *os << c.name; }
  // merge is assigned straight to merge_cookies, so nullopt leaves that option at its default.
  std::optional<Text> cookies;  // left out when absent
  std::optional<bool> merge;
  Text cookie_header;  // as sent; empty: no Cookie line
  Text returned_cookies;
  Text cookies_after;
};

class ReplyCookieTest : public testing::TestWithParam<CookieCase> {};

TEST_P(ReplyCookieTest, CollectsAndMerges) {
  const CookieCase& c = GetParam();
  RawServer server([](RawConnection& connection) { connection.Send(kCookieReply); });
  // cookies is passed only when the case gives a value, including an empty one. Otherwise
  // options.cookies stays unset.
  Text cookies = c.cookies.value_or(Text{});
  Text returned_cookies = "stale";
  Text returned_headers;
  WebRequestOptions options;
  if (c.cookies.has_value()) options.cookies = &cookies;
  options.merge_cookies = c.merge;
  options.returned_cookies = &returned_cookies;
  options.returned_headers = &returned_headers;

  EXPECT_EQ(ToText(WebRequest(server.Url("/c"), options)), "ok");

  // All three spellings come back as "Set-Cookie", in the reply's order, without the status line
  // or a final CRLF.
  EXPECT_EQ(returned_headers,
            "Set-Cookie: a=1; Path=/\r\nX-Other: x\r\nSet-Cookie: b=2\r\n"
            "Set-Cookie: gone=deleted; Max-Age=0\r\nContent-Length: 2");
  EXPECT_EQ(returned_cookies, c.returned_cookies);
  EXPECT_EQ(cookies, c.cookies_after);
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  const std::size_t at = head.find("\r\nCookie: ");
  if (c.cookie_header.empty()) {
    EXPECT_EQ(at, std::string::npos);
  } else {
    // Cuts from "Cookie: " to the end of that line and compares it with the expected header as
    // sent.
    EXPECT_EQ(head.substr(at + 2, head.find("\r\n", at + 2) - at - 2), c.cookie_header);
  }
}

// Merged traces the rules: "b=9; c=3; gone=7" is sent. a=1 is added, b becomes 2, c is kept, and
// gone is dropped by its Max-Age=0, giving "a=1; b=2; c=3". Without merging, returned_cookies
// lists all three reply cookies, gone included. GivenButEmpty sends no Cookie line and ends with
// "a=1; b=2".
INSTANTIATE_TEST_SUITE_P(Cases, ReplyCookieTest,
                         testing::Values(CookieCase{.name = "LeftOut",
                                                    .cookies = std::nullopt,
                                                    .merge = std::nullopt,
                                                    .cookie_header = "",
                                                    .returned_cookies = "a=1; b=2; gone=deleted",
                                                    .cookies_after = ""},
                                         CookieCase{.name = "Merged",
                                                    .cookies = Text{"b=9; c=3; gone=7"},
                                                    .merge = std::nullopt,
                                                    .cookie_header = "Cookie: b=9; c=3; gone=7",
                                                    .returned_cookies = "a=1; b=2; c=3",
                                                    .cookies_after = "a=1; b=2; c=3"},
                                         CookieCase{.name = "MergeTurnedOff",
                                                    .cookies = Text{"b=9; c=3"},
                                                    .merge = false,
                                                    .cookie_header = "Cookie: b=9; c=3",
                                                    .returned_cookies = "a=1; b=2; gone=deleted",
                                                    .cookies_after = "b=9; c=3"},
                                         CookieCase{.name = "GivenButEmpty",
                                                    .cookies = Text{},
                                                    .merge = std::nullopt,
                                                    .cookie_header = "",
                                                    .returned_cookies = "a=1; b=2",
                                                    .cookies_after = "a=1; b=2"}),
                         test::CaseName());

// The lines of a chunked reply's trailer come after the body: they are not
// the response's header lines, and a cookie set there is not collected.
TEST(ReplyTrailerTest, IsNotAmongTheReturnedHeaders) {
  // A chunked body "ok" followed by a trailer holding X-T and a Set-Cookie, after the zero-size
  // chunk.
  RawServer server([](RawConnection& connection) {
    connection.Send(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-T\r\n\r\n"
        "2\r\nok\r\n0\r\nX-T: tail\r\nSet-Cookie: t=1\r\n\r\n");
  });
  Text returned_headers;
  Text returned_cookies = "stale";
  WebRequestOptions options;
  options.returned_headers = &returned_headers;
  options.returned_cookies = &returned_cookies;
  EXPECT_EQ(ToText(WebRequest(server.Url("/t"), options)), "ok");
  // Only the two header lines before the body are reported. returned_cookies is overwritten to
  // empty, so the trailer's cookie is not collected.
  EXPECT_EQ(returned_headers, "Transfer-Encoding: chunked\r\nTrailer: X-T");
  EXPECT_EQ(returned_cookies, "");
}

}  // namespace
}  // namespace vostrel
