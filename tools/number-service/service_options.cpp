#include "service_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <map>

namespace vostrel::sim {
namespace {

constexpr std::size_t kMaxDigitRun = std::size_t{256} << 20;

template <typename Number>
bool ParseNumber(const std::string& text, Number& value, Number low, Number high) {
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, value);
  return err == std::errc() && stop == end && value >= low && value <= high;
}

// Nothing that the simulator serves may be reached from off this machine.
bool IsLoopbackAddress(const std::string& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

using ValueSetter = std::function<bool(ServiceOptions&, const std::string&)>;

const std::map<std::string, ValueSetter>& ValueOptions() {
  static const std::map<std::string, ValueSetter> options = {
      {"--host",
       [](ServiceOptions& o, const std::string& v) {
         o.host = v;
         return IsLoopbackAddress(v);
       }},
      {"--port",
       [](ServiceOptions& o, const std::string& v) { return ParseNumber(v, o.port, 0, 65535); }},
      {"--log",
       [](ServiceOptions& o, const std::string& v) {
         o.log_path = v;
         return !v.empty();
       }},
      {"--latency-ms",
       [](ServiceOptions& o, const std::string& v) {
         return ParseNumber(v, o.latency_ms, 0, 3600 * 1000);
       }},
      {"--fail-rate", [](ServiceOptions& o,
                         const std::string& v) { return ParseNumber(v, o.fail_rate, 0.0, 1.0); }},
      {"--drop-rate", [](ServiceOptions& o,
                         const std::string& v) { return ParseNumber(v, o.drop_rate, 0.0, 1.0); }},
      {"--digit-run",
       [](ServiceOptions& o, const std::string& v) {
         std::size_t n = 0;
         if (!ParseNumber(v, n, std::size_t{1}, kMaxDigitRun)) return false;
         o.digit_run = n;
         return true;
       }},
  };
  return options;
}

const std::map<std::string, bool ServiceOptions::*>& FlagOptions() {
  static const std::map<std::string, bool ServiceOptions::*> flags = {
      {"--stall", &ServiceOptions::stall},
      {"--drip", &ServiceOptions::drip},
      {"--oversize", &ServiceOptions::oversize},
      {"--cut-chunked", &ServiceOptions::cut_chunked},
      {"--nul-bytes", &ServiceOptions::nul_bytes},
      {"--bad-city-names", &ServiceOptions::bad_city_names},
      {"--no-cities", &ServiceOptions::no_cities},
  };
  return flags;
}

}  // namespace

std::optional<ServiceOptions> ParseServiceOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  ServiceOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (auto flag = FlagOptions().find(name); flag != FlagOptions().end() && !value) {
      options.*(flag->second) = true;
      continue;
    }
    auto setter = ValueOptions().find(name);
    if (setter == ValueOptions().end()) {
      error = "unknown option " + args[i];
      return std::nullopt;
    }
    if (!value && i + 1 < args.size()) value = args[++i];
    if (!value || !setter->second(options, *value)) {
      error = "bad value for " + name;
      return std::nullopt;
    }
  }
  return options;
}

const char* ServiceUsage() {
  return "usage: vostrel-number-service [options]\n"
         "  --host A            listen on the loopback address A (default 127.0.0.1)\n"
         "  --port P            listen on port P of it (default 9092, 0 picks a free port)\n"
         "  --log FILE          append one JSON line per request\n"
         "  --latency-ms N      delay every reply by N ms\n"
         "  --fail-rate R       answer this fraction of page queries with 500/503\n"
         "  --drop-rate R       close this fraction of page queries without a reply\n"
         "  --stall             page queries: send status and headers, then nothing\n"
         "  --drip              page queries: send the body one byte per second\n"
         "  --oversize          page queries: a body over 64 MiB\n"
         "  --cut-chunked       page queries: chunked body cut off midway\n"
         "  --digit-run N       page queries: add one run of N digits\n"
         "  --nul-bytes         page queries: NUL bytes between the numbers\n"
         "  --bad-city-names    city queries: invalid UTF-8 and non-GBK names\n"
         "  --no-cities         city queries: an empty city list\n";
}

}  // namespace vostrel::sim
