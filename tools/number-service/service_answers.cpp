#include "service_answers.h"

#include <cmath>

#include "fault_replies.h"
#include "inventory.h"
#include "page_delivery.h"

namespace vostrel::sim {
namespace {

constexpr char kCityFunction[] = "getProvinceAndCityCode";
constexpr char kPageFunction[] = "queryKingCardNumber";

}  // namespace

void ErrorReply(httplib::Response& response, int status, std::string_view message) {
  response.status = status;
  response.set_content(R"({"resultCode":"9999","resultMsg":")" + std::string(message) + "\"}",
                       kJsonType);
}

void ServiceAnswers::Answer(const httplib::Request& request, httplib::Response& response,
                            Connection& connection) {
  if (options_.latency_ms > 0) connection.Idle(std::chrono::milliseconds(options_.latency_ms));
  const std::optional<RequestFields> fields = ParseRequestFields(request.body);
  if (!fields) return ErrorReply(response, 400, "malformed JSON body");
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
  const std::optional<int> page = PageNumber(fields.page_index.value_or(""));
  if (!page) return ErrorReply(response, 400, "bad pageindex");
  std::string body =
      PageReply(fields.province_code.value_or(""), fields.area_code.value_or(""), *page);
  if (options_.digit_run) body = WithDigitRun(body, *options_.digit_run);
  if (options_.nul_bytes) body = WithNulBytes(body);

  const std::uint64_t n = ++page_queries_;
  if (Hits(options_.drop_rate, n)) {
    connection.NoteFault("drop");
    connection.Silence();
  } else if (Hits(options_.fail_rate, n)) {
    connection.NoteFault("fail");
    response.status = (++failures_ % 2 == 1) ? 500 : 503;
    response.set_content(body, kJsonType);
  } else {
    DeliverPage(std::move(body), options_, response, connection);
  }
}

bool ServiceAnswers::Hits(double rate, std::uint64_t n) {
  return std::floor(static_cast<double>(n) * rate) > std::floor(static_cast<double>(n - 1) * rate);
}

}  // namespace vostrel::sim
