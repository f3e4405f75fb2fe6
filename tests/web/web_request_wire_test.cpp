// The request head exactly as it crosses the wire: curl's Host line, then the
// header lines in the order they were applied, then the body's length.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "raw_server.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using testing_support::RawConnection;
using testing_support::RawServer;
using testing_support::RequestHead;

constexpr char kUserAgent[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr char kContentType[] = "Content-Type: application/x-www-form-urlencoded";

void ReplyOk(RawConnection& connection) {
  connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}

std::string Joined(const std::vector<std::string>& lines, const std::string& url) {
  std::string joined;
  for (std::string line : lines) {
    const std::size_t at = line.find("{url}");
    if (at != std::string::npos) line.replace(at, 5, url);
    joined += line + "\r\n";
  }
  return joined;
}

struct HeaderCase {
  const char* name;
  std::optional<Text> headers;  // left out when absent
  std::optional<Text> cookies;
  // The lines after Host, "{url}" standing for the request URL.
  std::vector<std::string> sent;
  // What `headers` holds afterwards, lines joined by CR LF.
  std::vector<std::string> headers_after;
};

class RequestHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(RequestHeaderTest, SendsHostThenAppliedLinesInOrder) {
  const HeaderCase& c = GetParam();
  RawServer server(ReplyOk);
  const std::string url = server.Url("/form?q=1");
  Text headers = c.headers.value_or(Text{});
  Text cookies = c.cookies.value_or(Text{});
  WebRequestOptions options;
  options.method = 1;
  options.body_text = "{}";
  if (c.headers.has_value()) options.headers = &headers;
  if (c.cookies.has_value()) options.cookies = &cookies;

  EXPECT_EQ(ToText(WebRequest(url, options)), "ok");

  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string expected =
      "POST /form?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" +
      Joined(c.sent, url) + "Content-Length: 2\r\n";
  EXPECT_EQ(RequestHead(server.Requests()[0]), expected);
  if (c.headers.has_value()) {
    std::string after = Joined(c.headers_after, url);
    EXPECT_EQ(headers, after.substr(0, after.size() - 2));
  }
}

const std::vector<std::string> kDefaultsAfterAccept = {"Referer: {url}", "Accept-Language: zh-cn",
                                                       kUserAgent, kContentType};

std::vector<std::string> Lines(std::vector<std::string> head, std::vector<std::string> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeaderTest,
    testing::Values(
        HeaderCase{"LeftOut",
                   std::nullopt,
                   std::nullopt,
                   Lines({"Accept: */*"}, kDefaultsAfterAccept),
                   {}},
        HeaderCase{"Empty", Text{}, std::nullopt, Lines({"Accept: */*"}, kDefaultsAfterAccept),
                   Lines({"Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{"LowerCaseAcceptKeepsDefaultAccept", Text{"accept: text/html"}, std::nullopt,
                   Lines({"accept: text/html", "Accept: */*"}, kDefaultsAfterAccept),
                   Lines({"accept: text/html", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{"XAcceptSuppressesAccept", Text{"X-Accept: 1"}, std::nullopt,
                   Lines({"X-Accept: 1"}, kDefaultsAfterAccept),
                   Lines({"X-Accept: 1"}, kDefaultsAfterAccept)},
        HeaderCase{"ColonsInValueLineWithoutColonAndEmptyLines",
                   Text{"X-Note: a:b\r\n\r\nno colon here\r\n\r\nX-Other:  2 "}, std::nullopt,
                   Lines({"X-Note: a:b", "X-Other: 2", "Accept: */*"}, kDefaultsAfterAccept),
                   Lines({"X-Note: a:b", "", "no colon here", "", "X-Other:  2 ", "Accept: */*"},
                         kDefaultsAfterAccept)},
        HeaderCase{"NameAndValueTrimmed", Text{"  X-Pad  :   v w  "}, std::nullopt,
                   Lines({"X-Pad: v w", "Accept: */*"}, kDefaultsAfterAccept),
                   Lines({"  X-Pad  :   v w  ", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{"EmptyValueStillSent", Text{"X-Empty:"}, std::nullopt,
                   Lines({"X-Empty:", "Accept: */*"}, kDefaultsAfterAccept),
                   Lines({"X-Empty:", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{"CallerDefaultsReplaceOurs",
                   Text{"Content-Type: text/plain\r\nUser-Agent: probe\r\nReferer: r"},
                   std::nullopt,
                   {"Content-Type: text/plain", "User-Agent: probe", "Referer: r", "Accept: */*",
                    "Accept-Language: zh-cn"},
                   {"Content-Type: text/plain", "User-Agent: probe", "Referer: r", "Accept: */*",
                    "Accept-Language: zh-cn"}},
        // One line naming all five defaults is set as one header, named by
        // its first colon.
        HeaderCase{"OneLineNamingEveryDefault",
                   Text{"Accept:a Referer:b Accept-Language:c User-Agent:d Content-Type:e"},
                   std::nullopt,
                   {"Accept: a Referer:b Accept-Language:c User-Agent:d Content-Type:e"},
                   {"Accept:a Referer:b Accept-Language:c User-Agent:d Content-Type:e"}},
        HeaderCase{"CookieBeforeHeaderLines", Text{"X-First: 1"}, Text{"a=1; b=2"},
                   Lines({"Cookie: a=1; b=2", "X-First: 1", "Accept: */*"}, kDefaultsAfterAccept),
                   Lines({"X-First: 1", "Accept: */*"}, kDefaultsAfterAccept)},
        HeaderCase{"EmptyCookiesNotSent",
                   std::nullopt,
                   Text{},
                   Lines({"Accept: */*"}, kDefaultsAfterAccept),
                   {}}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(RequestWireTest, GetWithoutBodySendsNoLength) {
  RawServer server(ReplyOk);
  WebRequest(server.Url("/page"));
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = RequestHead(server.Requests()[0]);
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /page HTTP/1.1");
  EXPECT_EQ(head.find("Content-Length"), std::string::npos);
}

// Past a megabyte libcurl would announce "Expect: 100-continue" and wait for
// the server's go-ahead; the body must simply follow the head.
TEST(RequestWireTest, LargeBodyCarriesNoExpect) {
  RawServer server(ReplyOk);
  WebRequestOptions options;
  options.method = 1;
  options.body_text = Text(3u << 20, 'x');
  EXPECT_EQ(ToText(WebRequest(server.Url("/big"), options)), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_EQ(RequestHead(request).find("Expect"), std::string::npos);
  EXPECT_NE(RequestHead(request).find("Content-Length: 3145728\r\n"), std::string::npos);
  EXPECT_EQ(request.size(), RequestHead(request).size() + 2 + (3u << 20));
}

}  // namespace
}  // namespace vostrel
