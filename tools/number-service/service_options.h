// What the simulated number service is told on its command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vostrel::sim {

inline constexpr char kServiceHost[] = "127.0.0.1";
inline constexpr int kDefaultPort = 9092;

// How a page reply that is neither dropped nor failed travels: one way per
// run, so a command line that names two is refused.
enum class PageDelivery {
  whole,        // at once
  stall,        // status and headers, then silence
  drip,         // the body one byte per second
  oversize,     // a body over 64 MiB
  cut_chunked,  // a chunked body cut off midway
};

// What a city query is answered with; also one choice per run.
enum class CityAnswer {
  inventory,  // the province's cities
  bad_names,  // invalid UTF-8 and non-GBK names
  formulas,   // names that a spreadsheet program runs as formulas
  none,       // an empty city list
};

struct ServiceOptions {
  std::string host = kServiceHost;  // an address of 127.0.0.0/8
  int port = kDefaultPort;          // 0: any free port
  std::string log_path;             // empty: no request log
  int latency_ms = 0;               // delay before every reply
  // The link's round trip: every reply waits one, the first reply on a new
  // connection one more (the handshake a real link would cost).
  int rtt_ms = 0;
  // Replies on one connection before the service closes it (the last one says
  // "Connection: close"); nullopt: no limit.
  std::optional<int> keepalive_max;
  // A kept connection idle this long is closed.
  int idle_close_ms = 5000;
  // Page-query faults; rates are fractions of the page queries, counted in order.
  double fail_rate = 0;  // error status with a body that still holds the numbers
  double drop_rate = 0;  // connection closed without a reply
  // 429 and 503 in turn, each with Retry-After: this many seconds, or the
  // HTTP date that many seconds ahead (rounded up to a whole second).
  double busy_rate = 0;
  int retry_after_s = 1;
  bool retry_after_date = false;
  PageDelivery delivery = PageDelivery::whole;
  std::optional<std::size_t> digit_run;  // one extra run of this many digits
  bool nul_bytes = false;
  CityAnswer cities = CityAnswer::inventory;
  bool drip_cities = false;  // the city answer's body one byte per second
  // Nagle's algorithm left on, as simple servers leave it: a reply's body,
  // written after its head, waits for the client's acknowledgement of the head.
  bool split_writes = false;
};

// The options of argv[1..], each "--name value" or "--name=value". On a bad
// command line gives nullopt and the reason in `error`.
std::optional<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& args,
                                                  std::string& error);

// One line per option, for --help and command-line errors.
const char* ServiceUsage();

}  // namespace vostrel::sim
