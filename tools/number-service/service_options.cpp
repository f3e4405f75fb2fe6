/*
 * Parses the service's command line into a ServiceOptions, reporting the first bad argument in
 * `error`. Two static tables drive it: value options, whose setters parse and range-check their
 * text, and flags, which take no value. A value follows either after '=' or as the next argument.
 * Flags of the delivery and city choices are built by Picks, so two different ways of one choice
 * fail in either order, while repeating the same way is accepted. ServiceUsage returns the help
 * text.
 */
#include "service_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <map>

namespace vostrel::sim {
namespace {

// 256 << 20 is 268435456, that is 256 MiB.
constexpr std::size_t kMaxDigitRun = std::size_t{256} << 20;

// The whole text must parse and fall in [low, high]. "-1" for an int parses and then fails the
// range check, and text out of the type's range fails through the error check.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value, Number low, Number high) {
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, value);
  return err == std::errc() && stop == end && value >= low && value <= high;
}

// Nothing that the simulator serves may be reached from off this machine.
bool IsLoopbackAddress(const std::string& text) {
  in_addr address{};
  // inet_pton for AF_INET accepts only dotted quads, so host names and "::1" fail. Any 127.x.y.z
  // passes, such as 127.0.0.2.
  return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

using ValueSetter = std::function<bool(ServiceOptions&, const std::string&)>;

const std::map<std::string, ValueSetter>& ValueOptions() {
  static const std::map<std::string, ValueSetter> options = {
      {"--host",
       [](ServiceOptions& o, const std::string& v) {
         // The host is stored even when the check fails, but the parse as a whole then fails.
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
      {"--rtt-ms", [](ServiceOptions& o,
                      const std::string& v) { return ParseNumber(v, o.rtt_ms, 0, 60 * 1000); }},
      {"--keepalive-max",
       [](ServiceOptions& o, const std::string& v) {
         int n = 0;
         // The value is parsed into a local int and assigned only once it is in range.
         if (!ParseNumber(v, n, 1, 1 << 30)) return false;
         o.keepalive_max = n;
         return true;
       }},
      {"--idle-close-ms",
       [](ServiceOptions& o, const std::string& v) {
         return ParseNumber(v, o.idle_close_ms, 1, 3600 * 1000);
       }},
      {"--fail-rate", [](ServiceOptions& o,
                         const std::string& v) { return ParseNumber(v, o.fail_rate, 0.0, 1.0); }},
      {"--drop-rate", [](ServiceOptions& o,
                         const std::string& v) { return ParseNumber(v, o.drop_rate, 0.0, 1.0); }},
      {"--busy-rate", [](ServiceOptions& o,
                         const std::string& v) { return ParseNumber(v, o.busy_rate, 0.0, 1.0); }},
      {"--retry-after",
       [](ServiceOptions& o, const std::string& v) {
         return ParseNumber(v, o.retry_after_s, 0, 24 * 3600);
       }},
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

// A flag that picks one of a choice's ways; naming two different ways of one
// choice is a usage error, whatever their order.
struct Flag {
  // Flags not built by Picks always return true and leave `choice` empty.
  std::function<bool(ServiceOptions&)> set;  // false: it conflicts with an earlier flag
  const char* choice = "";                   // the flags of its choice, for the error
};

constexpr char kDeliveryFlags[] = "--stall, --drip, --oversize and --cut-chunked";
constexpr char kCityFlags[] = "--bad-city-names, --formula-city-names and --no-cities";

template <typename Choice>
Flag Picks(Choice ServiceOptions::*choice, Choice way, const char* flags) {
  return {[=](ServiceOptions& o) {
            if (o.*choice != Choice{} && o.*choice != way) return false;
            o.*choice = way;
            return true;
          },
          flags};
}

const std::map<std::string, Flag>& FlagOptions() {
  using D = PageDelivery;
  using C = CityAnswer;
  static const std::map<std::string, Flag> flags = {
      {"--stall", Picks(&ServiceOptions::delivery, D::stall, kDeliveryFlags)},
      {"--drip", Picks(&ServiceOptions::delivery, D::drip, kDeliveryFlags)},
      {"--oversize", Picks(&ServiceOptions::delivery, D::oversize, kDeliveryFlags)},
      {"--cut-chunked", Picks(&ServiceOptions::delivery, D::cut_chunked, kDeliveryFlags)},
      {"--nul-bytes", {[](ServiceOptions& o) { return o.nul_bytes = true; }}},
      {"--bad-city-names", Picks(&ServiceOptions::cities, C::bad_names, kCityFlags)},
      {"--formula-city-names", Picks(&ServiceOptions::cities, C::formulas, kCityFlags)},
      {"--no-cities", Picks(&ServiceOptions::cities, C::none, kCityFlags)},
      {"--drip-cities", {[](ServiceOptions& o) { return o.drip_cities = true; }}},
      {"--split-writes", {[](ServiceOptions& o) { return o.split_writes = true; }}},
      {"--retry-date", {[](ServiceOptions& o) { return o.retry_after_date = true; }}},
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
    // The split is at the first '=', so "--log=a=b" gives the value "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // A flag written with '=' skips this branch and is then reported as unknown, since flags are
    // not in the value table.
    if (auto flag = FlagOptions().find(name); flag != FlagOptions().end() && !value) {
      if (!flag->second.set(options)) {
        error = name + " conflicts with an earlier option: " + flag->second.choice +
                " are one choice, give one of them";
        return std::nullopt;
      }
      continue;
    }
    auto setter = ValueOptions().find(name);
    if (setter == ValueOptions().end()) {
      error = "unknown option " + args[i];
      return std::nullopt;
    }
    // The next argument is taken even if it looks like an option: "--log --stall" sets the log
    // path to "--stall".
    if (!value && i + 1 < args.size()) value = args[++i];
    // A value option as the last argument, with no '=', has no value and is a bad value.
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
         "  --rtt-ms N          a link of N ms round trip: every reply waits N ms, the\n"
         "                      first on a new connection 2N ms\n"
         "  --keepalive-max N   close a connection after N replies (default: no limit)\n"
         "  --idle-close-ms N   close a connection idle for N ms (default 5000)\n"
         "  --fail-rate R       answer this fraction of page queries with 500/503\n"
         "  --drop-rate R       close this fraction of page queries without a reply\n"
         "  --busy-rate R       answer this fraction of page queries with 429/503 and\n"
         "                      Retry-After\n"
         "  --retry-after S     what Retry-After asks for: S seconds (default 1)\n"
         "  --retry-date        Retry-After as the HTTP date S seconds ahead\n"
         "  --digit-run N       page queries: add one run of N digits\n"
         "  --nul-bytes         page queries: NUL bytes between the numbers\n"
         "  --split-writes      every reply: head and body in two writes, Nagle's\n"
         "                      algorithm on (the body waits for the head's ACK)\n"
         " one page delivery at most:\n"
         "  --stall             page queries: send status and headers, then nothing\n"
         "  --drip              page queries: send the body one byte per second\n"
         "  --oversize          page queries: a body over 64 MiB\n"
         "  --cut-chunked       page queries: chunked body cut off midway\n"
         " one city answer at most:\n"
         "  --bad-city-names    city queries: invalid UTF-8 and non-GBK names\n"
         "  --formula-city-names\n"
         "                      city queries: names such as =1+2 and @SUM(A1)\n"
         "  --no-cities         city queries: an empty city list\n"
         " with any city answer:\n"
         "  --drip-cities       city queries: send the body one byte per second\n";
}

}  // namespace vostrel::sim
