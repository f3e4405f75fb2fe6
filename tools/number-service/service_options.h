// What the simulated number service is told on its command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vostrel::sim {

inline constexpr char kServiceHost[] = "127.0.0.1";
inline constexpr int kDefaultPort = 9092;

struct ServiceOptions {
  std::string host = kServiceHost;  // an address of 127.0.0.0/8
  int port = kDefaultPort;          // 0: any free port
  std::string log_path;             // empty: no request log
  int latency_ms = 0;               // delay before every reply
  // Page-query faults; rates are fractions of the page queries, counted in order.
  double fail_rate = 0;  // error status with a body that still holds the numbers
  double drop_rate = 0;  // connection closed without a reply
  bool stall = false;    // status and headers, then silence
  bool drip = false;     // the body one byte per second
  bool oversize = false;
  bool cut_chunked = false;
  std::optional<std::size_t> digit_run;  // one extra run of this many digits
  bool nul_bytes = false;
  // City-query faults.
  bool bad_city_names = false;
  bool no_cities = false;
};

// The options of argv[1..], each "--name value" or "--name=value". On a bad
// command line gives nullopt and the reason in `error`.
std::optional<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& args,
                                                  std::string& error);

// One line per option, for --help and command-line errors.
const char* ServiceUsage();

}  // namespace vostrel::sim
