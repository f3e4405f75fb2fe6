// The command line of vostrel-scan.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "scan/scan_worker.h"
#include "shape/shape_list.h"
#include "textutil/text.h"

namespace vostrel {

enum class Command { kHelp, kVersion, kListProvinces, kListCities, kScan };
enum class OutputFormat { kTsv, kJsonl, kCsv };

// What --province and --city take for every province, every city.
inline constexpr std::string_view kEveryRegion = "all";

struct CommandLine {
  Command command = Command::kHelp;
  std::string province;  // a name (UTF-8), a code, or "all", as given
  std::string city;      // likewise; empty: the first city that the service lists
  PageRange pages;
  OutputFormat format = OutputFormat::kTsv;
  std::string endpoint;      // empty: the endpoint at the service host
  std::string service_host;  // empty: not given on the command line
  ShapeList match;           // the shapes of the numbers printed; every number by default
  int jobs = 1;              // cities scanned at once by a sweep
};

// The most cities that --jobs lets a sweep scan at once.
inline constexpr int kMaxJobs = 8;

// The arguments after the program name.
std::variant<CommandLine, Failure> ParseCommandLine(const std::vector<std::string>& args);

// "A-B" with 1 <= A <= B <= 1000, or "N" for page N alone; decimal digits only.
std::optional<PageRange> ParsePageRange(std::string_view text);

// The service that a run asks: --endpoint, or the endpoint at the service
// host (--service-host, the environment, the configuration file, the build),
// or a usage failure naming a refused setting. A URL that is just
// "http://host:port" gets the service's own path; the bytes of --endpoint
// that a URL cannot hold as they are (UTF-8, like every argument) are
// %-escaped.
std::variant<Text, Failure> ServiceUrl(const CommandLine& line);

const char* UsageText();

}  // namespace vostrel
