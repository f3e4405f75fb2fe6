// Redirects: followed within http, within https and from http to https, never
// from https to http; the request that a redirect leads to, as it crosses the
// wire.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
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

// Returns the text up to the first CRLF, which is the request line of a raw request. If there is
// no CRLF, find gives npos and the whole string comes back.
std::string RequestLine(const std::string& request) {
  return request.substr(0, request.find("\r\n"));
}

// Builds a whole HTTP/1.1 reply whose Content-Length is computed from the body. Each line in
// extra_headers must end in CRLF, because it is pasted straight in before Content-Length. For
// example, Reply("200 OK", "", "ok") gives "HTTP/1.1 200 OK\r\nConnection:
// close\r\nContent-Length: 2\r\n\r\nok". Connection: close lets the client read to the end of each
// exchange without expecting reuse.
std::string Reply(const std::string& status_line, const std::string& extra_headers,
                  const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\nConnection: close\r\n" + extra_headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A self-signed certificate for 127.0.0.1, made afresh for each server.
struct SelfSigned {
  // Generates a P-256 key and then fills in the certificate: serial 1, valid from now for 3600
  // seconds, and a CN entry. Setting the issuer to the subject name and signing with the
  // certificate's own key makes it self-signed.
  SelfSigned() : key(EVP_EC_gen("P-256"), EVP_PKEY_free), cert(X509_new(), X509_free) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("vostrel test"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());
  }
  // Both pointers carry the matching OpenSSL free function as their deleter. Members are destroyed
  // in reverse order, so the certificate is freed before the key.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key;
  std::unique_ptr<X509, decltype(&X509_free)> cert;
};

// An https server on 127.0.0.1 with the routes the cases need, and a plain
// one whose requests are kept byte for byte.
class RedirectTest : public testing::Test {
 protected:
  void SetUp() override {
    tls_ = std::make_unique<httplib::SSLServer>(certificate_.cert.get(), certificate_.key.get());
    // Limits each TLS connection to one request.
    tls_->set_keep_alive_max_count(1);
    // The logger runs on the server's threads while the test reads tls_paths_ from its own thread,
    // so every push happens under mutex_.
    tls_->set_logger([this](const httplib::Request& request, const httplib::Response&) {
      std::lock_guard lock(mutex_);
      tls_paths_.push_back(request.path);
    });
    tls_->Get("/to-plain", [this](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "first");
      // The https side's downgrade: a 302 to the plain server's /landed, carrying an X-Hop header
      // and a body. The cases that refuse to follow it check that these come back unchanged.
      response.set_redirect(PlainUrl("/landed"), 302);
      response.set_content("moved", "text/plain");
    });
    tls_->Get("/to-tls", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(TlsUrl("/landed"), 301);
    });
    tls_->Get("/landed", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("tls landed", "text/plain");
    });
    // bind_to_any_port returns the chosen port, or a non-positive value on failure. The ASSERT
    // then ends SetUp early.
    tls_port_ = tls_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(tls_port_, 0);
    thread_ = std::thread([this] { tls_->listen_after_bind(); });
    test::WaitFor([this] { return tls_->is_running(); }, std::chrono::seconds(5));
  }

  // stop() must come before join(), because listen_after_bind blocks on thread_ until the server
  // is stopped.
  void TearDown() override {
    tls_->stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string PlainUrl(const std::string& path) const { return plain_.Url(path); }
  std::string TlsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(tls_port_) + path;
  }
  std::vector<std::string> TlsPaths() const {
    std::lock_guard lock(mutex_);
    return tls_paths_;
  }
  // Keeps only the request line of each raw request the plain server recorded, in the order they
  // arrived.
  std::vector<std::string> PlainRequestLines() const {
    std::vector<std::string> lines;
    for (const std::string& request : plain_.Requests()) lines.push_back(RequestLine(request));
    return lines;
  }

  // The plain server answers by matching the request line's prefix. The trailing space after each
  // path keeps, for example, "/to-tlsx" from matching "/to-tls". The handler calls TlsUrl, which
  // reads tls_port_, so it gives a usable Location only once SetUp has bound the port.
  RawServer plain_{[this](RawConnection& connection) {
    const std::string line = RequestLine(connection.request());
    // The routes work like this. /to-tls sends an absolute https /landed. /up sends the https
    // /to-plain, which points back to plain, so it is the upgrade-then-downgrade chain. /to-plain
    // sends a relative /landed. Anything else gets 200 "plain landed".
    if (line.starts_with("GET /to-tls ")) {
      connection.Send(Reply("302 Found", "Location: " + TlsUrl("/landed") + "\r\n", ""));
    } else if (line.starts_with("GET /up ")) {
      connection.Send(Reply("302 Found", "Location: " + TlsUrl("/to-plain") + "\r\n", ""));
    } else if (line.starts_with("GET /to-plain ")) {
      connection.Send(Reply("302 Found", "Location: /landed\r\n", ""));
    } else {
      connection.Send(Reply("200 OK", "", "plain landed"));
    }
  }};
  SelfSigned certificate_;
  std::unique_ptr<httplib::SSLServer> tls_;
  // Stays 0 until SetUp binds the https server.
  int tls_port_ = 0;
  std::thread thread_;
  // Mutable so that the const TlsPaths can lock it; it guards tls_paths_.
  mutable std::mutex mutex_;
  std::vector<std::string> tls_paths_;
};

