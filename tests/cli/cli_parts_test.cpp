// The parts of vostrel-scan that need no service: the command line, the
// output lines, the in-memory controls and the lookup of a region by name
// or code.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/entry_format.h"
#include "cli/polite_wait.h"
#include "cli/region_choice.h"
#include "config/service_host.h"
#include "controls/memory_controls.h"
#include "loopback_port.h"
#include "region/province_table.h"
#include "scan/entry_csv.h"
#include "service/service.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

// A single number n means the range n to n, and leading zeros are accepted, so "007-9" gives 7 to
// 9. Zero, anything above 1000, a descending pair, blanks, signs, a third part and a value too
// large for an int are all refused.
TEST(CliPageRangeTest, TakesOnlyAscendingRangesWithinTheWindowsPages) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> range;
  };
  const Case cases[] = {
      {"1-1000", {{1, 1000}}},
      {"5-5", {{5, 5}}},
      {"007-9", {{7, 9}}},
      {"5", {{5, 5}}},
      {"1000", {{1000, 1000}}},
      {"", {}},
      {"0", {}},
      {"1001", {}},
      {"x", {}},
      {"0-3", {}},
      {"3-2", {}},
      {"1-1001", {}},
      {"a-b", {}},
      {"1-", {}},
      {"-5", {}},
      {"1--5", {}},
      {" 1-2", {}},
      {"1-2 ", {}},
      {"+1-2", {}},
      {"1-99999999999999999999", {}},
      {"1-2-3", {}},
  };
  for (const Case& c : cases) {
    const std::optional<PageRange> range = ParsePageRange(c.text);
    // Presence is compared with ASSERT first, so a case that lacks a range is never dereferenced.
    ASSERT_EQ(range.has_value(), c.range.has_value()) << '"' << c.text << '"';
    if (range) {
      EXPECT_EQ(range->first, c.range->first) << c.text;
      EXPECT_EQ(range->last, c.range->second) << c.text;
    }
  }
}

// Help wins over every other argument, even after --version. --version must stand alone. "--" is
// accepted only as the last argument. Province "all" allows only city "all" and no --list-cities.
// --service-host and --endpoint exclude each other, and the host may not be empty. A bad page
// range gets its own exit code rather than the usage one.
TEST(CliCommandLineTest, TellsEachCommandAndEachMistake) {
  struct Case {
    std::vector<std::string> args;
    std::variant<Command, ExitCode> expected;
  };
  const Case cases[] = {
      {{"--help"}, Command::kHelp},
      {{"--province", "x", "-h"}, Command::kHelp},
      {{"--list-provinces"}, Command::kListProvinces},
      {{"--province", "600101", "--list-cities"}, Command::kListCities},
      {{"--list-cities", "--province=600101", "--endpoint", "http://127.0.0.1:1/x"},
       Command::kListCities},
      {{"--province", "600101"}, Command::kScan},
      {{"--province", "600101", "--list-cities", "--service-host", "h.example"},
       Command::kListCities},
      {{"--province", "600101", "--service-host=h.example"}, Command::kScan},
      {{"--province=600101", "--city=20", "--pages=1-2", "--format=jsonl"}, Command::kScan},
      {{"--province", "1", "--format", "csv", "--pages", "7"}, Command::kScan},
      {{"--province", "1", "--"}, Command::kScan},
      {{"--province", "all", "--city", "all"}, Command::kScan},
      {{"--province", "1", "--city", "all"}, Command::kScan},
      {{"--version"}, Command::kVersion},
      {{"--version", "--help"}, Command::kHelp},
      {{"--province", "1", "--", "--pages", "2"}, ExitCode::kUsage},
      {{"--", "--province", "1"}, ExitCode::kUsage},
      {{"--"}, ExitCode::kUsage},
      {{"--version", "--province", "1"}, ExitCode::kUsage},
      {{"--version=1"}, ExitCode::kUsage},
      {{"--province", "all", "--city", "20"}, ExitCode::kUsage},
      {{"--province", "all", "--list-cities"}, ExitCode::kUsage},
      {{}, ExitCode::kUsage},
      {{"--bogus"}, ExitCode::kUsage},
      {{"600101"}, ExitCode::kUsage},
      {{"--province"}, ExitCode::kUsage},
      {{"--province", ""}, ExitCode::kUsage},
      {{"--province", "1", "--province", "2"}, ExitCode::kUsage},
      {{"--list-cities"}, ExitCode::kUsage},
      {{"--list-provinces", "--list-cities", "--province", "1"}, ExitCode::kUsage},
      {{"--list-provinces", "--province", "1"}, ExitCode::kUsage},
      {{"--list-provinces=yes"}, ExitCode::kUsage},
      {{"--province", "1", "--list-cities", "--pages", "1-2"}, ExitCode::kUsage},
      {{"--province", "1", "--format", "xml"}, ExitCode::kUsage},
      {{"--city", "20"}, ExitCode::kUsage},
      {{"--list-provinces", "--service-host", "h.example"}, ExitCode::kUsage},
      {{"--province", "1", "--service-host", "h.example", "--endpoint", "http://127.0.0.1:1"},
       ExitCode::kUsage},
      {{"--province", "1", "--service-host", ""}, ExitCode::kUsage},
      {{"--province", "1", "--pages", "2-1"}, ExitCode::kBadPageRange},
      {{"--province", "1", "--pages", "1-1001"}, ExitCode::kBadPageRange},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseCommandLine(c.args);
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + ' ';
    if (const auto* command = std::get_if<Command>(&c.expected)) {
      ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
          << shown << ": " << std::get<Failure>(parsed).message;
      EXPECT_EQ(std::get<CommandLine>(parsed).command, *command) << shown;
    } else {
      ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << shown;
      EXPECT_EQ(std::get<Failure>(parsed).code, std::get<ExitCode>(c.expected)) << shown;
      // Every failure must carry a message as well as a code.
      EXPECT_FALSE(std::get<Failure>(parsed).message.empty()) << shown;
    }
  }
}

