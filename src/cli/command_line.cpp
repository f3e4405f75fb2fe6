/*
 * Turns the scan tool's arguments into a CommandLine or into a Failure carrying its exit code, and
 * also builds the help text and the service URL. Collect reads raw tokens into Given, checking
 * only the form of each option. ParseCommandLine settles help and version first. Build then checks
 * which options go together for the chosen command and parses pages, jobs, format and shapes.
 * ServiceUrl turns a parsed line into the URL to ask.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "config/service_host.h"
#include "service/service.h"
#include "web/url_text.h"

namespace vostrel {
namespace {

// UsageText appends the exit status list to this text, wrapped at run time from
// kExitStatusMeanings.
constexpr char kUsage[] =
    "Usage:\n"
    "  vostrel-scan --list-provinces\n"
    "  vostrel-scan --province P --list-cities\n"
    "  vostrel-scan --province P [--city C] [--pages A-B] [--format tsv|jsonl|csv]\n"
    "               [--match SHAPES] [--jobs N]\n"
    "  vostrel-scan --version\n"
    "\n"
    "Scans the number service for the numbers on offer in one province and city, as the\n"
    "window does, and prints every entry as soon as it is found.\n"
    "\n"
    "  --list-provinces     print the 31 provinces: code TAB name\n"
    "  --list-cities        print the cities the service lists for P: code TAB name\n"
    "  --province P         a province by name (UTF-8) or code; all: every province in\n"
    "                       the table's order, each with the city that --city names\n"
    "  --city C             a city by name or code (default: the first one listed);\n"
    "                       all: every city the service lists, in its order\n"
    "  --pages A-B, --pages N\n"
    "                       the pages to scan for each city, 1 <= A <= B <= 1000\n"
    "                       (default 1-1000), or page N alone\n"
    "  --format tsv|jsonl|csv\n"
    "                       tsv: list TAB number|province|city (default);\n"
    "                       jsonl: {\"list\",\"number\",\"province\",\"city\",\"page\"};\n"
    "                       csv: RFC 4180, CR LF, header list,number,province,city\n"
    "  --match SHAPES       print only the entries whose number has one of the shapes,\n"
    "                       parted by spaces or commas: a digit is itself, ? any digit,\n"
    "                       * any run of digits; a letter A-J is one digit, the same\n"
    "                       wherever it recurs, another for each letter; a shape with *\n"
    "                       covers the whole number, one without is found anywhere in it;\n"
    "                       -SHAPE excludes (\"*AABB -*4*\": ends in AABB, holds no 4)\n"
    "  --jobs N             with --city all or --province all: scan up to N cities at\n"
    "                       once, 1 to 8 (default 1, the gentlest on the service)\n"
    "  --service-host HOST  the number service's host name, IPv4 address or [IPv6]\n"
    "                       address; without it $VOSTREL_SERVICE_HOST, else service_host\n"
    "                       in [service] of $XDG_CONFIG_HOME/vostrel/vostrel.conf\n"
    "                       (~/.config/...), else the build's default\n"
    "  --endpoint URL       testing aid: the service at this URL instead; http://host:port\n"
    "                       alone gets the service's path\n"
    "  --                   ends the options\n"
    "  -h, --help           print this help\n"
    "  --version            print the version\n"
    "\n"
    "Ctrl+C stops after the page in progress and tells the province, city and page reached;\n"
    "a second Ctrl+C abandons that page, and one during a city lookup stops at once.\n"
    "With --province all, a province whose cities the service does not list is skipped.\n"
    "\n";

// The help's lines are at most this long.
constexpr std::size_t kHelpWidth = 88;

// "Exit status: 0 done, 1 output not written, …" from the table of statuses,
// wrapped to the help's width; a status stays on one line with the first word
// of its meaning.
std::string ExitStatusHelp() {
  // Each status number is joined to the first word of its meaning by \x01, so the split on spaces
  // below keeps the two together. The mark turns back into a space just before wrapping.
  std::vector<std::string> words = {"Exit", "status:"};
  const std::size_t count = std::size(kExitStatusMeanings);
  for (std::size_t i = 0; i < count; ++i) {
    const ExitStatusMeaning& status = kExitStatusMeanings[i];
    std::string meaning = std::to_string(static_cast<int>(status.code)) + '\x01' + status.meaning +
                          (i + 1 < count ? "," : ".");
    // `at` starts after each space. find returns npos at the last word, whose substr then runs to
    // the end of the string and ends the loop.
    for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
      end = meaning.find(' ', at);
      words.push_back(meaning.substr(at, end - at));
    }
  }
  std::string help;
  std::string line;
  for (std::string& word : words) {
    std::replace(word.begin(), word.end(), '\x01', ' ');  // the status and its first word
    // A word starts a new line when adding it and its space would pass kHelpWidth. A word longer
    // than that still goes onto a line of its own.
    if (!line.empty() && line.size() + 1 + word.size() > kHelpWidth) {
      help += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return help + line + '\n';
}

// What the options say, before they are checked against each other.
struct Given {
  // Ordered by name, so CheckAllowed reports the refused option that sorts first.
  std::map<std::string, std::string> values;  // option name -> value
  bool list_provinces = false;
  bool list_cities = false;
  bool help = false;
  bool version = false;
};

// The options that take a value, either attached with = or as the next argument.
const std::vector<std::string_view>& ValueOptions() {
  static const std::vector<std::string_view> names = {"--province", "--city",     "--pages",
                                                      "--format",   "--endpoint", "--service-host",
                                                      "--match",    "--jobs"};
  return names;
}

bool TakesValue(const std::string& name) {
  return std::find(ValueOptions().begin(), ValueOptions().end(), name) != ValueOptions().end();
}

// The Given flag for a flag option, or null for any other name. -h is the only short name.
bool Given::*FlagOf(const std::string& name) {
  static const std::map<std::string, bool Given::*> flags = {
      {"--list-provinces", &Given::list_provinces},
      {"--list-cities", &Given::list_cities},
      {"--help", &Given::help},
      {"-h", &Given::help},
      {"--version", &Given::version}};
  const auto found = flags.find(name);
  return found == flags.end() ? nullptr : found->second;
}

Failure Usage(std::string message) { return {ExitCode::kUsage, std::move(message)}; }

// Reads "--name value" and "--name=value"; a value option may appear once.
// "--" ends the options; the program takes no other arguments.
std::optional<Failure> Collect(const std::vector<std::string>& args, Given& given) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (name == "--") {
      if (i + 1 < args.size()) return Usage("unexpected argument " + args[i + 1]);
      break;
    }
    std::optional<std::string> value;
    // Only tokens that start with -- split at the first =. Example: "--pages=1-5" gives name
    // --pages and value 1-5. "-h=1" does not split, so it is reported as unknown.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (bool Given::*flag = FlagOf(name)) {
      if (value) return Usage("option " + name + " takes no value");
      // A repeated flag is accepted, since setting it again changes nothing.
      given.*flag = true;
    } else if (TakesValue(name)) {
      if (!value) {
        if (i + 1 == args.size()) return Usage("option " + name + " needs a value");
        // The next argument is taken whatever it is. Example: "--city --pages" sets the city to
        // "--pages".
        value = args[++i];
      }
      // Checked for both forms, so "--city=" and "--city" followed by an empty argument are
      // refused alike.
      if (value->empty()) return Usage("option " + name + " needs a non-empty value");
      if (!given.values.emplace(name, *value).second) {
        return Usage("option " + name + " given twice");
      }
    } else {
      // The message quotes the whole token, including any =value.
      return Usage(name.starts_with("-") ? "unknown option " + args[i]
                                         : "unexpected argument " + args[i]);
    }
  }
  return std::nullopt;
}

// Which options a command takes besides its own.
std::optional<Failure> CheckAllowed(const Given& given, const char* command,
                                    std::vector<std::string_view> allowed) {
  // Only value options are checked here. Flags such as --list-cities are judged in Build.
  for (const auto& [name, value] : given.values) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      return Usage(std::string(command) + " does not take " + name);
    }
  }
  return std::nullopt;
}

std::optional<int> ParseJobs(std::string_view digits);

std::variant<CommandLine, Failure> Build(const Given& given) {
  CommandLine line;
  // An option that is absent reads as empty. That is why Collect refuses empty values: here, empty
  // means not given.
  const auto value = [&](const char* name) {
    const auto found = given.values.find(name);
    return found == given.values.end() ? std::string() : found->second;
  };
  line.province = value("--province");
  line.city = value("--city");
  line.endpoint = value("--endpoint");
  line.service_host = value("--service-host");
  if (!line.endpoint.empty() && !line.service_host.empty()) {
    return Usage("--endpoint and --service-host do not go together");
  }
  if (given.list_provinces && given.list_cities) {
    return Usage("--list-provinces and --list-cities do not go together");
  }
  if (given.list_provinces) {
    // --list-provinces takes no value option at all, not even --endpoint or --service-host.
    if (auto error = CheckAllowed(given, "--list-provinces", {})) return *error;
    line.command = Command::kListProvinces;
    return line;
  }
  if (line.province.empty()) return Usage("nothing to do: give --list-provinces or --province P");
  if (given.list_cities && line.province == kEveryRegion) {
    return Usage("--list-cities takes one province, not all");
  }
  // With a province of kEveryRegion, --city may only be absent or kEveryRegion as well.
  if (line.province == kEveryRegion && !line.city.empty() && line.city != kEveryRegion) {
    return Usage("--province all takes no --city but all: a city belongs to one province");
  }
  if (given.list_cities) {
    // --list-cities refuses --city, --pages, --format, --match and --jobs.
    if (auto error =
            CheckAllowed(given, "--list-cities", {"--province", "--endpoint", "--service-host"})) {
      return *error;
    }
    line.command = Command::kListCities;
    return line;
  }
  // The remaining options are checked in this order: pages, jobs, format, match. The first failure
  // is the one reported.
  line.command = Command::kScan;
  if (const std::string pages = value("--pages"); !pages.empty()) {
    const std::optional<PageRange> range = ParsePageRange(pages);
    if (!range) {
      // This is the only failure in Build with its own exit code rather than kUsage.
      return Failure{ExitCode::kBadPageRange,
                     "malformed page range \"" + pages +
                         "\": expected A-B with 1 <= A <= B <= 1000, or one page N"};
    }
    line.pages = *range;
  }
  if (const std::string jobs = value("--jobs"); !jobs.empty()) {
    const std::optional<int> count = ParseJobs(jobs);
    if (!count) return Usage("--jobs takes a number from 1 to " + std::to_string(kMaxJobs));
    // The number is checked before the sweep, so a bad count is reported even when no sweep is
    // given.
    if (line.province != kEveryRegion && line.city != kEveryRegion) {
      return Usage("--jobs takes a sweep: --city all or --province all");
    }
    line.jobs = *count;
  }
  // When --format is absent or "tsv", line.format stays as CommandLine sets it.
  if (const std::string format = value("--format"); format == "jsonl") {
    line.format = OutputFormat::kJsonl;
  } else if (format == "csv") {
    line.format = OutputFormat::kCsv;
  } else if (!format.empty() && format != "tsv") {
    return Usage("unknown format \"" + format + "\": expected tsv, jsonl or csv");
  }
  if (const std::string shapes = value("--match"); !shapes.empty()) {
    auto compiled = ShapeList::Compile(shapes);
    if (const auto* refusal = std::get_if<ShapeRefusal>(&compiled)) {
      return Usage("--match: " + DescribeShapeRefusal(*refusal));
    }
    line.match = std::get<ShapeList>(std::move(compiled));
  }
  return line;
}

// Decimal digits only, 1 to kMaxJobs.
std::optional<int> ParseJobs(std::string_view digits) {
  int jobs = 0;
  // from_chars stops at the first character that is not a digit, and end must reach the end of the
  // text. So "2x" fails, an empty string is an error, and "-1" parses but falls below 1.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), jobs);
  if (error != std::errc() || end != digits.data() + digits.size() || jobs < 1 || jobs > kMaxJobs) {
    return std::nullopt;
  }
  return jobs;
}

// A page number: decimal digits only, within the window's page bounds.
std::optional<int> ParsePage(std::string_view digits) {
  // Digits are checked first because from_chars would accept a leading minus. "007" passes as 7.
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int page = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
  // An overflowing run of digits reports an error from from_chars, so it is refused.
  if (error != std::errc() || page < kFirstPage || page > kLastPage) return std::nullopt;
  return page;
}

}  // namespace

std::optional<PageRange> ParsePageRange(std::string_view text) {
  // Only the first dash splits the text. Example: "1-2-3" leaves "2-3" as the last page, which
  // fails the digit check.
  const auto dash = text.find('-');
  if (dash == std::string_view::npos) {
    const std::optional<int> page = ParsePage(text);
    if (!page) return std::nullopt;
    // A single page N becomes the range N to N.
    return PageRange{*page, *page};
  }
  const std::optional<int> first = ParsePage(text.substr(0, dash));
  const std::optional<int> last = ParsePage(text.substr(dash + 1));
  // Example: "5-3" parses both ends but is refused because it descends. "-5" fails on its empty
  // first part.
  if (!first || !last || *first > *last) return std::nullopt;
  return PageRange{*first, *last};
}

std::variant<CommandLine, Failure> ParseCommandLine(const std::vector<std::string>& args) {
  Given given;
  if (auto error = Collect(args, given)) return *error;
  // Help outranks everything else collected, even options that conflict, and gives a default-built
  // CommandLine.
  if (given.help) return CommandLine{};
  if (given.version) {
    // --help is checked first, so "--version --help" prints the help rather than failing here.
    if (!given.values.empty() || given.list_provinces || given.list_cities) {
      return Usage("--version takes no other option");
    }
    CommandLine line;
    line.command = Command::kVersion;
    return line;
  }
  // Collect accepts an empty list, so no arguments at all is caught here. A lone "--" is not empty
  // and goes on to Build, which refuses it for lack of a province.
  if (args.empty()) return Usage("nothing to do");
  return Build(given);
}

std::variant<Text, Failure> ServiceUrl(const CommandLine& line) {
  if (line.endpoint.empty()) {
    // std::nullopt is passed when no --service-host was given.
    auto endpoint = ResolveServiceEndpoint(ProcessHostSources(
        line.service_host.empty() ? std::nullopt : std::optional(line.service_host)));
    // A refused host becomes a usage failure here, whereas ChooseServiceEndpoint in the window
    // falls back to the build's default.
    if (auto* refusal = std::get_if<HostRefusal>(&endpoint)) return Usage(refusal->message);
    return std::get<Text>(std::move(endpoint));
  }
  const Text url = EscapeUtf8Url(line.endpoint);
  const auto authority = url.find("://");
  if (authority != std::string::npos && url.find('/', authority + 3) == std::string::npos) {
    return url + kServicePath;
  }
  return url;
}

const char* UsageText() {
  // Built on the first call. The static string keeps the returned pointer valid from then on.
  static const std::string text = kUsage + ExitStatusHelp();
  return text.c_str();
}

}  // namespace vostrel
