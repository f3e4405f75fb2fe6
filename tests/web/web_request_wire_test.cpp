// The request head exactly as it crosses the wire: curl's Host line, then the
// header lines in the order they were applied, then the body's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "raw_server.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using test::RawConnection;
using test::RawServer;
using test::RequestHead;

// The exact default User-Agent line; the expected heads compare it byte for byte, after
// Accept-Language and before Content-Type.
constexpr char kUserAgent[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// The default Content-Type line, last of the defaults on the wire. A caller's own Content-Type
// line replaces it (see CallerDefaultsReplaceOurs).
constexpr char kContentType[] = "Content-Type: application/x-www-form-urlencoded";

// Handler that the RawServer runs for each connection: a fixed two-byte body "ok" with a matching
// Content-Length, so every test can expect WebRequest to return "ok".
void ReplyOk(RawConnection& connection) {
  connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}

std::string Joined(const std::vector<std::string>& lines, const std::string& url) {
  std::string joined;
  // Taken by value so that the replace below edits a copy, not the caller's vector; 5 below is the
  // length of "{url}".
  for (std::string line : lines) {
    const std::size_t at = line.find("{url}");
    if (at != std::string::npos) line.replace(at, 5, url);
    joined += line + "\r\n";
  }
  return joined;
}

// One row of RequestHeaderTest. PrintTo gives gtest the case's name when it prints a parameter.
struct HeaderCase {
  const char* name;
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
  std::optional<Text> headers;  // left out when absent
  // Same rule as `headers`, for options.cookies. An empty cookie text sends no Cookie line
  // (EmptyCookiesNotSent).
  std::optional<Text> cookies;
  // The lines after Host, "{url}" standing for the request URL.
  std::vector<std::string> sent;
  // What `headers` holds afterwards, lines joined by CR LF.
  std::vector<std::string> headers_after;
};

// Checks the whole request head for each HeaderCase, and what the request writes back into the
// caller's header block.
class RequestHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(RequestHeaderTest, SendsHostThenAppliedLinesInOrder) {
  const HeaderCase& c = GetParam();
  RawServer server(ReplyOk);
  // The absolute URL is both the request target and the text that "{url}" stands for in the
  // expected Referer line.
  const std::string url = server.Url("/form?q=1");
  // The locals must outlive the WebRequest call below, since the options take their addresses and
  // the request writes the header block back through them.
  Text headers = c.headers.value_or(Text{});
  Text cookies = c.cookies.value_or(Text{});
  WebRequestOptions options;
  options.method = kMethodPost;
  options.body_text = "{}";
  // Pointers are set only for present values. A left-out block leaves nothing to inspect
  // afterwards, so headers_after is then not checked.
  if (c.headers.has_value()) options.headers = &headers;
  if (c.cookies.has_value()) options.cookies = &cookies;

  EXPECT_EQ(ToText(WebRequest(url, options)), "ok");

  // Exactly one request must reach the server: no retry and no extra round trip.
  ASSERT_EQ(server.Requests().size(), 1u);
  // The body "{}" is two bytes, so the head must end with "Content-Length: 2". The Host line
  // carries the loopback address and the server's own port.
  const std::string expected =
      "POST /form?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" +
      Joined(c.sent, url) + "Content-Length: 2\r\n";
  // RequestHead yields the head lines, each ending in CR LF, without the blank line that ends the
  // head (LargeBodyCarriesNoExpect adds those 2 bytes back).
  EXPECT_EQ(RequestHead(server.Requests()[0]), expected);
  if (c.headers.has_value()) {
    // The block written back has no CR LF after its last line, so the two bytes Joined adds at the
    // end are cut off before comparing.
    std::string after = Joined(c.headers_after, url);
    EXPECT_EQ(headers, after.substr(0, after.size() - 2));
  }
}

// The defaults that follow Accept, in wire order. The Referer is the request URL itself;
// CallerDefaultsReplaceOurs shows that a caller's Referer, User-Agent or Content-Type takes the
// place of the matching default.
const std::vector<std::string> kDefaultsAfterAccept = {"Referer: {url}", "Accept-Language: zh-cn",
                                                       kUserAgent, kContentType};

// Appends `tail` to `head`. Both are taken by value so that braced lists can be passed directly
// and the result built in place.
std::vector<std::string> Lines(std::vector<std::string> head, std::vector<std::string> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Per the cases, each line is split at its first colon, with name and value trimmed on the wire
// but kept raw in the block. Lines without a colon and empty lines are skipped on the wire yet
// stay in the block. A lowercase "accept" still gets the default Accept, while "X-Accept" keeps it
// out. The Cookie line goes before the caller's lines and never into the block. A default's name
// anywhere in the block, even inside another header's value, keeps that default out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeaderTest,
    testing::Values(
        HeaderCase{.name = "LeftOut",
                   .headers = std::nullopt,
                   .cookies = std::nullopt,
                   .sent = Lines({"Accept: */*"}, kDefaultsAfterAccept),
                   .headers_after = {}},
        HeaderCase{.name = "Empty",
                   .headers = Text{},
                   .cookies = std::nullopt,
                   .sent = Lines({"Accept: */*"}, kDefaultsAfterAccept),
                   .headers_after = Lines({"Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{
            .name = "LowerCaseAcceptKeepsDefaultAccept",
            .headers = Text{"accept: text/html"},
            .cookies = std::nullopt,
            .sent = Lines({"accept: text/html", "Accept: */*"}, kDefaultsAfterAccept),
            .headers_after = Lines({"accept: text/html", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{.name = "XAcceptSuppressesAccept",
                   .headers = Text{"X-Accept: 1"},
                   .cookies = std::nullopt,
                   .sent = Lines({"X-Accept: 1"}, kDefaultsAfterAccept),
                   .headers_after = Lines({"X-Accept: 1"}, kDefaultsAfterAccept)},
        HeaderCase{
            .name = "ColonsInValueLineWithoutColonAndEmptyLines",
            .headers = Text{"X-Note: a:b\r\n\r\nno colon here\r\n\r\nX-Other:  2 "},
            .cookies = std::nullopt,
            .sent = Lines({"X-Note: a:b", "X-Other: 2", "Accept: */*"}, kDefaultsAfterAccept),
            .headers_after = Lines({"X-Note: a:b", "", "no colon here", "", "X-Other:  2 ",
                                    "Accept: */*"},
                                   kDefaultsAfterAccept)},
        HeaderCase{
            .name = "NameAndValueTrimmed",
            .headers = Text{"  X-Pad  :   v w  "},
            .cookies = std::nullopt,
            .sent = Lines({"X-Pad: v w", "Accept: */*"}, kDefaultsAfterAccept),
            .headers_after = Lines({"  X-Pad  :   v w  ", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{.name = "EmptyValueStillSent",
                   .headers = Text{"X-Empty:"},
                   .cookies = std::nullopt,
                   .sent = Lines({"X-Empty:", "Accept: */*"}, kDefaultsAfterAccept),
                   .headers_after = Lines({"X-Empty:", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{.name = "CallerDefaultsReplaceOurs",
                   .headers = Text{"Content-Type: text/plain\r\nUser-Agent: probe\r\nReferer: r"},
                   .cookies = std::nullopt,
                   .sent = {"Content-Type: text/plain", "User-Agent: probe", "Referer: r",
                            "Accept: */*", "Accept-Language: zh-cn"},
                   .headers_after = {"Content-Type: text/plain", "User-Agent: probe", "Referer: r",
                                     "Accept: */*", "Accept-Language: zh-cn"}},
        // One line naming all five defaults is set as one header, named by
        // its first colon.
        HeaderCase{
            .name = "OneLineNamingEveryDefault",
            .headers = Text{"Accept:a Referer:b Accept-Language:c User-Agent:d Content-Type:e"},
            .cookies = std::nullopt,
            .sent = {"Accept: a Referer:b Accept-Language:c User-Agent:d Content-Type:e"},
            .headers_after = {"Accept:a Referer:b Accept-Language:c User-Agent:d Content-Type:e"}},
        HeaderCase{
            .name = "CookieBeforeHeaderLines",
            .headers = Text{"X-First: 1"},
            .cookies = Text{"a=1; b=2"},
            .sent = Lines({"Cookie: a=1; b=2", "X-First: 1", "Accept: */*"}, kDefaultsAfterAccept),
            .headers_after = Lines({"X-First: 1", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{.name = "EmptyCookiesNotSent",
                   .headers = std::nullopt,
                   .cookies = Text{},
                   .sent = Lines({"Accept: */*"}, kDefaultsAfterAccept),
                   .headers_after = {}}),
    test::CaseName());

// One row of HeaderNameTest. `line` is the caller's whole header block, a single line.
struct HeaderNameCase {
  const char* name;
  friend void PrintTo(const HeaderNameCase& c, std::ostream* os) { *os << c.name; }
  Text line;
  // When `sent` holds a line, it is expected first, ahead of the defaults.
  std::optional<std::string> sent;  // none: left out, the request going on
};

// Checks which single caller lines reach the wire, and that the written-back block holds them
// either way.
class HeaderNameTest : public testing::TestWithParam<HeaderNameCase> {};

// Only a name made of HTTP's token characters, with a value free of control
// bytes, is sent; `headers` still holds the block as built.
TEST_P(HeaderNameTest, SendsOnlyTokenNames) {
  const HeaderNameCase& c = GetParam();
  RawServer server(ReplyOk);
  const std::string url = server.Url("/h");
  // A copy, since the request writes the built block back through options.headers.
  Text headers = c.line;
  WebRequestOptions options;
  options.method = kMethodPost;
  options.body_text = "{}";
  options.headers = &headers;

  EXPECT_EQ(ToText(WebRequest(url, options)), "ok");

  ASSERT_EQ(server.Requests().size(), 1u);
  std::vector<std::string> sent = Lines({"Accept: */*"}, kDefaultsAfterAccept);
  if (c.sent.has_value()) sent.insert(sent.begin(), *c.sent);
  EXPECT_EQ(RequestHead(server.Requests()[0]),
            "POST /h HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" +
                Joined(sent, url) + "Content-Length: 2\r\n");
  // The block written back holds the caller's line unchanged ahead of the defaults, whether or not
  // that line was sent. The last CR LF is cut off as in RequestHeaderTest.
  const std::string built = Joined(Lines({c.line, "Accept: */*"}, kDefaultsAfterAccept), url);
  EXPECT_EQ(headers, built.substr(0, built.size() - 2));
}

// Per the cases, the name may use only letters, digits and the symbols of EveryTokenSymbol. An
// empty name, a space, a parenthesis or a non-ASCII byte in the name drops the line. Non-ASCII
// bytes are kept in a value, but a tab, escape, delete or lone CR in a value drops the whole line.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderNameTest,
    testing::Values(HeaderNameCase{"Good", "X-Good: 1", "X-Good: 1"},
                    HeaderNameCase{"EveryTokenSymbol", "!#$%&'*+-.^_`|~09Az: v",
                                   "!#$%&'*+-.^_`|~09Az: v"},
                    HeaderNameCase{"EmptyName", ": v", std::nullopt},
                    HeaderNameCase{"SpaceInName", "X Note: 1", std::nullopt},
                    HeaderNameCase{"Parenthesis", "Bad(Name): v", std::nullopt},
                    HeaderNameCase{"NonAsciiByte", "X-\xC4\xE3: v", std::nullopt},
                    HeaderNameCase{"NonAsciiValueKept", "X-City: \xC4\xE3", "X-City: \xC4\xE3"},
                    // No control byte reaches the wire, in a value either.
                    HeaderNameCase{"TabInValue", "X-Tab: a\tb", std::nullopt},
                    HeaderNameCase{"EscapeInValue", "X-Esc: \x1B[2J", std::nullopt},
                    HeaderNameCase{"DeleteInValue", "X-Del: a\x7F", std::nullopt},
                    HeaderNameCase{"LoneCrInValue", "X-Cr: a\rb", std::nullopt}),
    test::CaseName());

// A space, a control byte and the code page 936 characters 你好 go out as
// %XX of their UTF-8 bytes; an existing escape stays; the Referer carries the
// URL as it went out.
TEST(RequestWireTest, UrlEscapedOnTheWire) {
  RawServer server(ReplyOk);
  // The raw path holds a space, two code page 936 characters, an already escaped %41, and a tab
  // inside the query.
  const Text url = server.Url("/dir name/\xC4\xE3\xBA\xC3?q=%41&t=a\tb");
  EXPECT_EQ(ToText(WebRequest(url)), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  // Expected target: the space becomes %20 and the tab %09, while %41 is left alone rather than
  // escaped again to %2541.
  const std::string target = "/dir%20name/%E4%BD%A0%E5%A5%BD?q=%41&t=a%09b";
  // The request line is everything before the first CR LF of the head.
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + target + " HTTP/1.1");
  // The Referer must be a whole line matching the escaped URL; on failure the head is printed.
  EXPECT_NE(head.find("\r\nReferer: " + server.Url(target) + "\r\n"), std::string::npos) << head;
}

// Every line of a head: no byte below 0x20 nor 0x7F but the CR LF that ends it.
std::vector<std::string> HeadLines(const std::string& head) {
  // Splits at each CR LF and drops any tail without one; for example, "A\r\nB\r\n" gives {"A","B"}
  // and "A\r\nB" gives {"A"}. A lone LF or CR stays inside its line, where HasControlByte can
  // catch it.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < head.size();) {
    const std::size_t end = head.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(head.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The cast to unsigned char keeps bytes of 0x80 and above, which are negative when char is signed,
// from counting as control bytes.
bool HasControlByte(const std::string& line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// One row of ControlUrlTest: `path` holds raw control bytes, and `target` is the escaped form
// expected on the request line.
struct ControlUrlCase {
  const char* name;
  friend void PrintTo(const ControlUrlCase& c, std::ostream* os) { *os << c.name; }
  std::string path;    // after the server's address
  std::string target;  // as it goes out
};

class ControlUrlTest : public testing::TestWithParam<ControlUrlCase> {};

// Control bytes in a URL are escaped in every line that carries it, the
// Referer's included: none starts a line of its own.
TEST_P(ControlUrlTest, NoControlByteOnTheWire) {
  const ControlUrlCase& c = GetParam();
  RawServer server(ReplyOk);
  // No options, so this is a plain GET with only the default headers.
  EXPECT_EQ(ToText(WebRequest(server.Url(c.path))), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  const std::vector<std::string> lines = HeadLines(head);
  // Guards lines[0] below.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "GET " + c.target + " HTTP/1.1");
  // Each line is checked alone, so a CR or LF left in the URL would show up as a bad byte or as an
  // extra line.
  for (const std::string& line : lines) {
    EXPECT_FALSE(HasControlByte(line)) << testing::PrintToString(line);
  }
  // The whole head must be exactly the request line, Host and the defaults, with the Referer
  // carrying the escaped URL. Any line added by a CR LF in the URL would make this unequal. Wire
  // lines hold no "{url}", so the empty url only re-adds CR LF.
  EXPECT_EQ(Joined(lines, ""),
            Joined(Lines({"GET " + c.target + " HTTP/1.1",
                          "Host: 127.0.0.1:" + std::to_string(server.port()), "Accept: */*"},
                         kDefaultsAfterAccept),
                   server.Url(c.target)));
}

// Per the cases, CR, LF, escape and delete become %XX and the space becomes %20, while the colon
// and '[' pass through as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlUrlTest,
    testing::Values(ControlUrlCase{"CrLfHeader", "/p\r\nX-Injected: 1", "/p%0D%0AX-Injected:%201"},
                    ControlUrlCase{"CrLfHost", "/p?a=1\r\nHost: other",
                                   "/p?a=1%0D%0AHost:%20other"},
                    ControlUrlCase{"LoneLf", "/p\nX-Injected: 1", "/p%0AX-Injected:%201"},
                    ControlUrlCase{"EscapeAndDelete", "/p\x1B[0m\x7F", "/p%1B[0m%7F"}),
    test::CaseName());

// One row of DefaultRefererTest. `prefix` is userinfo placed before the address, and `target` is
// the expected request target.
struct RefererCase {
  const char* name;
  friend void PrintTo(const RefererCase& c, std::ostream* os) { *os << c.name; }
  std::string prefix;  // before the server's address, after "http://"
  std::string path;    // after the server's address
  std::string target;
  // The path part of the expected Referer, after the server's address.
  std::string referer_path;
};

// Checks that userinfo and the fragment stay out of both the request target and the default
// Referer.
class DefaultRefererTest : public testing::TestWithParam<RefererCase> {};

// The default Referer is the URL as it goes out, without the user name, the
// password and the fragment; the block that the caller gets back holds it so.
TEST_P(DefaultRefererTest, LeavesOutUserinfoAndFragment) {
  const RefererCase& c = GetParam();
  RawServer server(ReplyOk);
  const std::string address = server.Url("").substr(7);
  Text headers;
  WebRequestOptions options;
  options.headers = &headers;
  EXPECT_EQ(ToText(WebRequest("http://" + c.prefix + address + c.path, options)), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  const std::string referer = "Referer: http://" + address + c.referer_path;
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + c.target + " HTTP/1.1");
  EXPECT_NE(head.find("\r\n" + referer + "\r\n"), std::string::npos) << head;
  // The Referer sits between Accept and Accept-Language in the block, so a CR LF is found on both
  // sides of it.
  EXPECT_NE(headers.find("\r\n" + referer + "\r\n"), std::string::npos) << headers;
}

// Per the cases, the fragment is dropped from the target too, and a space in the path is escaped
// in both target and Referer.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultRefererTest,
                         testing::Values(RefererCase{.name = "UserAndPassword",
                                                     .prefix = "user:secret@",
                                                     .path = "/p?q=1",
                                                     .target = "/p?q=1",
                                                     .referer_path = "/p?q=1"},
                                         RefererCase{.name = "Fragment",
                                                     .prefix = "",
                                                     .path = "/p?q=1#secret",
                                                     .target = "/p?q=1",
                                                     .referer_path = "/p?q=1"},
                                         RefererCase{.name = "UserAndEscapedFragment",
                                                     .prefix = "user@",
                                                     .path = "/a b#x y",
                                                     .target = "/a%20b",
                                                     .referer_path = "/a%20b"}),
                         test::CaseName());

TEST(RequestWireTest, GetWithoutBodySendsNoLength) {
  RawServer server(ReplyOk);
  // The reply is not checked here; only what was sent matters.
  WebRequest(server.Url("/page"));
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /page HTTP/1.1");
  // A GET with no body sends no Content-Length line at all.
  EXPECT_EQ(head.find("Content-Length"), std::string::npos);
}

// Past a megabyte libcurl would announce "Expect: 100-continue" and wait for
// the server's go-ahead; the body must simply follow the head.
TEST(RequestWireTest, LargeBodyCarriesNoExpect) {
  RawServer server(ReplyOk);
  WebRequestOptions options;
  options.method = kMethodPost;
  // 3u << 20 is 3145728 bytes, three mebibytes, past libcurl's one-megabyte mark.
  options.body_text = Text(3u << 20, 'x');
  EXPECT_EQ(ToText(WebRequest(server.Url("/big"), options)), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_EQ(RequestHead(request).find("Expect"), std::string::npos);
  EXPECT_NE(RequestHead(request).find("Content-Length: 3145728\r\n"), std::string::npos);
  // The request is the head, the 2-byte blank line, then all 3145728 body bytes, so the body
  // followed the head at once and arrived whole.
  EXPECT_EQ(request.size(), RequestHead(request).size() + 2 + (3u << 20));
}

// One row of RequestMethodTest. Per BytesWinOverText, non-empty body_bytes are sent in place of
// body_text.
struct MethodCase {
  const char* name;
  friend void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }
  int method;
  Text body_text;
  Bytes body_bytes;
  std::string request_line;              // with "{path}" for the path
  // `body_returned` is what WebRequest must return; it is empty for HEAD, which reads no body.
  std::optional<std::string> body_sent;  // none: no Content-Length at all
  Text body_returned;
};

class RequestMethodTest : public testing::TestWithParam<MethodCase> {};

TEST_P(RequestMethodTest, SendsMethodAndBody) {
  const MethodCase& c = GetParam();
  RawServer server(ReplyOk);
  WebRequestOptions options;
  options.method = c.method;
  options.body_text = c.body_text;
  options.body_bytes = c.body_bytes;
  int status = -1;
  options.status = &status;

  // WebRequest returns the reply body as bytes, compared against the expected text turned into
  // bytes.
  EXPECT_EQ(WebRequest(server.Url("/m"), options), ToBytes(c.body_returned));

  EXPECT_EQ(status, 200);
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  const std::string head = RequestHead(request);
  EXPECT_EQ(head.substr(0, head.find("\r\n")), c.request_line);
  // Searching with a leading CR LF matches only a header line, never the request line.
  const std::size_t length_at = head.find("\r\nContent-Length: ");
  if (c.body_sent.has_value()) {
    EXPECT_NE(length_at, std::string::npos);
    // The body is whatever follows the head and its 2-byte blank line.
    EXPECT_EQ(request.substr(head.size() + 2), *c.body_sent);
  } else {
    EXPECT_EQ(length_at, std::string::npos);
    // Nothing may follow the blank line.
    EXPECT_EQ(request.size(), head.size() + 2);
  }
}

// Per the cases, a method value above or below the known range is sent as GET. An empty POST body
// still sends Content-Length with no body bytes. HEAD drops its body text, and a GET keeps a body
// it is given.
INSTANTIATE_TEST_SUITE_P(Cases, RequestMethodTest,
                         testing::Values(MethodCase{.name = "Get",
                                                    .method = kMethodGet,
                                                    .body_text = "",
                                                    .body_bytes = {},
                                                    .request_line = "GET /m HTTP/1.1",
                                                    .body_sent = std::nullopt,
                                                    .body_returned = "ok"},
                                         MethodCase{.name = "Post",
                                                    .method = kMethodPost,
                                                    .body_text = "{\"a\":1}",
                                                    .body_bytes = {},
                                                    .request_line = "POST /m HTTP/1.1",
                                                    .body_sent = "{\"a\":1}",
                                                    .body_returned = "ok"},
                                         MethodCase{.name = "PostEmptyBody",
                                                    .method = kMethodPost,
                                                    .body_text = "",
                                                    .body_bytes = {},
                                                    .request_line = "POST /m HTTP/1.1",
                                                    .body_sent = "",
                                                    .body_returned = "ok"},
                                         MethodCase{.name = "BytesWinOverText",
                                                    .method = kMethodPost,
                                                    .body_text = "text",
                                                    .body_bytes = {'b', 0, 'y'},
                                                    .request_line = "POST /m HTTP/1.1",
                                                    .body_sent = std::string("b\0y", 3),
                                                    .body_returned = "ok"},
                                         MethodCase{.name = "HeadSendsAndReadsNoBody",
                                                    .method = kMethodHead,
                                                    .body_text = "ignored",
                                                    .body_bytes = {},
                                                    .request_line = "HEAD /m HTTP/1.1",
                                                    .body_sent = std::nullopt,
                                                    .body_returned = ""},
                                         MethodCase{.name = "AboveRangeIsGet",
                                                    .method = kMethodHead + 1,
                                                    .body_text = "",
                                                    .body_bytes = {},
                                                    .request_line = "GET /m HTTP/1.1",
                                                    .body_sent = std::nullopt,
                                                    .body_returned = "ok"},
                                         MethodCase{.name = "BelowRangeIsGet",
                                                    .method = kMethodGet - 1,
                                                    .body_text = "",
                                                    .body_bytes = {},
                                                    .request_line = "GET /m HTTP/1.1",
                                                    .body_sent = std::nullopt,
                                                    .body_returned = "ok"},
                                         // A GET keeps the body it was given.
                                         MethodCase{.name = "GetWithBody",
                                                    .method = kMethodGet,
                                                    .body_text = "q=1",
                                                    .body_bytes = {},
                                                    .request_line = "GET /m HTTP/1.1",
                                                    .body_sent = "q=1",
                                                    .body_returned = "ok"}),
                         test::CaseName());

// One row of ProxyTest. An absent auth_mode leaves options.proxy_auth_mode unset.
struct ProxyCase {
  const char* name;
  friend void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }
  Text user;
  Text password;
  std::optional<int> auth_mode;
  // When present, this is the exact value expected after "Proxy-Authorization: ".
  std::optional<std::string> authorization;  // none: no such header
};

class ProxyTest : public testing::TestWithParam<ProxyCase> {};

// The proxy gets the request in absolute form and is never resolved to
// anything but the loopback server.
TEST_P(ProxyTest, ProxyReceivesAbsoluteRequest) {
  const ProxyCase& c = GetParam();
  // The RawServer plays the proxy. The .invalid host never resolves, so a reply can only come
  // through the proxy.
  RawServer proxy(ReplyOk);
  const Text url = "http://origin.invalid/p?x=1";
  WebRequestOptions options;
  options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  options.proxy_user = c.user;
  options.proxy_password = c.password;
  options.proxy_auth_mode = c.auth_mode;

  EXPECT_EQ(ToText(WebRequest(url, options)), "ok");

  ASSERT_EQ(proxy.Requests().size(), 1u);
  // The proxy's own line comes after the origin's, so that a tunnel can
  // carry it in the CONNECT alone.
  std::string expected = "GET " + url + " HTTP/1.1\r\nHost: origin.invalid\r\n" +
                         Joined(Lines({"Accept: */*"}, kDefaultsAfterAccept), url);
  // The proxy's line is expected last, after every default.
  if (c.authorization.has_value()) expected += "Proxy-Authorization: " + *c.authorization + "\r\n";
  EXPECT_EQ(RequestHead(proxy.Requests()[0]), expected);
}

// Per the cases, an unset mode or mode 1 sends Basic credentials, even with an empty password.
// Modes 0 and 2 send none, and an empty user sends none even when a password is given.
INSTANTIATE_TEST_SUITE_P(Cases, ProxyTest,
                         testing::Values(ProxyCase{.name = "UserWithEmptyPassword",
                                                   .user = "user",
                                                   .password = "",
                                                   .auth_mode = std::nullopt,
                                                   .authorization = "Basic dXNlcjo="},
                                         ProxyCase{.name = "UserAndPassword",
                                                   .user = "user",
                                                   .password = "p@ss",
                                                   .auth_mode = 1,
                                                   .authorization = "Basic dXNlcjpwQHNz"},
                                         ProxyCase{.name = "ModeTwoSendsNone",
                                                   .user = "user",
                                                   .password = "p@ss",
                                                   .auth_mode = 2,
                                                   .authorization = std::nullopt},
                                         ProxyCase{.name = "ModeZeroSendsNone",
                                                   .user = "user",
                                                   .password = "p@ss",
                                                   .auth_mode = 0,
                                                   .authorization = std::nullopt},
                                         ProxyCase{.name = "NoUserSendsNone",
                                                   .user = "",
                                                   .password = "p@ss",
                                                   .auth_mode = std::nullopt,
                                                   .authorization = std::nullopt}),
                         test::CaseName());

// Proxy credentials without a proxy are ignored: the request goes straight to the server with an
// origin-form target and no Proxy-Authorization.
TEST(ProxyTest, UserWithoutProxyGoesDirectWithoutCredentials) {
  RawServer server(ReplyOk);
  WebRequestOptions options;
  options.proxy_user = "user";
  options.proxy_password = "pw";
  EXPECT_EQ(ToText(WebRequest(server.Url("/direct"), options)), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /direct HTTP/1.1");
  EXPECT_EQ(head.find("Proxy-Authorization"), std::string::npos);
}

// After a redirect to https the credentials go into the CONNECT, which the
// proxy here refuses; the origin's own lines never reach the CONNECT.
TEST(ProxyTest, TunnelAfterRedirectCarriesCredentialsInConnect) {
  // The first plain GET gets a 302 to https. Any other request, such as the CONNECT that follows,
  // is refused with 403.
  RawServer proxy([](RawConnection& connection) {
    if (connection.request().starts_with("GET ")) {
      connection.Send(
          "HTTP/1.1 302 Found\r\nLocation: https://origin.invalid/s\r\nContent-Length: 0\r\n\r\n");
    } else {
      connection.Send("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    }
  });
  WebRequestOptions options;
  options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  options.proxy_user = "user";
  int status = -1;
  options.status = &status;

  // The refused tunnel leaves an empty result, and the expected status is 0 rather than the
  // proxy's 403.
  EXPECT_TRUE(WebRequest("http://origin.invalid/p", options).empty());

  EXPECT_EQ(status, 0);
  const std::vector<std::string> requests = proxy.Requests();
  // Exactly two requests: the GET through the proxy and the CONNECT for the redirect.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].starts_with("GET http://origin.invalid/p HTTP/1.1\r\n"));
  const std::string connect = RequestHead(requests[1]);
  // With no port in the https URL, the tunnel is opened to port 443.
  EXPECT_EQ(connect.substr(0, connect.find("\r\n")), "CONNECT origin.invalid:443 HTTP/1.1");
  // The same Basic value as UserWithEmptyPassword, since only a user is set here.
  EXPECT_NE(connect.find("\r\nProxy-Authorization: Basic dXNlcjo=\r\n"), std::string::npos);
  // No origin line such as the Referer goes into the CONNECT.
  EXPECT_EQ(connect.find("Referer"), std::string::npos);
}

}  // namespace
}  // namespace vostrel
