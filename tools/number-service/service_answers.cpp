/*
 * Routes each request body by its functionCode: a city query gets a city list chosen by
 * ServiceOptions::cities, and a page query gets an inventory page. Before routing, the connection
 * idles for the configured latency. A page body may be altered and then goes through at most one
 * of drop, busy, fail or the configured delivery. The three atomic counters let concurrent callers
 * each draw a distinct number: page_queries_ numbers page queries for Hits, while failures_ and
 * busy_ alternate the status codes.
 */
#include "service_answers.h"

#include <cmath>
#include <ctime>

#include "fault_replies.h"
#include "inventory.h"
#include "page_delivery.h"

namespace vostrel::sim {
namespace {

constexpr char kCityFunction[] = "getProvinceAndCityCode";
constexpr char kPageFunction[] = "queryKingCardNumber";

}  // namespace

// Every error carries resultCode 9999; the message goes into the JSON without escaping.
void ErrorReply(httplib::Response& response, int status, std::string_view message) {
  response.status = status;
  response.set_content(R"({"resultCode":"9999","resultMsg":")" + std::string(message) + "\"}",
                       kJsonType);
}

void ServiceAnswers::Answer(const httplib::Request& request, httplib::Response& response,
                            Connection& connection) {
  // The result of Idle is ignored, so a wait cut short still goes on to answer.
  if (options_.latency_ms > 0) connection.Idle(std::chrono::milliseconds(options_.latency_ms));
  const std::optional<RequestFields> fields = ParseRequestFields(request.body);
  if (!fields) return ErrorReply(response, 400, "malformed JSON body");
  // An absent functionCode compares unequal to both codes and ends as "unknown functionCode".
  if (fields->function_code == kCityFunction) {
    AnswerCities(*fields, response);
    if (options_.drip_cities) DripBody(response, connection);
    return;
  }
  if (fields->function_code == kPageFunction) return AnswerPage(*fields, response, connection);
  ErrorReply(response, 400, "unknown functionCode");
}

void ServiceAnswers::AnswerCities(const RequestFields& fields, httplib::Response& response) {
  const std::string province = fields.province_code.value_or("");
  switch (options_.cities) {
    case CityAnswer::none:
      return response.set_content(CityReplyOf({}), kJsonType);
    case CityAnswer::bad_names:
      return response.set_content(CityReplyWithBadNames(province), kJsonType);
    case CityAnswer::formulas:
      return response.set_content(CityReplyWithFormulaNames(province), kJsonType);
    case CityAnswer::inventory:
      return response.set_content(CityReply(province), kJsonType);
  }
}

void ServiceAnswers::AnswerPage(const RequestFields& fields, httplib::Response& response,
                                Connection& connection) {
  // A missing pageindex becomes "", which PageNumber refuses, giving a 400.
  const std::optional<int> page = PageNumber(fields.page_index.value_or(""));
  if (!page) return ErrorReply(response, 400, "bad pageindex");
  std::string body =
      PageReply(fields.province_code.value_or(""), fields.area_code.value_or(""), *page);
  // The body is altered before any fault is chosen, so the fail replies carry the altered page
  // too.
  if (options_.digit_run) body = WithDigitRun(body, *options_.digit_run);
  if (options_.nul_bytes) body = WithNulBytes(body);

  // Queries are numbered from 1. Drop is checked first, then busy, then fail, so a query is hit by
  // at most one of them.
  const std::uint64_t n = ++page_queries_;
  if (Hits(options_.drop_rate, n)) {
    connection.NoteFault("drop");
    connection.Silence();
  } else if (Hits(options_.busy_rate, n)) {
    connection.NoteFault("busy");
    // Busy statuses alternate 429, 503, 429 and so on across all connections.
    response.status = (++busy_ % 2 == 1) ? 429 : 503;
    response.set_header("Retry-After", RetryAfter(options_.retry_after_s, options_.retry_after_date,
                                                  std::chrono::system_clock::now()));
    ErrorReply(response, response.status, "busy");
  } else if (Hits(options_.fail_rate, n)) {
    connection.NoteFault("fail");
    // Fail statuses alternate 500, 503, 500 and so on, and the reply still carries the page body.
    response.status = (++failures_ % 2 == 1) ? 500 : 503;
    response.set_content(body, kJsonType);
  } else {
    DeliverPage(std::move(body), options_, response, connection);
  }
}

std::string RetryAfter(int seconds, bool as_date, std::chrono::system_clock::time_point now) {
  if (!as_date) return std::to_string(seconds);
  // Rounded up: a client that waits until the date waits `seconds` at least.
  const auto due = std::chrono::ceil<std::chrono::seconds>(now) + std::chrono::seconds(seconds);
  const std::time_t when =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(due));
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// With rate 0.25, only every fourth query is hit: at n = 4, floor(1) > floor(0.75). Rate 1 hits
// every query and rate 0 none.
bool ServiceAnswers::Hits(double rate, std::uint64_t n) {
  return std::floor(static_cast<double>(n) * rate) > std::floor(static_cast<double>(n - 1) * rate);
}

}  // namespace vostrel::sim