// name comes first so designated initializers can start with it. PrintTo lets gtest show that name
// instead of the struct's bytes. start_tls picks which server gets the first request. tls_paths
// lists the https paths in the order the logger saw them.
struct SchemeCase {
  const char* name;
  friend void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }
  bool start_tls;
  const char* path;
  int status;
  const char* body;
  std::vector<std::string> plain_lines;  // request lines, "{}" standing for the path
  std::vector<std::string> tls_paths;
};

class RedirectSchemeTest : public RedirectTest, public testing::WithParamInterface<SchemeCase> {};

// status starts at -1, so a call that never writes it fails the comparison instead of passing by
// chance.
TEST_P(RedirectSchemeTest, FollowsAllButDowngrade) {
  const SchemeCase& c = GetParam();
  int status = -1;
  Text returned_headers;
  WebRequestOptions options;
  options.status = &status;
  options.returned_headers = &returned_headers;

  EXPECT_EQ(ToText(WebRequest(c.start_tls ? TlsUrl(c.path) : PlainUrl(c.path), options)), c.body);

  EXPECT_EQ(status, c.status);
  std::vector<std::string> plain_lines;
  // Expands each expected path into a full request line, e.g. "/to-tls" becomes "GET /to-tls
  // HTTP/1.1".
  for (const std::string& path : c.plain_lines) plain_lines.push_back("GET " + path + " HTTP/1.1");
  EXPECT_EQ(PlainRequestLines(), plain_lines);
  EXPECT_EQ(TlsPaths(), c.tls_paths);
  // Only the unfollowed downgrades end on a 302. Their returned headers must be those of https
  // /to-plain, including its X-Hop and a Location naming the plain /landed.
  if (c.status == 302) {
    // The redirecting response whole, as with no_redirect.
    EXPECT_NE(returned_headers.find("X-Hop: first"), std::string::npos) << returned_headers;
    EXPECT_NE(returned_headers.find("Location: " + PlainUrl("/landed")), std::string::npos);
  }
}

// Tracing UpgradedThenDowngradeNotFollowed: plain /up answers 302 to https /to-plain, which
// answers 302 to http /landed. That last hop is not taken, so the status is 302, the body is
// "moved", plain saw only /up, and https saw only /to-plain.
INSTANTIATE_TEST_SUITE_P(Cases, RedirectSchemeTest,
                         testing::Values(SchemeCase{.name = "HttpsToHttpNotFollowed",
                                                    .start_tls = true,
                                                    .path = "/to-plain",
                                                    .status = 302,
                                                    .body = "moved",
                                                    .plain_lines = {},
                                                    .tls_paths = {"/to-plain"}},
                                         SchemeCase{.name = "HttpToHttpsFollowed",
                                                    .start_tls = false,
                                                    .path = "/to-tls",
                                                    .status = 200,
                                                    .body = "tls landed",
                                                    .plain_lines = {"/to-tls"},
                                                    .tls_paths = {"/landed"}},
                                         SchemeCase{.name = "HttpsToHttpsFollowed",
                                                    .start_tls = true,
                                                    .path = "/to-tls",
                                                    .status = 200,
                                                    .body = "tls landed",
                                                    .plain_lines = {},
                                                    .tls_paths = {"/to-tls", "/landed"}},
                                         SchemeCase{.name = "HttpToHttpFollowed",
                                                    .start_tls = false,
                                                    .path = "/to-plain",
                                                    .status = 200,
                                                    .body = "plain landed",
                                                    .plain_lines = {"/to-plain", "/landed"},
                                                    .tls_paths = {}},
                                         // Once on https, the chain does not go back to http.
                                         SchemeCase{.name = "UpgradedThenDowngradeNotFollowed",
                                                    .start_tls = false,
                                                    .path = "/up",
                                                    .status = 302,
                                                    .body = "moved",
                                                    .plain_lines = {"/up"},
                                                    .tls_paths = {"/to-plain"}}),
                         test::CaseName());