TEST(CliCommandLineTest, KeepsTheValuesAndDefaults) {
  // Defaults: an empty city, pages 1 to 1000, TSV output and an empty endpoint. The province name
  // is kept as given, not turned into a code.
  const auto scan = std::get<CommandLine>(ParseCommandLine({"--province", "广东省"}));
  EXPECT_EQ(scan.province, "广东省");
  EXPECT_EQ(scan.city, "");
  EXPECT_EQ(scan.pages.first, 1);
  EXPECT_EQ(scan.pages.last, 1000);
  EXPECT_EQ(scan.format, OutputFormat::kTsv);
  EXPECT_EQ(scan.endpoint, "");

  const auto given = std::get<CommandLine>(ParseCommandLine(
      {"--province", "600101", "--city", "0755", "--pages", "3-4", "--format", "jsonl"}));
  // The city stays text with its leading zero; ComboIndexOf later matches it as a number.
  EXPECT_EQ(given.city, "0755");
  EXPECT_EQ(given.pages.first, 3);
  EXPECT_EQ(given.pages.last, 4);
  EXPECT_EQ(given.format, OutputFormat::kJsonl);

  const auto every = std::get<CommandLine>(
      ParseCommandLine({"--province", "all", "--city", "all", "--format", "csv"}));
  // "all" is turned into kEveryRegion for both province and city.
  EXPECT_EQ(every.province, kEveryRegion);
  EXPECT_EQ(every.city, kEveryRegion);
  EXPECT_EQ(every.format, OutputFormat::kCsv);
}

// --endpoint is UTF-8 like every argument: what a URL cannot hold goes out
// %-escaped from those bytes, never read as code page 936.
TEST(CliCommandLineTest, CompletesAnEndpointGivenAsHostAndPortAndEscapesIt) {
  // An empty endpoint gives the built-in host's endpoint. Host and port alone get kServicePath
  // appended, while any given path, even "/", is kept. Bytes outside printable ASCII, spaces, tabs
  // and DEL are %-escaped one by one, so 测 becomes %E6%B5%8B. Existing escapes pass through
  // unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"", ServiceEndpoint(kBuildServiceHost)},
      {"http://127.0.0.1:4321", std::string("http://127.0.0.1:4321") + kServicePath},
      {"http://127.0.0.1:4321/other/path", "http://127.0.0.1:4321/other/path"},
      {"http://127.0.0.1:4321/", "http://127.0.0.1:4321/"},
      {"http://127.0.0.1:4321/测试", "http://127.0.0.1:4321/%E6%B5%8B%E8%AF%95"},
      {"http://127.0.0.1:4321/a b\tc\x7f?q=é", "http://127.0.0.1:4321/a%20b%09c%7F?q=%C3%A9"},
      {"http://127.0.0.1:4321/%E6%B5%8B?a=%20", "http://127.0.0.1:4321/%E6%B5%8B?a=%20"},
  };
  for (const auto& [given, expected] : cases) {
    CommandLine line;
    line.endpoint = given;
    // If ServiceUrl gives something other than Text, std::get throws bad_variant_access, and gtest
    // reports that as a failure.
    EXPECT_EQ(std::get<Text>(ServiceUrl(line)), expected) << given;
  }
}

TEST(CliEntryFormatTest, WritesTheListNameAndTheEntryInUtf8) {
  // The entry is converted from UTF-8 into the code page that the lists hold, and the writers
  // convert it back.
  const Text entry = Utf8ToAnsi("10000000000|广东省|深圳市");
  // The TSV line is the list's short name, a tab and the entry with its bars kept. JsonLine splits
  // the entry into number, province and city and adds the page.
  EXPECT_EQ(TsvLine(ResultList::列表_号池, entry), "pool\t10000000000|广东省|深圳市\n");
  EXPECT_EQ(TsvLine(ResultList::列表_全段ABAB, entry), "ABAB\t10000000000|广东省|深圳市\n");
  EXPECT_EQ(JsonLine(ResultList::列表_全段3A, entry, 7),
            R"({"list":"3A","number":"10000000000","province":"广东省","city":"深圳市","page":7})"
            "\n");
  EXPECT_EQ(EntryListName(ResultList::列表_全段AABB), "AABB");
  EXPECT_EQ(EntryListName(ResultList::列表_全段ABC), "ABC");
}

