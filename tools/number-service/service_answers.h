// What the simulated service answers to a POST on its path, faults included.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "connection.h"
#include "request_fields.h"
#include "service_options.h"

namespace vostrel::sim {

// The reply type of a service that runs on a Java stack; its parameter also
// keeps the HTTP layer from compressing replies, so faults reach the client as built.
inline constexpr char kJsonType[] = "application/json;charset=UTF-8";

// A small JSON error body with the given status.
void ErrorReply(httplib::Response& response, int status, std::string_view message);

// The value of a Retry-After header asking for `seconds`: the number, or the
// HTTP date (IMF-fixdate) that many seconds after `now`, rounded up.
std::string RetryAfter(int seconds, bool as_date, std::chrono::system_clock::time_point now);

class ServiceAnswers {
 public:
  explicit ServiceAnswers(const ServiceOptions& options) : options_(options) {}

  void Answer(const httplib::Request& request, httplib::Response& response, Connection& connection);

 private:
  void AnswerCities(const RequestFields& fields, httplib::Response& response);
  void AnswerPage(const RequestFields& fields, httplib::Response& response, Connection& connection);
  // Spreads a rate evenly over the page queries: query n is hit when n * rate
  // passes a whole number.
  static bool Hits(double rate, std::uint64_t n);

  const ServiceOptions& options_;
  std::atomic<std::uint64_t> page_queries_{0};
  std::atomic<std::uint64_t> failures_{0};
  std::atomic<std::uint64_t> busy_{0};
};

}  // namespace vostrel::sim
