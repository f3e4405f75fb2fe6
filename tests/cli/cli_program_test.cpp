// vostrel-scan as a program, against the simulator on a loopback port: the
// list commands, scans compared with the window's own code path, the JSON
// lines, the stop signals and the errors with their exit codes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "number-service/inventory.h"
#include "simulator.h"
#include "window_reference.h"

namespace vostrel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

Finished Scan(std::vector<std::string> args, const Streams& streams = {}) {
  return RunProgram(VOSTREL_SCAN_BINARY, args, streams);
}

Finished ScanAt(const Simulator& service, std::vector<std::string> args,
                const Streams& streams = {}) {
  args.insert(args.end(), {"--endpoint", service.endpoint()});
  return Scan(args, streams);
}

// "pool<TAB>entry" lines back into entries; a malformed line fails the test.
std::vector<ListedEntry> ParseTsv(const std::string& out) {
  static const std::map<std::string, ResultList> kLists = {{"pool", ResultList::列表_号池},
                                                           {"3A", ResultList::列表_全段3A},
                                                           {"AABB", ResultList::列表_全段AABB},
                                                           {"ABC", ResultList::列表_全段ABC},
                                                           {"ABAB", ResultList::列表_全段ABAB}};
  std::vector<ListedEntry> entries;
  for (const std::string& line : Lines(out)) {
    const auto tab = line.find('\t');
    const auto list = kLists.find(line.substr(0, tab));
    if (tab == std::string::npos || list == kLists.end()) {
      ADD_FAILURE() << "not an entry line: " << line;
      continue;
    }
    entries.push_back({list->second, line.substr(tab + 1)});
  }
  return entries;
}

struct JsonEntry {
  ListedEntry entry;
  int page;
};

// Every line must be one JSON object with exactly the five fields.
std::vector<JsonEntry> ParseJsonLines(const std::string& out) {
  static const std::map<QString, ResultList> kLists = {{"pool", ResultList::列表_号池},
                                                       {"3A", ResultList::列表_全段3A},
                                                       {"AABB", ResultList::列表_全段AABB},
                                                       {"ABC", ResultList::列表_全段ABC},
                                                       {"ABAB", ResultList::列表_全段ABAB}};
  std::vector<JsonEntry> entries;
  for (const std::string& line : Lines(out)) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
      ADD_FAILURE() << "not a JSON object: " << line;
      continue;
    }
    const QJsonObject object = document.object();
    EXPECT_EQ(object.keys(), (QStringList{"city", "list", "number", "page", "province"})) << line;
    EXPECT_TRUE(object["page"].isDouble()) << line;
    const auto list = kLists.find(object["list"].toString());
    if (list == kLists.end()) {
      ADD_FAILURE() << "unknown list: " << line;
      continue;
    }
    const QString text = object["number"].toString() + '|' + object["province"].toString() + '|' +
                         object["city"].toString();
    entries.push_back({{list->second, text.toStdString()}, object["page"].toInt()});
  }
  return entries;
}

// The entries of each list, in order, out of the entries of all lists.
std::array<std::vector<std::string>, 5> PerList(const std::vector<ListedEntry>& entries) {
  std::array<std::vector<std::string>, 5> lists;
  for (const ListedEntry& entry : entries) {
    lists[static_cast<std::size_t>(entry.list)].push_back(entry.text);
  }
  return lists;
}

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST(CliListProvincesTest, PrintsTheThirtyOneProvincesWithTheirCodes) {
  const Finished run = Scan({"--list-provinces"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 31u) << run.out;
  EXPECT_EQ(lines.front(), "600101\t广东省");
  EXPECT_EQ(lines[12], "600303\t新疆维吾尔自治区");
  EXPECT_EQ(lines[21], "609001\t北京");
  EXPECT_EQ(lines.back(), "609910\t黑龙江省");
  EXPECT_EQ(run.err, "");
}

TEST(CliListCitiesTest, PrintsWhatTheServiceListsByProvinceNameOrCode) {
  Simulator service;
  std::string expected;
  for (const sim::City& city : sim::Cities("600103")) {
    expected += std::to_string(std::stoi(city.area_code)) + '\t' + city.name + '\n';
  }
  ASSERT_NE(expected.find("512\t苏州市\n"), std::string::npos);  // "0512" loses its zero
  // By name at the service's URL, by code at its bare address.
  const std::pair<const char*, std::string> runs[] = {{"江苏省", service.endpoint()},
                                                      {"600103", service.address()}};
  for (const auto& [province, endpoint] : runs) {
    const Finished run = Scan({"--province", province, "--list-cities", "--endpoint", endpoint});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, expected) << province;
  }
}

