// The simulator's parts that need no socket: request fields, options, log lines.
#include <gtest/gtest.h>

#include <chrono>

#include "number-service/ready_line.h"
#include "number-service/request_fields.h"
#include "number-service/request_log.h"
#include "number-service/service_answers.h"
#include "number-service/service_options.h"
#include "request_bodies.h"

namespace vostrel::sim {
namespace {

// Shared request bodies. The page body uses area "-1" and page 7, which the parser must return as
// text.
const std::string kCityBody = test::CityLookupBody("600101");
const std::string kPageBody = test::PageQueryBody("600101", "-1", 7);

// A body, and the fields ParseRequestFields must return for it, or nullopt when it must reject the
// body.
struct FieldsCase {
  std::string body;
  std::optional<RequestFields> expected;
};

// Builds the expected fields; an empty optional means the body lacks that field.
RequestFields Fields(std::optional<std::string> function, std::optional<std::string> province,
                     std::optional<std::string> area, std::optional<std::string> page) {
  return {std::move(function), std::move(province), std::move(area), std::move(page)};
}

TEST(RequestFields, ReadsTheFewFieldsOfWellFormedBodiesAndRejectsTheRest) {
  // Well-formed nesting 100 levels deep, which the parser must still reject.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const std::vector<FieldsCase> cases = {
      {kCityBody, Fields("getProvinceAndCityCode", "600101", {}, {})},
      {kPageBody, Fields("queryKingCardNumber", "600101", "-1", "7")},
      // Order, blanks and escapes do not matter; the first occurrence wins.
      {" {\n\"areacode\" : \"7\\u0035\\u0035\", \"pageindex\":\"12\",\"x\":{\"functionCode\":"
       "\"f\\\"g\"},\"functionCode\":\"h\"}\t",
       Fields("f\"g", {}, "755", "12")},
      {R"({"provincecode":600101,"pageindex":-2.5e3,"a":[true,false,null,{}]})",
       Fields({}, "600101", {}, "-2.5e3")},
      {R"({"functionCode":"\ud83d\ude00"})", Fields("\xF0\x9F\x98\x80", {}, {}, {})},
      {"[]", Fields({}, {}, {}, {})},
      {"", std::nullopt},
      {"nojson", std::nullopt},
      {R"({"functionCode":"a"} x)", std::nullopt},
      {R"({"functionCode":"a",})", std::nullopt},
      {R"({"functionCode":"a)", std::nullopt},
      {"{\"functionCode\":\"a\nb\"}", std::nullopt},
      {R"({"pageindex":07})", std::nullopt},
      {R"({"pageindex":1.})", std::nullopt},
      {R"({"functionCode":"\x"})", std::nullopt},
      {R"({"functionCode":"\u12"})", std::nullopt},
      {R"({"functionCode":tru})", std::nullopt},
      {deep, std::nullopt},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.body);
    const std::optional<RequestFields> got = ParseRequestFields(c.body);
    // Checks presence first, so a case with the wrong outcome stops before its fields are
    // dereferenced.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->function_code, c.expected->function_code);
    EXPECT_EQ(got->province_code, c.expected->province_code);
    EXPECT_EQ(got->area_code, c.expected->area_code);
    EXPECT_EQ(got->page_index, c.expected->page_index);
  }
}

TEST(RequestFields, PageNumberTakesPlain32BitIntegersOnly) {
  // Only an optional minus sign followed by digits that fit an int passes. 2147483647 is the
  // largest accepted and 2147483648 is refused. A plus sign, whitespace, a fraction, an exponent,
  // trailing letters and the empty string are all refused.
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"7", 7},           {"1000", 1000}, {"-1", -1},          {"2147483647", 2147483647},
      {"2147483648", {}}, {"1.5", {}},    {"1e3", {}},         {"", {}},
      {" 7", {}},         {"7a", {}},     {"99999999999", {}}, {"+7", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(PageNumber(text), expected) << text;
}