// method is one of the kMethod constants. status is the redirect code that /first answers with.
// next_line is the expected request line of the second request the server receives.
struct MethodCase {
  const char* name;
  friend void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }
  int method;
  int status;
  std::string next_line;
  std::optional<std::string> next_body;  // none: no Content-Length at all
};

class RedirectMethodTest : public testing::TestWithParam<MethodCase> {};

// The caller's cookie goes on to the same origin.
TEST_P(RedirectMethodTest, NextRequestAsLibcurlMakesIt) {
  const MethodCase& c = GetParam();
  // Copied into a local int so the handler can capture it by value.
  const int code = c.status;
  RawServer server([code](RawConnection& connection) {
    if (RequestLine(connection.request()).find(" /first ") != std::string::npos) {
      connection.Send(Reply(std::to_string(code) + " Moved", "Location: /next\r\n", ""));
    } else {
      connection.Send(Reply("200 OK", "", "next"));
    }
  });
  Text cookies = "a=1";
  int status = -1;
  WebRequestOptions options;
  options.method = c.method;
  // A body is set for every method, including the GET and HEAD cases, so each case shows whether
  // it survives the hop.
  options.body_text = "b=2";
  options.cookies = &cookies;
  options.status = &status;
  WebRequest(server.Url("/first"), options);

  // A 200 here shows the redirect was followed to /next.
  EXPECT_EQ(status, 200);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string head = RequestHead(requests[1]);
  EXPECT_EQ(RequestLine(head), c.next_line);
  EXPECT_NE(head.find("\r\nCookie: a=1\r\n"), std::string::npos);
  if (c.next_body.has_value()) {
    // Skips the two characters after the head, which are the CRLF ending the header block, so what
    // remains is the body exactly as sent.
    EXPECT_EQ(requests[1].substr(head.size() + 2), *c.next_body);
  } else {
    // With no body expected, no Content-Length line may appear at all, not even one of zero.
    EXPECT_EQ(head.find("Content-Length"), std::string::npos);
  }
}

// The cases cover four rules. POST after 301, 302 or 303 becomes a GET with no body. POST after
// 307 or 308 stays POST and resends "b=2". A GET that carried a body stays GET and loses it. HEAD
// stays HEAD after a 303.
INSTANTIATE_TEST_SUITE_P(Cases, RedirectMethodTest,
                         testing::Values(MethodCase{.name = "PostMovedPermanently",
                                                    .method = kMethodPost,
                                                    .status = 301,
                                                    .next_line = "GET /next HTTP/1.1",
                                                    .next_body = std::nullopt},
                                         MethodCase{.name = "PostFound",
                                                    .method = kMethodPost,
                                                    .status = 302,
                                                    .next_line = "GET /next HTTP/1.1",
                                                    .next_body = std::nullopt},
                                         MethodCase{.name = "PostSeeOther",
                                                    .method = kMethodPost,
                                                    .status = 303,
                                                    .next_line = "GET /next HTTP/1.1",
                                                    .next_body = std::nullopt},
                                         MethodCase{.name = "PostTemporary",
                                                    .method = kMethodPost,
                                                    .status = 307,
                                                    .next_line = "POST /next HTTP/1.1",
                                                    .next_body = "b=2"},
                                         MethodCase{.name = "PostPermanent",
                                                    .method = kMethodPost,
                                                    .status = 308,
                                                    .next_line = "POST /next HTTP/1.1",
                                                    .next_body = "b=2"},
                                         MethodCase{.name = "GetWithBodyFound",
                                                    .method = kMethodGet,
                                                    .status = 302,
                                                    .next_line = "GET /next HTTP/1.1",
                                                    .next_body = std::nullopt},
                                         MethodCase{.name = "HeadSeeOther",
                                                    .method = kMethodHead,
                                                    .status = 303,
                                                    .next_line = "HEAD /next HTTP/1.1",
                                                    .next_body = std::nullopt}),
                         test::CaseName());