// The same region given by name and by code, and the default city.
struct ScanCase {
  const char* name;
  std::vector<std::string> args;
  Region region;
};

// Test names and messages show the case's name, never its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class CliScanOutputTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(CliScanOutputTest, EqualsTheWindowsListsEntryForEntry) {
  Simulator service;
  const PageRange pages{1, 5};
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--pages", "1-5"});
  const Finished run = ScanAt(service, args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<ListedEntry> printed = ParseTsv(run.out);
  ASSERT_GE(printed.size(), 50u);  // ten numbers a page in the pool at least

  // Order across the lists: as the worker appends them.
  EXPECT_EQ(printed, AppendedEntries(service.endpoint(), GetParam().region, pages));
  // Each list as the window shows it.
  EXPECT_EQ(PerList(printed), WindowLists(service.endpoint(), GetParam().region, pages));
}

INSTANTIATE_TEST_SUITE_P(
    Regions, CliScanOutputTest,
    ::testing::Values(
        ScanCase{"ByName", {"--province", "江苏省", "--city", "苏州市"}, {"江苏省", "苏州市"}},
        ScanCase{"ByCode", {"--province", "600103", "--city", "0512"}, {"江苏省", "苏州市"}},
        ScanCase{"FirstCity", {"--province", "广东省"}, {"广东省", ""}},
        ScanCase{"LongNames",
                 {"--province", "新疆维吾尔自治区", "--city", "伊犁哈萨克自治州"},
                 {"新疆维吾尔自治区", "伊犁哈萨克自治州"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliJsonLinesTest, CarryTheSameEntriesWithTheirPages) {
  Simulator service;
  const std::vector<std::string> region = {"--province", "浙江省",  "--city",
                                           "宁波市",     "--pages", "3-6"};
  std::vector<std::string> jsonl = region;
  jsonl.insert(jsonl.end(), {"--format", "jsonl"});
  const Finished json_run = ScanAt(service, jsonl);
  const Finished tsv_run = ScanAt(service, region);
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  ASSERT_EQ(tsv_run.exit_code, 0) << tsv_run.err;

  const std::vector<JsonEntry> entries = ParseJsonLines(json_run.out);
  std::vector<ListedEntry> listed;
  int previous_page = 3;
  for (const JsonEntry& entry : entries) {
    listed.push_back(entry.entry);
    EXPECT_GE(entry.page, previous_page);
    EXPECT_LE(entry.page, 6);
    previous_page = entry.page;
  }
  EXPECT_EQ(previous_page, 6);
  EXPECT_EQ(listed, ParseTsv(tsv_run.out));
  // Each page's pool entries are the ten numbers the service offers on it.
  for (int page = 3; page <= 6; ++page) {
    std::vector<std::string> pool;
    for (const JsonEntry& entry : entries) {
      if (entry.page == page && entry.entry.list == ResultList::列表_号池) {
        pool.push_back(entry.entry.text.substr(0, entry.entry.text.find('|')));
      }
    }
    EXPECT_EQ(pool, sim::PageNumbers("600104", "574", page)) << "page " << page;
  }
}

// The pages that the simulator's log shows requested, in order.
std::vector<int> LoggedPages(const std::string& log_path) {
  // The body is a JSON string in the log, its quotes escaped.
  const std::string marker = R"(pageindex\":)";
  std::ifstream log(log_path);
  std::vector<int> pages;
  for (std::string line; std::getline(log, line);) {
    if (const auto at = line.find(marker); at != std::string::npos) {
      pages.push_back(std::stoi(line.substr(at + marker.size())));
    }
  }
  return pages;
}

struct StopCase {
  int signal;
  int exit_code;
  const char* name;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class CliStopSignalTest : public ::testing::TestWithParam<StopCase> {};

// The signal comes while page 1 or 2 is under way; that page ends with its
// entries printed and no further page is asked for.
TEST_P(CliStopSignalTest, EndsAfterTheCurrentPageWithItsEntries) {
  const std::string log_path = ::testing::TempDir() + "cli_stop_" + GetParam().name + ".log";
  std::remove(log_path.c_str());
  Simulator service({"--latency-ms", "300", "--log", log_path});
  ChildProcess scan(VOSTREL_SCAN_BINARY, {"--endpoint", service.endpoint(), "--province", "湖北省",
                                          "--format", "jsonl"});
  ASSERT_TRUE(scan.ReadLine(seconds(60)).has_value()) << "no entry of page 1";
  scan.Signal(GetParam().signal);
  const Finished run = scan.Finish(seconds(60));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.err;
  EXPECT_NE(run.err.find(std::string("stopped by ") + GetParam().name), std::string::npos)
      << run.err;

  const std::vector<JsonEntry> entries = ParseJsonLines(run.out);
  ASSERT_FALSE(entries.empty());
  const int last_page = entries.back().page;
  std::vector<int> expected_pages;
  for (int page = 1; page <= last_page; ++page) expected_pages.push_back(page);
  EXPECT_EQ(LoggedPages(log_path), expected_pages);
  std::vector<ListedEntry> printed;
  for (const JsonEntry& entry : entries) printed.push_back(entry.entry);
  EXPECT_EQ(printed, AppendedEntries(service.endpoint(), {"湖北省", ""}, {1, last_page}));
  std::remove(log_path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStopSignalTest,
                         ::testing::Values(StopCase{SIGINT, 130, "SIGINT"},
                                           StopCase{SIGTERM, 143, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that trickles in one byte a second would hold the first stop for
// minutes; a second signal abandons it.
TEST(CliSecondSignalTest, AbandonsThePageInFlight) {
  Simulator service({"--drip"});
  ChildProcess scan(VOSTREL_SCAN_BINARY,
                    {"--endpoint", service.endpoint(), "--province", "湖南省", "--pages", "1-3"},
                    {.stdout_file = "", .stderr_terminal = true});
  // The progress shows page 1 once the worker has passed its stop test for
  // it: from then on page 1 is asked for whatever the signals say.
  ASSERT_TRUE(scan.WaitForError("page 1 of 1-3", seconds(60)));
  // Signals do not queue: repeat until the program has taken two.
  for (int i = 0; i < 100 && !scan.Exited(); ++i) {
    scan.Signal(SIGINT);
    std::this_thread::sleep_for(milliseconds(300));
  }
  const Finished run = scan.Finish(seconds(30));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_NE(run.err.find("stopped by SIGINT after 1 of 3 pages"), std::string::npos) << run.err;
}

TEST(CliFailedPagesTest, AreCountedAndTheScanGoesOn) {
  struct Case {
    const char* option;
    std::size_t pages_with_entries;
  };
  // Of pages 1-5 the 3rd and 5th query fail: an error status whose body
  // still holds the numbers, or a connection closed without a reply.
  for (const Case c : {Case{"--fail-rate", 5}, Case{"--drop-rate", 3}}) {
    Simulator service({c.option, "0.4"});
    const Finished run =
        ScanAt(service, {"--province", "福建省", "--pages", "1-5", "--format", "jsonl"});
    EXPECT_EQ(run.exit_code, 8) << c.option << ": " << run.err;
    EXPECT_NE(run.err.find("2 of 5 pages failed"), std::string::npos) << run.err;
    std::set<int> pages;
    for (const JsonEntry& entry : ParseJsonLines(run.out)) pages.insert(entry.page);
    EXPECT_EQ(pages.size(), c.pages_with_entries) << c.option;
    EXPECT_TRUE(pages.contains(4)) << c.option;  // the scan went on after page 3
  }
}

TEST(CliErrorsTest, HaveTheirOwnExitCodesAndMessages) {
  Simulator service;
  Simulator without_cities({"--no-cities"});
  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(ClosedPort()) + std::string(kServicePath);
  struct Case {
    std::vector<std::string> args;
    const std::string* endpoint;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {{}, nullptr, 2, "nothing to do"},
      {{"--province", "广东省", "--colour"}, nullptr, 2, "unknown option --colour"},
      {{"--province", "广东省", "--format", "xml"}, nullptr, 2, "unknown format"},
      {{"--province", "广东省", "--pages", "9-1"}, nullptr, 3, "malformed page range \"9-1\""},
      {{"--province", "广东省", "--pages", "1-1001"}, nullptr, 3, "malformed page range"},
      {{"--province", "广东省", "--pages", "x"}, nullptr, 3, "malformed page range"},
      {{"--province", "火星省", "--list-cities"}, &service.endpoint(), 4, "unknown province"},
      {{"--province", "609901"}, &service.endpoint(), 4, "unknown province \"609901\""},
      {{"--province", "广东省", "--city", "火星市"},
       &service.endpoint(),
       5,
       "unknown city \"火星市\" in 广东省"},
      {{"--province", "广东省", "--city", "571"}, &service.endpoint(), 5, "unknown city"},
      {{"--province", "广东省", "--list-cities"},
       &unreachable,
       6,
       "cannot reach the number service at http://127.0.0.1:"},
      {{"--province", "广东省"}, &unreachable, 6, "cannot reach the number service"},
      {{"--province", "广东省", "--list-cities"},
       &without_cities.endpoint(),
       7,
       "listed no cities for 广东省"},
      {{"--province", "广东省", "--city", "广州市"},
       &without_cities.endpoint(),
       7,
       "listed no cities for 广东省"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (c.endpoint != nullptr) args.insert(args.end(), {"--endpoint", *c.endpoint});
    const Finished run = Scan(args);
    std::string shown;
    for (const std::string& arg : args) shown += arg + ' ';
    EXPECT_EQ(run.exit_code, c.exit_code) << shown << "\n" << run.err;
    EXPECT_TRUE(run.err.starts_with("vostrel-scan: ")) << shown << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << "\n" << run.err;
    EXPECT_EQ(run.out, "") << shown;
  }
}

TEST(CliProgressTest, ShowsOnATerminalAndIsGoneAtTheEnd) {
  Simulator service;
  const Finished run = ScanAt(service, {"--province", "四川省", "--pages", "4-6"},
                              {.stdout_file = "", .stderr_terminal = true});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("page 4 of 4-6 (0/3 done), 0 entries, 0 failed"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("page 6 of 4-6 (3/3 done), " + std::to_string(Lines(run.out).size()) +
                         " entries, 0 failed"),
            std::string::npos)
      << run.err;
  // Each progress line is taken off before entries are printed, and at the end.
  EXPECT_TRUE(run.err.ends_with("\r\033[K")) << run.err;
}

// An entry that cannot be written stops the scan: nothing is lost silently.
TEST(CliOutputTest, AFailedWriteStopsTheScan) {
  const std::string log_path = ::testing::TempDir() + "cli_output_failed.log";
  std::remove(log_path.c_str());
  Simulator service({"--log", log_path});
  const Finished scan = ScanAt(service, {"--province", "云南省"},
                               {.stdout_file = "/dev/full", .stderr_terminal = false});
  EXPECT_EQ(scan.exit_code, 1) << scan.err;
  EXPECT_NE(scan.err.find("vostrel-scan: cannot write to standard output"), std::string::npos)
      << scan.err;
  EXPECT_EQ(LoggedPages(log_path), std::vector<int>{1});
  std::remove(log_path.c_str());

  const Finished list =
      Scan({"--list-provinces"}, {.stdout_file = "/dev/full", .stderr_terminal = false});
  EXPECT_EQ(list.exit_code, 1) << list.err;
}

TEST(CliHelpTest, PrintsTheUsageAndSucceeds) {
  const Finished run = Scan({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("--province P [--city C] [--pages A-B] [--format tsv|jsonl]"),
            std::string::npos);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace vostrel::testing