TEST(ServiceOptions, ParsesEveryOptionInBothForms) {
  std::string error;
  // Mixes the "--name value" and "--name=value" forms with flags that take no value. The digit-run
  // value 1048576 is checked as 1 << 20.
  const auto options = ParseServiceOptions({"--port",
                                            "0",
                                            "--log=/tmp/x.log",
                                            "--latency-ms",
                                            "250",
                                            "--fail-rate",
                                            "0.25",
                                            "--drop-rate=1",
                                            "--rtt-ms=20",
                                            "--keepalive-max",
                                            "3",
                                            "--idle-close-ms",
                                            "5",
                                            "--drip",
                                            "--digit-run",
                                            "1048576",
                                            "--nul-bytes",
                                            "--no-cities",
                                            "--drip-cities",
                                            "--split-writes",
                                            "--busy-rate",
                                            "0.5",
                                            "--retry-after=7",
                                            "--retry-date"},
                                           error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->port, 0);
  EXPECT_EQ(options->log_path, "/tmp/x.log");
  EXPECT_EQ(options->latency_ms, 250);
  EXPECT_DOUBLE_EQ(options->fail_rate, 0.25);
  EXPECT_DOUBLE_EQ(options->drop_rate, 1.0);
  EXPECT_EQ(options->rtt_ms, 20);
  EXPECT_EQ(options->keepalive_max, 3);
  EXPECT_EQ(options->idle_close_ms, 5);
  EXPECT_EQ(options->delivery, PageDelivery::drip);
  EXPECT_TRUE(options->nul_bytes);
  EXPECT_EQ(options->cities, CityAnswer::none);
  EXPECT_TRUE(options->drip_cities);
  EXPECT_EQ(options->digit_run, std::size_t{1} << 20);
  EXPECT_TRUE(options->split_writes);
  EXPECT_DOUBLE_EQ(options->busy_rate, 0.5);
  EXPECT_EQ(options->retry_after_s, 7);
  EXPECT_TRUE(options->retry_after_date);

  // With no arguments: port 9092, whole delivery, inventory cities, no reply limit or round trip,
  // no digit run, zero fail rate, and no drip cities.
  const auto defaults = ParseServiceOptions({}, error);
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(defaults->port, 9092);
  EXPECT_EQ(defaults->delivery, PageDelivery::whole);
  EXPECT_EQ(defaults->cities, CityAnswer::inventory);
  EXPECT_FALSE(defaults->keepalive_max.has_value() || defaults->rtt_ms > 0 ||
               defaults->digit_run.has_value() || defaults->fail_rate > 0 || defaults->drip_cities);
}

// Seconds as they are; a date rounded up to the whole second, in IMF-fixdate.
TEST(RetryAfterValue, IsSecondsOrTheDateThatManySecondsAhead) {
  using std::chrono::milliseconds;
  // A whole-second time point. The cases show the rounding: 1 ms past it plus 5 s gives :06, and
  // 999 ms past it plus 120 s gives 121 seconds later. Seconds form ignores `now`.
  const std::chrono::system_clock::time_point noon{std::chrono::seconds(1767269400)};
  const struct {
    int seconds;
    bool as_date;
    std::chrono::system_clock::time_point now;
    const char* expected;
  } cases[] = {
      {3, false, noon, "3"},
      {0, true, noon, "Thu, 01 Jan 2026 12:10:00 GMT"},
      {5, true, noon, "Thu, 01 Jan 2026 12:10:05 GMT"},
      {5, true, noon + milliseconds(1), "Thu, 01 Jan 2026 12:10:06 GMT"},
      {120, true, noon + milliseconds(999), "Thu, 01 Jan 2026 12:12:01 GMT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RetryAfter(c.seconds, c.as_date, c.now), c.expected) << c.seconds;
  }
}

TEST(ServiceOptions, RejectsUnknownOptionsAndBadValues) {
  // Each must fail with a nonempty error: an unknown name, a missing value, port 65536 or -1,
  // trailing junk, rates above 1 or NaN, negative counts, zero where at least one is needed, a
  // value given to a plain flag, an empty log path, and a name without dashes.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--port"},
      {"--port", "65536"},
      {"--port", "-1"},
      {"--port", "80x"},
      {"--fail-rate", "2"},
      {"--drop-rate", "nan"},
      {"--busy-rate", "1.5"},
      {"--retry-after", "-1"},
      {"--retry-date=1"},
      {"--digit-run", "0"},
      {"--latency-ms", "-5"},
      {"--stall=1"},
      {"--drip-cities=1"},
      {"--rtt-ms", "-1"},
      {"--keepalive-max", "0"},
      {"--idle-close-ms", "0"},
      {"--log="},
      {"port", "1"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseServiceOptions(args, error).has_value()) << args.front();
    EXPECT_FALSE(error.empty());
  }
}

