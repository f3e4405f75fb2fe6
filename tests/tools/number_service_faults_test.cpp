// Each fault option of the simulated service produces its fault, on the query
// kind it is meant for, and only there.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "number-service/fault_replies.h"
#include "number-service/inventory.h"
#include "raw_http.h"
#include "request_bodies.h"
#include "service_fixture.h"

namespace vostrel::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::BodyOf;
using test::CityLookupBody;
using test::PageQueryBody;
using test::PostRequest;
using test::RawExchange;
using test::RunningService;

// One page query and the reply the inventory gives for it, shared by the tests below.
const std::string kPage = PageQueryBody("600101", "755", 7);
const std::string kReply = PageReply("600101", "755", 7);

// Takes a plain function pointer, so only captureless lambdas can be passed. Every other option
// keeps its default.
ServiceOptions With(void (*set)(ServiceOptions&)) {
  ServiceOptions options;
  set(options);
  return options;
}

// Everything before the blank line. If there is no blank line, it returns the whole text.
std::string HeadOf(const std::string& reply) { return reply.substr(0, reply.find("\r\n\r\n")); }

TEST(Faults, LatencyDelaysEveryReply) {
  RunningService service(With([](ServiceOptions& o) { o.latency_ms = 400; }));
  auto client = service.Client();
  // Both query kinds must be delayed by at least latency_ms.
  for (const std::string& body : {kPage, CityLookupBody("600101")}) {
    const auto start = steady_clock::now();
    auto reply = client->Post(kServicePath, body, "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_GE(steady_clock::now() - start, milliseconds(400));
  }
}

TEST(Faults, FailRateAnswersThatShareWithErrorStatusesThatStillHoldTheNumbers) {
  RunningService service(With([](ServiceOptions& o) { o.fail_rate = 0.5; }));
  auto client = service.Client();
  std::vector<int> statuses;
  for (int i = 0; i < 8; ++i) {
    auto reply = client->Post(kServicePath, kPage, "text/plain");
    ASSERT_TRUE(reply);
    statuses.push_back(reply->status);
    EXPECT_EQ(reply->body, kReply);
  }
  // With fail_rate 0.5 the failures are deterministic: every second page query fails, alternating
  // 500 and 503, and the body is still the full reply.
  EXPECT_EQ(statuses, (std::vector<int>{200, 500, 200, 503, 200, 500, 200, 503}));
  // City queries are not counted and never fail.
  auto city = client->Post(kServicePath, CityLookupBody("600101"), "text/plain");
  ASSERT_TRUE(city);
  EXPECT_EQ(city->status, 200);
}

TEST(Faults, DropRateClosesTheConnectionWithoutAnyReply) {
  RunningService service(With([](ServiceOptions& o) { o.drop_rate = 0.5; }));
  std::vector<bool> answered;
  for (int i = 0; i < 4; ++i) {
    // A raw exchange shows whether any bytes came before the close. An HTTP client would report
    // both outcomes only as failure.
    const auto reply = RawExchange(service.port(), PostRequest(kPage), milliseconds(5000));
    EXPECT_TRUE(reply.closed);
    answered.push_back(!reply.bytes.empty());
    if (!reply.bytes.empty()) {
      EXPECT_EQ(BodyOf(reply.bytes), kReply);
    }
  }
  // Drops alternate, starting with an answered query, and every connection ends closed.
  EXPECT_EQ(answered, (std::vector<bool>{true, false, true, false}));
}

TEST(Faults, DroppedRequestsAreLoggedWithTheirFault) {
  const std::string log_path = testing::TempDir() + "number_service_drop_log_test.jsonl";
  // The old log is removed so the line read below can only come from this run.
  std::remove(log_path.c_str());
  ServiceOptions options;
  // A drop_rate of 1 drops every page query.
  options.drop_rate = 1;
  options.log_path = log_path;
  RunningService service(options);
  RawExchange(service.port(), PostRequest(kPage), milliseconds(5000));
  std::ifstream log(log_path);
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_NE(line.find(R"("fault":"drop")"), std::string::npos) << line;
}

TEST(Faults, StallSendsTheHeadAndThenNothing) {
  RunningService service(With([](ServiceOptions& o) { o.delivery = PageDelivery::stall; }));
  // The 1.5-second limit ends the exchange while the connection is still open.
  const auto reply = RawExchange(service.port(), PostRequest(kPage), milliseconds(1500));
  EXPECT_FALSE(reply.closed);
  EXPECT_EQ(reply.bytes.find("HTTP/1.1 200"), 0u);
  EXPECT_NE(HeadOf(reply.bytes).find("Content-Length: " + std::to_string(kReply.size())),
            std::string::npos);
  // Only the head plus its 4-byte blank line arrived.
  EXPECT_EQ(reply.bytes.size(), HeadOf(reply.bytes).size() + 4) << "a body byte came";

  // A client with a 1000 ms timeout gives up on the stalled page.
  auto timed_out = service.Client(1000)->Post(kServicePath, kPage, "text/plain");
  EXPECT_FALSE(timed_out);
  // City queries are not stalled.
  auto city = service.Client(1000)->Post(kServicePath, CityLookupBody("600101"), "text/plain");
  ASSERT_TRUE(city);
  EXPECT_EQ(city->body, CityReply("600101"));
}

TEST(Faults, StopEndsAStallThatIsUnderWay) {
  RunningService service(With([](ServiceOptions& o) { o.delivery = PageDelivery::stall; }));
  auto stalled = std::async(std::launch::async, [&] {
    return RawExchange(service.port(), PostRequest(kPage), milliseconds(60000));
  });
  // Gives the request time to reach the stall before Stop is called.
  std::this_thread::sleep_for(milliseconds(300));
  service.service().Stop();
  const auto reply = stalled.get();
  EXPECT_TRUE(reply.closed);
  // Stop must close the stalled connection without sending a body byte.
  EXPECT_EQ(BodyOf(reply.bytes), "");
}

TEST(Faults, DripSendsTheBodyOneBytePerSecond) {
  RunningService service(With([](ServiceOptions& o) { o.delivery = PageDelivery::drip; }));
  const auto start = steady_clock::now();
  const auto reply = RawExchange(service.port(), PostRequest(kPage), milliseconds(5000),
                                 [](const std::string& received) {
                                   const std::size_t head = received.find("\r\n\r\n");
                                   // Stops reading after 3 body bytes: the blank line ends at
                                   // head+4, so 3 body bytes need at least head+7 bytes.
                                   return head != std::string::npos && received.size() >= head + 7;
                                 });
  // Three bytes: one at once, then one per second.
  EXPECT_GE(steady_clock::now() - start, milliseconds(1500));
  EXPECT_FALSE(reply.closed);
  // The head still gives the full Content-Length, even though only the first bytes of the body
  // came.
  EXPECT_EQ(BodyOf(reply.bytes), kReply.substr(0, 3));
  EXPECT_NE(HeadOf(reply.bytes).find("Content-Length: " + std::to_string(kReply.size())),
            std::string::npos);
}

// Whatever the city answer, its body trickles in as a page's does under the
// drip, under the head of the whole reply.
TEST(Faults, DripCitiesSendsTheCityReplyOneBytePerSecond) {
  // One answer kind for the drip, with the full reply expected for it.
  struct Case {
    const char* what;
    CityAnswer answer;
    std::string whole;
  };
  const Case cases[] = {
      {"the inventory's cities", CityAnswer::inventory, CityReply("600101")},
      {"no cities", CityAnswer::none, CityReplyOf({})},
  };
  for (const auto& [what, answer, whole] : cases) {
    SCOPED_TRACE(what);
    ServiceOptions options;
    options.cities = answer;
    options.drip_cities = true;
    RunningService service(options);
    const auto start = steady_clock::now();
    const auto reply =
        RawExchange(service.port(), PostRequest(CityLookupBody("600101")), milliseconds(5000),
                    [](const std::string& received) {
                      const std::size_t head = received.find("\r\n\r\n");
                      // Stops after 2 body bytes: head+4 for the blank line, plus 2.
                      return head != std::string::npos && received.size() >= head + 6;
                    });
    // Two bytes: one at once, the next a second later.
    EXPECT_GE(steady_clock::now() - start, milliseconds(500));
    EXPECT_FALSE(reply.closed);
    EXPECT_EQ(BodyOf(reply.bytes), whole.substr(0, 2));
    const std::string head = HeadOf(reply.bytes);
    EXPECT_NE(head.find("Content-Length: " + std::to_string(whole.size())), std::string::npos)
        << head;
    const std::size_t type = head.find("Content-Type: ");
    ASSERT_NE(type, std::string::npos) << head;
    // A second Content-Type header would mean the drip path added its own as well as the normal
    // one.
    EXPECT_EQ(head.find("Content-Type: ", type + 1), std::string::npos) << head;
  }
}

TEST(Faults, OversizeStreamsAWholeBodyOverTheCap) {
  RunningService service(With([](ServiceOptions& o) { o.delivery = PageDelivery::oversize; }));
  const auto reply = RawExchange(service.port(), PostRequest(kPage), milliseconds(5000));
  EXPECT_TRUE(reply.closed);
  // The declared length is kOversizeBytes itself, not the size of the real reply.
  EXPECT_NE(HeadOf(reply.bytes).find("Content-Length: " + std::to_string(kOversizeBytes)),
            std::string::npos);
  const std::string body = BodyOf(reply.bytes);
  ASSERT_EQ(body.size(), kOversizeBytes);
  const OversizeFrame frame = OversizeParts(kReply);
  EXPECT_EQ(body.compare(0, frame.head.size(), frame.head), 0);
  EXPECT_EQ(body.compare(body.size() - frame.tail.size(), frame.tail.size(), frame.tail), 0);
  // Between head and tail there are only 'x' bytes.
  EXPECT_EQ(body.find_first_not_of('x', frame.head.size()), body.size() - frame.tail.size());
}

TEST(Faults, CutChunkedEndsMidwayWithoutTheLastChunk) {
  RunningService service(With([](ServiceOptions& o) { o.delivery = PageDelivery::cut_chunked; }));
  const auto reply = RawExchange(service.port(), PostRequest(kPage), milliseconds(5000));
  EXPECT_TRUE(reply.closed);
  EXPECT_NE(HeadOf(reply.bytes).find("Transfer-Encoding: chunked"), std::string::npos);
  const std::string body = BodyOf(reply.bytes);
  // Only the first half of the reply is sent, as one chunk. For a 300-byte reply, half is 150 and
  // the chunk header is "96". The zero-length last chunk is never sent.
  const std::size_t half = kReply.size() / 2;
  std::ostringstream first_chunk;
  first_chunk << std::hex << half << "\r\n" << kReply.substr(0, half) << "\r\n";
  EXPECT_EQ(body, first_chunk.str());
  // A normal HTTP client must see the cut reply as a failure.
  EXPECT_FALSE(service.Client()->Post(kServicePath, kPage, "text/plain"));
}

// One body fault: the option to set, the query to send, and the exact body expected with status
// 200.
struct BodyFaultCase {
  const char* what;
  void (*set)(ServiceOptions&);
  std::string request_body;
  std::string expected_reply;
};

TEST(Faults, BodyFaultsShapeTheReplyOfTheirQueryKind) {
  const std::vector<BodyFaultCase> cases = {
      {.what = "digit run",
       .set = [](ServiceOptions& o) { o.digit_run = 1000; },
       .request_body = kPage,
       .expected_reply = WithDigitRun(kReply, 1000)},
      {.what = "1 MiB digit run",
       .set = [](ServiceOptions& o) { o.digit_run = 1 << 20; },
       .request_body = kPage,
       .expected_reply = WithDigitRun(kReply, 1 << 20)},
      {.what = "NUL bytes",
       .set = [](ServiceOptions& o) { o.nul_bytes = true; },
       .request_body = kPage,
       .expected_reply = WithNulBytes(kReply)},
      {.what = "bad city names",
       .set = [](ServiceOptions& o) { o.cities = CityAnswer::bad_names; },
       .request_body = CityLookupBody("600101"),
       .expected_reply = CityReplyWithBadNames("600101")},
      {.what = "no cities",
       .set = [](ServiceOptions& o) { o.cities = CityAnswer::none; },
       .request_body = CityLookupBody("600101"),
       .expected_reply = CityReplyOf({})},
  };
  for (const BodyFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunningService service(With(c.set));
    auto reply = service.Client()->Post(kServicePath, c.request_body, "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, c.expected_reply);
  }
  // Checks that the expected replies really differ from a normal one, so the cases above cannot
  // pass against an unchanged reply.
  EXPECT_NE(WithNulBytes(kReply).find('\0'), std::string::npos);
  EXPECT_EQ(CityReplyOf({}).find("areaName"), std::string::npos);
}

// Page faults leave city queries alone and city faults leave page queries alone.
TEST(Faults, EachFaultKeepsToItsQueryKind) {
  const std::vector<std::pair<const char*, void (*)(ServiceOptions&)>> page_faults = {
      {"fail", [](ServiceOptions& o) { o.fail_rate = 1; }},
      {"drop", [](ServiceOptions& o) { o.drop_rate = 1; }},
      {"stall", [](ServiceOptions& o) { o.delivery = PageDelivery::stall; }},
      {"drip", [](ServiceOptions& o) { o.delivery = PageDelivery::drip; }},
      {"oversize", [](ServiceOptions& o) { o.delivery = PageDelivery::oversize; }},
      {"cut chunked", [](ServiceOptions& o) { o.delivery = PageDelivery::cut_chunked; }},
      {"digit run", [](ServiceOptions& o) { o.digit_run = 50; }},
      {"NUL bytes", [](ServiceOptions& o) { o.nul_bytes = true; }},
  };
  // Each page fault must still give the full city reply. The 2000 ms timeout makes a stall or drip
  // that wrongly reached city queries fail here.
  for (const auto& [what, set] : page_faults) {
    SCOPED_TRACE(what);
    RunningService service(With(set));
    auto reply = service.Client(2000)->Post(kServicePath, CityLookupBody("609001"), "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, CityReply("609001"));
  }
  // The unary + turns each lambda into a function pointer, so the braced list holds a single type.
  for (auto set : {+[](ServiceOptions& o) { o.cities = CityAnswer::bad_names; },
                   +[](ServiceOptions& o) { o.cities = CityAnswer::none; },
                   +[](ServiceOptions& o) { o.drip_cities = true; }}) {
    RunningService service(With(set));
    auto reply = service.Client()->Post(kServicePath, kPage, "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, kReply);
  }
}

}  // namespace
}  // namespace vostrel::sim