// City names come from the service: they must neither break a line nor
// reach a terminal as control characters, nor break the JSON.
TEST(CliEntryFormatTest, KeepsServiceNamesFromBreakingTheOutput) {
  const Text entry = Utf8ToAnsi("12345678901|广东省|a\"b\\c\td\re\x1b[2Jf|g");
  EXPECT_EQ(TsvLine(ResultList::列表_号池, entry), "pool\t12345678901|广东省|a\"b\\c?d?e?[2Jf|g\n");
  EXPECT_EQ(JsonLine(ResultList::列表_号池, entry, 1),
            R"({"list":"pool","number":"12345678901","province":"广东省",)"
            R"("city":"a\"b\\c\u0009d\u000de\u001b[2Jf|g","page":1})"
            "\n");
  // No city selected: the entry ends in its bar and the city is empty.
  EXPECT_EQ(JsonLine(ResultList::列表_号池, Utf8ToAnsi("12345678901|广东省|"), 2),
            R"({"list":"pool","number":"12345678901","province":"广东省","city":"","page":2})"
            "\n");
}

// FillProvinces adds 31 provinces and leaves the cities empty. Lookup needs an exact name or code:
// "北京" is found, but "北京市" and "广东" are not. Unknown codes and numbers too long to parse give -1.
TEST(CliRegionChoiceTest, FindsProvincesAndCitiesByNameOrCode) {
  MemoryControls controls([](ResultList, const Text&) {});
  FillProvinces(controls);
  ASSERT_EQ(controls.ComboItemCount(Combo::组合_省), 31);
  EXPECT_EQ(controls.ComboItemCount(Combo::组合_市), 0);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "广东省"), 0);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "600101"), 0);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "北京"), 21);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "609001"), 21);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "黑龙江省"), 30);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "北京市"), -1);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "609901"), -1);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "广东"), -1);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_省, "99999999999999999999999"), -1);

  // A code that the service wrote with a leading zero is held without it.
  controls.AddComboItem(Combo::组合_市, Utf8ToAnsi("深圳市"), 755);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_市, "0755"), 0);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_市, "755"), 0);
  EXPECT_EQ(ComboIndexOf(controls, Combo::组合_市, "深圳市"), 0);
}

// A message names the endpoint without the credentials that it holds.
TEST(CliRegionChoiceTest, NamesTheEndpointWithoutItsCredentials) {
  const test::RefusingPort refusing = test::HoldRefusingPort();
  const std::string address = "127.0.0.1:" + std::to_string(refusing.port);
  MemoryControls controls([](ResultList, const Text&) {});
  FillProvinces(controls);
  const std::optional<Failure> failure =
      ChooseProvince(controls, "广东省", "http://user:secret@" + address + "/list#top", nullptr);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, ExitCode::kUnreachable);
  EXPECT_EQ(failure->message, "cannot reach the number service at http://" + address + "/list#top");
}

// Only a busy service's 429 or 503 holds the next page back, a minute at most.
TEST(CliRetryWaitTest, WaitsAsABusyServiceAsksUpToAMinute) {
  using std::chrono::milliseconds;
  // Thu, 01 Jan 2026 12:10:00 GMT
  const std::chrono::system_clock::time_point noon{std::chrono::seconds(1767269400)};
  // noon is 12:10:00 GMT. A delay in seconds and an HTTP date both count: 12:10:10 gives 10000 ms,
  // and 12:13:00, which is 180 s later, is capped at 60000 ms, as are 61 and an overflowing
  // number. An unreadable value, a missing header or a status other than 429 or 503 gives 0.
  const struct {
    int status;
    const char* headers;
    milliseconds wait;
  } cases[] = {
      {429, "Retry-After: 3", milliseconds(3000)},
      {503, "Retry-After: Thu, 01 Jan 2026 12:10:10 GMT", milliseconds(10000)},
      {429, "Retry-After: 60", milliseconds(60000)},
      {429, "Retry-After: 61", milliseconds(60000)},
      {503, "Retry-After: Thu, 01 Jan 2026 12:13:00 GMT", milliseconds(60000)},
      {503, "Retry-After: 99999999999999999999", milliseconds(60000)},
      {503, "Retry-After: later", milliseconds(0)},
      {429, "Content-Length: 0", milliseconds(0)},
      {500, "Retry-After: 3", milliseconds(0)},
      {200, "Retry-After: 3", milliseconds(0)},
      {301, "Retry-After: 3", milliseconds(0)},
      {0, "", milliseconds(0)},
  };
  for (const auto& c : cases) {
    // The current time is a parameter, so dates are measured against a fixed clock.
    EXPECT_EQ(RetryWait(c.status, c.headers, noon), c.wait) << c.status << ' ' << c.headers;
  }
}

}  // namespace
}  // namespace vostrel