// Another origin gets neither the caller's cookie nor its credentials, for
// the server or for a proxy.
TEST(RedirectOriginTest, CookieAndAuthorizationStayWithTheFirstOrigin) {
  // Two RawServers listen at different addresses, so the absolute Location that first sends leads
  // to another origin.
  RawServer other([](RawConnection& connection) { connection.Send(Reply("200 OK", "", "other")); });
  // Captures other by reference. other is declared first, so it is destroyed after first, whose
  // handler uses it.
  RawServer first([&other](RawConnection& connection) {
    connection.Send(Reply("302 Found", "Location: " + other.Url("/there") + "\r\n", ""));
  });
  Text cookies = "a=1";
  // Header lines are separated by CRLF, with none after the last. X-Kept is an ordinary header
  // used to show that non-credential headers still reach the other origin.
  Text headers = "Authorization: Basic dTpw\r\nProxy-Authorization: Basic eDp5\r\nX-Kept: 1";
  WebRequestOptions options;
  options.cookies = &cookies;
  options.headers = &headers;
  EXPECT_EQ(ToText(WebRequest(first.Url("/here"), options)), "other");

  ASSERT_EQ(first.Requests().size(), 1u);
  const std::string sent_first = RequestHead(first.Requests()[0]);
  // The first origin must get the cookie and both credential headers, as the caller gave them.
  EXPECT_NE(sent_first.find("\r\nCookie: a=1\r\n"), std::string::npos);
  EXPECT_NE(sent_first.find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos);
  EXPECT_NE(sent_first.find("\r\nProxy-Authorization: Basic eDp5\r\n"), std::string::npos);
  ASSERT_EQ(other.Requests().size(), 1u);
  const std::string sent_other = RequestHead(other.Requests()[0]);
  // The other origin gets no Cookie and no header containing Authorization. Searching for the
  // proxy credential's value as well catches it arriving under any other header name.
  EXPECT_EQ(sent_other.find("Cookie"), std::string::npos);
  EXPECT_EQ(sent_other.find("Authorization"), std::string::npos);
  EXPECT_EQ(sent_other.find("eDp5"), std::string::npos);
  EXPECT_NE(sent_other.find("\r\nX-Kept: 1\r\n"), std::string::npos);
}

// followed tells whether the 3xx leads to a second request to /next.
struct StatusCase {
  const char* name;
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
  int status;
  bool followed;
};

class RedirectStatusTest : public testing::TestWithParam<StatusCase> {};

// Only 301, 302, 303, 307 and 308 lead on; any other 3xx with a Location is
// the result as it came.
TEST_P(RedirectStatusTest, FollowsOnlyRedirectStatuses) {
  const StatusCase& c = GetParam();
  const int code = c.status;
  // A 304 carries no body.
  const std::string moved_body = code == 304 ? "" : "moved";
  // moved_body is captured by reference. It is declared before server, so it outlives the handler.
  RawServer server([code, &moved_body](RawConnection& connection) {
    if (RequestLine(connection.request()).find(" /first ") != std::string::npos) {
      connection.Send(Reply(std::to_string(code) + " Moved", "Location: /next\r\nX-Hop: first\r\n",
                            moved_body));
    } else {
      connection.Send(Reply("200 OK", "", "next"));
    }
  });
  int status = -1;
  Text returned_headers;
  WebRequestOptions options;
  options.status = &status;
  options.returned_headers = &returned_headers;

  // Unfollowed cases get the 3xx response itself: its body, its code, one request, and its X-Hop
  // header. Followed cases get the 200 "next", two requests, and no X-Hop.
  const Text body = ToText(WebRequest(server.Url("/first"), options));

  // The 304 case expects an empty body, since moved_body is empty for it.
  EXPECT_EQ(body, c.followed ? "next" : moved_body);
  EXPECT_EQ(status, c.followed ? 200 : c.status);
  EXPECT_EQ(server.Requests().size(), c.followed ? 2u : 1u);
  EXPECT_EQ(returned_headers.find("X-Hop: first") != std::string::npos, !c.followed)
      << returned_headers;
}

// 300, 304, 305, 306 and an unknown 399 each carry a Location but are not followed. 301, 302, 303,
// 307 and 308 are followed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectStatusTest,
    testing::Values(StatusCase{"MultipleChoices", 300, false},
                    StatusCase{"MovedPermanently", 301, true}, StatusCase{"Found", 302, true},
                    StatusCase{"SeeOther", 303, true}, StatusCase{"NotModified", 304, false},
                    StatusCase{"UseProxy", 305, false}, StatusCase{"Unused", 306, false},
                    StatusCase{"Temporary", 307, true}, StatusCase{"Permanent", 308, true},
                    StatusCase{"Unknown", 399, false}),
    test::CaseName());

