// The simulated service over real loopback HTTP: replies, errors and the log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "number-service/inventory.h"
#include "number-service/request_log.h"
#include "raw_http.h"
#include "request_bodies.h"
#include "service_fixture.h"

namespace vostrel::sim {
namespace {

using std::chrono::milliseconds;
using test::BodyOf;
using test::CityLookupBody;
using test::PageQueryBody;
using test::PostRequest;
using test::RawExchange;
using test::RawReply;
using test::RunningService;

// The exact Content-Type the city replies must carry, charset included; it is compared as a whole
// string, so any change in spacing or case fails.
constexpr char kJson[] = "application/json;charset=UTF-8";

// Reads the status code from a status line such as "HTTP/1.1 400 Bad Request": characters 9 to 11
// come right after the 9-character "HTTP/1.1 " prefix. A reply of 12 bytes or fewer, including an
// empty one from a silent close, gives 0, which no expected status matches.
int StatusOf(const std::string& reply) {
  return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

// Returns the file's lines without their line ends; a missing file gives an empty vector, so a log
// that was never written reads as zero lines.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every inventory province plus three codes the inventory cannot hold (a negative one, a large one
// and the empty string) must each get 200 and exactly what CityReply computes, so unknown
// provinces are answered rather than refused.
TEST(NumberService, CityQueryAnswersTheInventoryReplyOfTheProvince) {
  RunningService service;
  auto client = service.Client();
  std::vector<std::string> provinces = ProvinceCodes();
  provinces.insert(provinces.end(), {"-1", "999999", ""});
  for (const std::string& province : provinces) {
    // Sent form-encoded here and as text/plain in the page test; both must give the same computed
    // replies.
    auto reply =
        client->Post(kServicePath, CityLookupBody(province), "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply) << province;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, CityReply(province)) << province;
    EXPECT_EQ(reply->get_header_value("Content-Type"), kJson);
  }
}

TEST(NumberService, PageQueryAnswersThePageReplyOfTheCodesAndPage) {
  RunningService service;
  auto client = service.Client();
  // Ordinary pages, page 1000, and the edge inputs page 0, page 1001 and "-1" codes all expect 200
  // with whatever PageReply gives for the same triple, so this test checks only that the service
  // serves that function's output unchanged.
  const std::vector<std::tuple<std::string, std::string, int>> queries = {
      {"600101", "755", 1}, {"600101", "755", 7}, {"600101", "755", 1000}, {"609001", "1001", 2},
      {"-1", "755", 1},     {"600101", "-1", 1},  {"600101", "755", 0},    {"600101", "755", 1001}};
  for (const auto& [province, area, page] : queries) {
    auto reply = client->Post(kServicePath, PageQueryBody(province, area, page), "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, PageReply(province, area, page)) << province << area << page;
  }
}

// Six threads, each with its own client, query pages 1 to 20 at the same time, each using its own
// area code from 750 to 755. Because the area codes differ, a reply handed to the wrong client, or
// built from another request's fields, fails the body comparison and is counted.
TEST(NumberService, ManyClientsAtOnceEachGetTheirOwnPage) {
  RunningService service;
  std::vector<std::thread> clients;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 6; ++t) {
    clients.emplace_back([&, t] {
      auto client = service.Client();
      for (int page = 1; page <= 20; ++page) {
        const std::string area = std::to_string(750 + t);
        auto reply = client->Post(kServicePath, PageQueryBody("600101", area, page), "text/plain");
        if (!reply || reply->body != PageReply("600101", area, page)) ++wrong;
      }
    });
  }
  // Joining before the check makes every increment visible, and ensures no thread still uses
  // `service`, which the threads captured by reference.
  for (auto& client : clients) client.join();
  EXPECT_EQ(wrong, 0);
}

// One malformed or misdirected request, sent byte for byte, and the status the service must answer
// it with.
struct ErrorCase {
  const char* what;
  std::string request;
  int status;
};

TEST(NumberService, BadRequestsGetAJsonErrorReplyAndTheServiceGoesOn) {
  RunningService service;
  const std::string page = PageQueryBody("600101", "755", 1);
  // "malformed JSON" drops the last byte of a valid page body. The 32-bit case uses a value above
  // 2147483647. The size case is one byte over 1 << 20 and expects 413. The unknown-method and
  // garbage cases ask for no close, so their read ends only when the service closes or 5000 ms
  // pass with no byte.
  const std::vector<ErrorCase> cases = {
      {"unknown function code", PostRequest(R"({"headerInfo":{"functionCode":"x"}})"), 400},
      {"no function code", PostRequest(R"({"requestContent":{}})"), 400},
      {"malformed JSON", PostRequest(page.substr(0, page.size() - 1)), 400},
      {"empty body", PostRequest(""), 400},
      {"page index missing",
       PostRequest(R"({"headerInfo":{"functionCode":"queryKingCardNumber"}})"), 400},
      {"page index not an integer",
       PostRequest(R"({"headerInfo":{"functionCode":"queryKingCardNumber"},)"
                   R"("requestContent":{"pageindex":1.5,"provincecode":"1","areacode":"2"}})"),
       400},
      {"page index beyond 32 bits",
       PostRequest(
           R"({"headerInfo":{"functionCode":"queryKingCardNumber"},)"
           R"("requestContent":{"pageindex":10000000000,"provincecode":"1","areacode":"2"}})"),
       400},
      {"wrong path",
       "POST /other HTTP/1.1\r\nHost: h\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}", 404},
      {"wrong method",
       "GET /wapclient/douyuCard.do HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", 405},
      {"unknown method", "BREW /wapclient/douyuCard.do HTTP/1.1\r\nHost: h\r\n\r\n", 400},
      {"garbage request line", "\x01\x02\r\n\r\n", 400},
      {"body over 1 MiB", PostRequest(std::string((1 << 20) + 1, ' ')), 413},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No enough-test is passed, so the read runs until the service closes or 5 s pass in silence.
    // Every case, whatever its status, must also carry resultCode 9999 in its body.
    const auto reply = RawExchange(service.port(), c.request, milliseconds(5000));
    EXPECT_EQ(StatusOf(reply.bytes), c.status);
    EXPECT_NE(BodyOf(reply.bytes).find(R"("resultCode":"9999")"), std::string::npos);
  }
  // Runs on the same service instance after all the bad requests, so a crash or a stuck server
  // caused by any of them fails here.
  auto reply = service.Client()->Post(kServicePath, page, "text/plain");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, PageReply("600101", "755", 1));
}

// True when the head, meaning the bytes before the first blank line, holds a "Connection: close"
// line. The leading "\r\n" in the search skips the status line and requires this exact case and
// single space, so a body containing the same text does not count.
bool SaysClose(const RawReply& reply) {
  return reply.bytes.substr(0, reply.bytes.find("\r\n\r\n")).find("\r\nConnection: close\r\n") !=
         std::string::npos;
}

// Under default options, five requests with no Connection header share one connection. Each reply
// must arrive whole on the still-open connection without announcing a close, and the connection
// must still be open 300 ms after the last reply.
TEST(KeptConnections, OneConnectionCarriesPagesUntilTheClientLeaves) {
  RunningService service;
  test::RawConnection connection(service.port());
  for (int page = 1; page <= 5; ++page) {
    const RawReply reply = connection.Exchange(
        PostRequest(PageQueryBody("600101", "755", page), {"Host: 127.0.0.1"}), milliseconds(5000));
    ASSERT_FALSE(reply.closed) << page;
    EXPECT_FALSE(SaysClose(reply)) << page;
    EXPECT_EQ(BodyOf(reply.bytes), PageReply("600101", "755", page));
  }
  EXPECT_FALSE(connection.ClosedWithin(milliseconds(300)));
}

// The service's own limits: after the most replies allowed the last one says
// so and the connection closes; an idle connection closes after the idle
// limit. Every reply before that arrives whole.
TEST(KeptConnections, TheServiceClosesAfterItsReplyLimitOrWhenIdle) {
  // An empty keepalive_max means no reply limit, so only the idle limit can end the connection.
  struct Case {
    const char* what;
    std::optional<int> keepalive_max;
    int idle_close_ms;
    int replies;  // answered before the close
  };
  // With at most 3, pages 1 and 2 must not announce a close and page 3 must. With idle 50 ms and
  // no limit, neither of the two replies announces one, and the connection must then close on its
  // own once it sits idle.
  const Case cases[] = {
      {.what = "at most 1", .keepalive_max = 1, .idle_close_ms = 5000, .replies = 1},
      {.what = "at most 3", .keepalive_max = 3, .idle_close_ms = 5000, .replies = 3},
      {.what = "idle 50 ms", .keepalive_max = std::nullopt, .idle_close_ms = 50, .replies = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServiceOptions options;
    options.keepalive_max = c.keepalive_max;
    options.idle_close_ms = c.idle_close_ms;
    RunningService service(options);
    test::RawConnection connection(service.port());
    for (int page = 1; page <= c.replies; ++page) {
      const RawReply reply = connection.Exchange(
          PostRequest(PageQueryBody("600101", "755", page), {"Host: 127.0.0.1"}),
          milliseconds(5000));
      EXPECT_EQ(BodyOf(reply.bytes), PageReply("600101", "755", page));
      // An empty optional makes the left side false, so the idle case expects no reply to say
      // close.
      EXPECT_EQ(SaysClose(reply), c.keepalive_max && page == *c.keepalive_max) << page;
    }
    EXPECT_TRUE(connection.ClosedWithin(milliseconds(3000)));
  }
}

// A slow reply is not an idle connection: the idle limit runs between requests only.
TEST(KeptConnections, IdleLimitDoesNotCutAReplyThatTakesLonger) {
  // The 300 ms latency is fifteen times the 20 ms idle limit; if the idle timer also ran while a
  // reply was pending, the connection would close before the body arrived.
  ServiceOptions options;
  options.idle_close_ms = 20;
  options.latency_ms = 300;
  RunningService service(options);
  test::RawConnection connection(service.port());
  const RawReply reply = connection.Exchange(
      PostRequest(PageQueryBody("600101", "755", 3), {"Host: 127.0.0.1"}), milliseconds(5000));
  EXPECT_EQ(BodyOf(reply.bytes), PageReply("600101", "755", 3));
}

// With a 300 ms round trip, every reply takes at least one round trip, the first on each
// connection takes at least two, and the second on the same connection takes under two. Repeating
// this on a second connection shows the extra delay applies to each new connection, not once per
// service.
TEST(KeptConnections, RoundTripDelaysEveryReplyAndTheFirstOnAConnectionTwice) {
  constexpr milliseconds kRtt{300};
  ServiceOptions options;
  options.rtt_ms = static_cast<int>(kRtt.count());
  RunningService service(options);
  // Times one whole exchange, from sending the request until the complete reply is read, and
  // checks the body as well.
  const auto timed = [](test::RawConnection& connection) {
    const auto start = std::chrono::steady_clock::now();
    const RawReply reply = connection.Exchange(
        PostRequest(CityLookupBody("600101"), {"Host: 127.0.0.1"}), milliseconds(5000));
    EXPECT_EQ(BodyOf(reply.bytes), CityReply("600101"));
    return std::chrono::steady_clock::now() - start;
  };
  for (int connection_number = 1; connection_number <= 2; ++connection_number) {
    SCOPED_TRACE(connection_number);
    test::RawConnection connection(service.port());
    EXPECT_GE(timed(connection), 2 * kRtt);
    const auto second = timed(connection);
    EXPECT_GE(second, kRtt);
    EXPECT_LT(second, 2 * kRtt);
  }
}

TEST(NumberService, LogsEachRequestAsSentWithHeadersInWireOrder) {
  const std::string log_path = testing::TempDir() + "number_service_log_test.jsonl";
  // Deletes a log left by an earlier run in the same temp directory so the line counts start from
  // zero; a missing file is fine, so the result is ignored.
  std::remove(log_path.c_str());
  ServiceOptions options;
  options.log_path = log_path;
  RunningService service(options);

  // Quotes, a backslash, a line end, control and NUL bytes, UTF-8.
  const std::string odd_body = std::string("{\"a\":\"q\\\"\"}\n\x01\xE5\xB9\xBF") + '\0';
  // Header names in mixed case and in non-alphabetical order, Zeta first; the log must keep both
  // as sent.
  const std::vector<std::string> headers = {"Zeta: last-in-abc", "Host: 127.0.0.1", "Accept: */*",
                                            "accept-language: zh-cn"};
  // Both requests on one kept connection, each logged on its own line.
  test::RawConnection connection(service.port());
  connection.Exchange(PostRequest(odd_body, headers), milliseconds(5000));
  // The line is flushed before the next request is served.
  EXPECT_EQ(ReadLines(log_path).size(), 1u);
  const std::string page = PageQueryBody("600101", "755", 7);
  connection.Exchange(PostRequest(page, {"Host: 127.0.0.1"}), milliseconds(5000));
  // A fresh connection that asks for close, so its line must carry connection number 2, while both
  // kept-connection requests carry 1.
  RawExchange(service.port(), PostRequest(page), milliseconds(5000));

  const std::vector<std::string> lines = ReadLines(log_path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].find(R"({"time":")"), 0u);
  // The first line must hold these fields in this exact order. Headers appear as name-value pairs
  // in wire order, ending with the Content-Length that PostRequest appends. The body must equal
  // JsonEscape's output, so the NUL and control bytes are logged, not lost.
  EXPECT_NE(lines[0].find(R"(,"connection":1,"method":"POST","path":"/wapclient/douyuCard.do",)"
                          R"("headers":[["Zeta","last-in-abc"],["Host","127.0.0.1"],)"
                          R"(["Accept","*/*"],["accept-language","zh-cn"],)"
                          R"(["Content-Length",")" +
                          std::to_string(odd_body.size()) + R"("]],"body":")" +
                          JsonEscape(odd_body) + "\","),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(R"("connection":1,)"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(",\"body\":\"" + JsonEscape(page) + "\","), std::string::npos);
  EXPECT_NE(lines[2].find(R"("connection":2,)"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace vostrel::sim