// Two ways of one choice cannot both hold: the command line is refused, in
// either order, instead of one of them winning unseen. A way named twice is
// still one way.
TEST(ServiceOptions, RefusesTwoWaysOfOneChoice) {
  // Delivery choices (stall, drip, oversize, cut-chunked) and city choices (bad names, none)
  // conflict within their own group. An unrelated option placed between the two does not hide the
  // conflict, and the error must contain "one choice".
  const std::vector<std::vector<std::string>> conflicting = {
      {"--stall", "--drip"},
      {"--drip", "--stall"},
      {"--oversize", "--port", "0", "--cut-chunked"},
      {"--cut-chunked", "--stall"},
      {"--bad-city-names", "--no-cities"},
      {"--no-cities", "--bad-city-names"},
  };
  for (const auto& args : conflicting) {
    std::string error;
    EXPECT_FALSE(ParseServiceOptions(args, error).has_value()) << args.front();
    EXPECT_NE(error.find("one choice"), std::string::npos) << error;
  }
  std::string error;
  // Repeating the same flag is accepted and keeps that choice, rather than being refused as a
  // conflict.
  const auto repeated =
      ParseServiceOptions({"--stall", "--stall", "--no-cities", "--no-cities"}, error);
  ASSERT_TRUE(repeated.has_value()) << error;
  EXPECT_EQ(repeated->delivery, PageDelivery::stall);
  EXPECT_EQ(repeated->cities, CityAnswer::none);
  // Faults of different choices go together.
  const auto mixed = ParseServiceOptions({"--oversize", "--bad-city-names", "--nul-bytes"}, error);
  ASSERT_TRUE(mixed.has_value()) << error;
  EXPECT_EQ(mixed->delivery, PageDelivery::oversize);
  EXPECT_EQ(mixed->cities, CityAnswer::bad_names);
}

TEST(ReadyLine, IsReadBackOnlyWhenWhole) {
  // The text the Python helpers read as well.
  EXPECT_EQ(ReadyLine("127.0.0.1", 9092), "listening on 127.0.0.1:9092");
  const std::optional<ReadyAddress> read = ParseReadyLine(ReadyLine("127.0.0.2", 65535));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->host, "127.0.0.2");
  EXPECT_EQ(read->port, 65535);
  // Refused: an empty line, a missing host or port, port 0 or above 65535, a non-numeric or
  // negative port, a trailing newline, a capital L, and an error message.
  for (const std::string line :
       {"", "listening on 127.0.0.1:", "listening on :9092", "listening on 127.0.0.1",
        "listening on 127.0.0.1:0", "listening on 127.0.0.1:65536", "listening on 127.0.0.1:92x",
        "listening on 127.0.0.1:-1", "listening on 127.0.0.1:9092\n", "Listening on 127.0.0.1:9092",
        "vostrel-number-service: cannot bind 127.0.0.1:9092"}) {
    EXPECT_FALSE(ParseReadyLine(line).has_value()) << line;
  }
}

TEST(RequestLog, SplitsTheRequestKeepingHeaderOrderAndBodyBytes) {
  // Built with an explicit length of 16, so the embedded NUL and "tail" stay in the body; the
  // C-string constructor would stop at the NUL.
  const std::string body = std::string("{\"a\":\"x\"}\r\n\0tail", 16);
  const RawRequest request = SplitRawRequest(
      "POST /wapclient/douyuCard.do?x=1 HTTP/1.1\r\nZeta: 1\r\nHost: h\r\n"
      "accept:  */*  \r\nEmpty:\r\nNo-Colon\r\n\r\n" +
      body);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/wapclient/douyuCard.do?x=1");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Zeta", "1"}, {"Host", "h"}, {"accept", "*/*"}, {"Empty", ""}, {"No-Colon", ""}};
  EXPECT_EQ(request.headers, headers);
  EXPECT_EQ(request.body, body);

  // A request cut off before its blank line still splits: the target and the one header are read,
  // and the body is empty.
  const RawRequest cut = SplitRawRequest("GET / HTTP/1.1\r\nHost: h");
  EXPECT_EQ(cut.target, "/");
  EXPECT_EQ(cut.headers.size(), 1u);
  EXPECT_TRUE(cut.body.empty());
}

TEST(RequestLog, LineEscapesOnlyWhatJsonNeeds) {
  EXPECT_EQ(JsonEscape(std::string("a\"b\\c\n\x01\x7F\0\xE5\xB9\xBF", 12)),
            std::string("a\\\"b\\\\c\\u000a\\u0001\\u007f\\u0000\xE5\xB9\xBF"));
  RawRequest request{"POST", "/p", {{"B", "2"}, {"A", "1"}}, "{\"k\":1}"};
  // The zero time point prints as the epoch with milliseconds and a Z; the fault name is the last
  // field.
  const std::string line = LogLine(request, "drop", 12, std::chrono::system_clock::time_point{});
  EXPECT_EQ(line,
            R"({"time":"1970-01-01T00:00:00.000Z","connection":12,"method":"POST","path":"/p",)"
            R"("headers":[["B","2"],["A","1"]],"body":"{\"k\":1}","fault":"drop"})");
}

}  // namespace
}  // namespace vostrel::sim