// caller_referer, when set, is sent as the caller's own Referer header. cross_origin picks whether
// first redirects to the other server or to its own /there.
struct RefererHopCase {
  const char* name;
  friend void PrintTo(const RefererHopCase& c, std::ostream* os) { *os << c.name; }
  std::string caller_referer;  // empty: the default line
  bool cross_origin;
  std::string referer;  // "{first}" standing for the first server's address
};

class RedirectRefererTest : public testing::TestWithParam<RefererHopCase> {};

// A Referer that crosses to another origin carries the origin it comes from
// alone; within the origin it stays as the first request sent it.
TEST_P(RedirectRefererTest, CutToTheOriginAcrossOrigins) {
  const RefererHopCase& c = GetParam();
  RawServer other(
      [](RawConnection& connection) { connection.Send(Reply("200 OK", "", "landed")); });
  RawServer first([&other, &c](RawConnection& connection) {
    if (RequestLine(connection.request()).find(" /here?") != std::string::npos) {
      const std::string location = c.cross_origin ? other.Url("/there") : "/there";
      connection.Send(Reply("302 Found", "Location: " + location + "\r\n", ""));
    } else {
      connection.Send(Reply("200 OK", "", "landed"));
    }
  });
  const std::string address = first.Url("").substr(7);
  // An empty caller_referer passes no headers, so the Referer on the hop is WebRequest's own.
  // Going by the expected value, that is the first URL without "user:secret@" and without "#f".
  Text headers = c.caller_referer.empty() ? Text{} : "Referer: " + c.caller_referer;
  WebRequestOptions options;
  options.headers = &headers;
  EXPECT_EQ(ToText(WebRequest("http://user:secret@" + address + "/here?q=1#f", options)), "landed");

  // Picks the server that received /there: the single request to other, or the second request to
  // first.
  const std::vector<std::string> landed = c.cross_origin ? other.Requests() : first.Requests();
  ASSERT_EQ(landed.size(), c.cross_origin ? 1u : 2u);
  std::string referer = c.referer;
  if (const std::size_t at = referer.find("{first}"); at != std::string::npos) {
    // Replaces the seven characters of "{first}" with the first server's host and port.
    referer.replace(at, 7, address);
  }
  const std::string head = RequestHead(landed.back());
  EXPECT_EQ(RequestLine(head), "GET /there HTTP/1.1");
  EXPECT_NE(head.find("\r\nReferer: " + referer + "\r\n"), std::string::npos) << head;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectRefererTest,
    testing::Values(RefererHopCase{.name = "SameOriginKeepsDefault",
                                   .caller_referer = "",
                                   .cross_origin = false,
                                   .referer = "http://{first}/here?q=1"},
                    RefererHopCase{.name = "OtherOriginCutsDefault",
                                   .caller_referer = "",
                                   .cross_origin = true,
                                   .referer = "http://{first}/"},
                    RefererHopCase{.name = "SameOriginKeepsCallers",
                                   .caller_referer = "http://127.0.0.1/private?k=1",
                                   .cross_origin = false,
                                   .referer = "http://127.0.0.1/private?k=1"},
                    RefererHopCase{.name = "OtherOriginCutsCallers",
                                   .caller_referer = "http://127.0.0.1/private?k=1",
                                   .cross_origin = true,
                                   .referer = "http://{first}/"}),
    test::CaseName());

// Ten hops are followed; the eleventh redirect fails the exchange, as does
// one to a scheme other than http and https.
TEST(RedirectLimitTest, RedirectNotFollowedFailsTheExchange) {
  // requests counts what the server records before WebRequest gives up.
  struct Case {
    const char* name;
    std::string location;
    std::size_t requests;  // those the server gets before the call fails
  };
  // For loop, the first request plus ten followed hops make 11 requests, and the next redirect
  // fails the call. For ftp, the single request's redirect is refused outright.
  const Case cases[] = {
      {.name = "loop", .location = "/again", .requests = 11},
      {.name = "other scheme", .location = "ftp://127.0.0.1/x", .requests = 1},
  };
  for (const Case& c : cases) {
    // A fresh server for each case, destroyed at the end of each iteration, so request counts
    // never mix.
    RawServer server([&c](RawConnection& connection) {
      connection.Send(Reply("302 Found", "Location: " + c.location + "\r\n", "moved"));
    });
    int status = -1;
    WebRequestOptions options;
    options.status = &status;
    // A failed exchange returns an empty result and sets status to 0, overwriting the -1.
    EXPECT_TRUE(WebRequest(server.Url("/start"), options).empty()) << c.name;
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(server.Requests().size(), c.requests) << c.name;
  }
}

}  // namespace
}  // namespace vostrel
