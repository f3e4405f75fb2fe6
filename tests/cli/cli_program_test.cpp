// vostrel-scan as a program, against the simulator on a loopback port: the
// list commands, scans compared with the window's own code path, the JSON
// lines, the stop signals and the errors with their exit codes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "case_name.h"
#include "child_process.h"
#include "loopback_port.h"
#include "loopback_service.h"
#include "number-service/inventory.h"
#include "number-service/simulator_launch.h"
#include "raw_server.h"
#include "scoped_variable.h"
#include "service/service.h"
#include "vostrel_version.h"
#include "wait_for.h"
#include "window_reference.h"

namespace vostrel::test {
namespace {

using sim::SimulatorProcess;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// How soon a stop that needs no page to finish must end the program. The
// watchdog of a run that ignores the stop is far longer, and far shorter
// than the minutes a drip-fed reply takes.
constexpr milliseconds kStopBound{1000};
constexpr seconds kStopWatchdog{10};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

Finished Scan(std::vector<std::string> args, const Streams& streams = {}) {
  return RunProgram(VOSTREL_SCAN_BINARY, args, streams);
}

Finished ScanAt(const SimulatorProcess& service, std::vector<std::string> args,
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
  SimulatorProcess service;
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
  SimulatorProcess service;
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

// Shapes narrow the program's output as the window's find bar narrows its
// lists, when typed before the scan.
TEST(CliMatchWindowTest, EqualsTheWindowsNarrowedListsEntryForEntry) {
  SimulatorProcess service;
  const std::string shapes = "*AA* *ABAB -*4*";
  const Finished run = ScanAt(
      service, {"--province", "江苏省", "--city", "苏州市", "--pages", "1-8", "--match", shapes});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::array<std::vector<std::string>, 5> printed = PerList(ParseTsv(run.out));
  ASSERT_GE(printed[0].size(), 5u);
  EXPECT_EQ(printed, WindowLists(service.endpoint(), {"江苏省", "苏州市"}, {1, 8}, shapes));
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
    test::CaseName());

TEST(CliJsonLinesTest, CarryTheSameEntriesWithTheirPages) {
  SimulatorProcess service;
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

// A request of the simulator's log, out of its JSON body.
struct LoggedQuery {
  std::string function;  // getProvinceAndCityCode or queryKingCardNumber
  std::string province;
  std::string area;  // page queries only
  int page = 0;      // page queries only
  bool operator==(const LoggedQuery&) const = default;
};

void PrintTo(const LoggedQuery& q, std::ostream* out) {
  *out << q.function << ' ' << q.province << ' ' << q.area << ' ' << q.page;
}

std::vector<LoggedQuery> LoggedQueries(const std::string& log_path) {
  std::ifstream log(log_path);
  std::vector<LoggedQuery> queries;
  for (std::string line; std::getline(log, line);) {
    const QJsonObject logged = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    const QJsonObject body = QJsonDocument::fromJson(logged["body"].toString().toUtf8()).object();
    const QJsonObject content = body["requestContent"].toObject();
    queries.push_back({body["headerInfo"].toObject()["functionCode"].toString().toStdString(),
                       content["provincecode"].toString().toStdString(),
                       content["areacode"].toString().toStdString(), content["pageindex"].toInt()});
  }
  return queries;
}

LoggedQuery CityQuery(const std::string& province) {
  return {"getProvinceAndCityCode", province, "", 0};
}

LoggedQuery PageQuery(const std::string& province, const std::string& area, int page) {
  return {"queryKingCardNumber", province, area, page};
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
  SimulatorProcess service({"--latency-ms", "300", "--log", log_path});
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
                         test::CaseName());

// A reply that trickles in one byte a second would hold the first stop for
// minutes; a second signal abandons it.
TEST(CliSecondSignalTest, AbandonsThePageInFlight) {
  SimulatorProcess service({"--drip"});
  ChildProcess scan(VOSTREL_SCAN_BINARY,
                    {"--endpoint", service.endpoint(), "--province", "湖南省", "--pages", "1-3"},
                    {.stdout_file = "", .stderr_terminal = true});
  // The progress shows page 1 once the worker has passed its stop test for
  // it: from then on page 1 is asked for whatever the signals say.
  ASSERT_TRUE(scan.WaitForError("page 1 of 1-3", seconds(60)));
  // Signals do not queue: repeat until the program has taken two.
  WaitFor([&] { return scan.Exited(); }, seconds(30),
          [&] {
            scan.Signal(SIGINT);
            std::this_thread::sleep_for(milliseconds(300));
          });
  const Finished run = scan.Finish(seconds(30));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_NE(run.err.find("stopped by SIGINT after 1 of 3 pages"), std::string::npos) << run.err;
}

// A stop during the second signal's page: the first signal of either kind
// lets the page go on, the other abandons it at once, even while its reply
// trickles in, and the first decides the exit status.
TEST(CliSecondSignalTest, EndsTheProgramWithinASecondOfIt) {
  SimulatorProcess service({"--drip"});
  ChildProcess scan(VOSTREL_SCAN_BINARY,
                    {"--endpoint", service.endpoint(), "--province", "湖南省", "--pages", "1-3"},
                    {.stdout_file = "", .stderr_terminal = true});
  ASSERT_TRUE(scan.WaitForError("page 1 of 1-3", seconds(60)));
  scan.Signal(SIGINT);
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_FALSE(scan.Exited()) << "the first signal did not let the page go on";
  const auto signalled = steady_clock::now();
  scan.Signal(SIGTERM);
  const Finished run = scan.Finish(kStopWatchdog);
  const auto took = steady_clock::now() - signalled;
  ASSERT_FALSE(run.timed_out) << "the page went on after the second signal";
  EXPECT_LT(took, kStopBound);
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_NE(run.err.find("stopped by SIGINT after 1 of 3 pages"), std::string::npos) << run.err;
}

// Whether a connection to `port` of this machine is established: a request
// to the service there is under way.
bool ConnectedTo(int port) {
  std::ifstream table("/proc/net/tcp");
  char remote_port[8];
  std::snprintf(remote_port, sizeof remote_port, ":%04X", port);
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (remote.ends_with(remote_port) && state == "01") return true;  // ESTABLISHED
  }
  return false;
}

struct LookupStopCase {
  const char* name;
  std::vector<std::string> args;
  int signal;
  int exit_code;
  const char* message;
};

void PrintTo(const LookupStopCase& c, std::ostream* out) { *out << c.name; }

class CliLookupStopTest : public ::testing::TestWithParam<LookupStopCase> {};

// The service drips the city list out over minutes: one signal ends every
// kind of run at once, with the stop's message and status, and nothing
// printed.
TEST_P(CliLookupStopTest, EndsTheProgramWithinASecondOfOneSignal) {
  const LookupStopCase& c = GetParam();
  SimulatorProcess service({"--drip-cities"});
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--endpoint", service.endpoint()});
  ChildProcess scan(VOSTREL_SCAN_BINARY, args);
  ASSERT_TRUE(WaitFor([&] { return ConnectedTo(service.port()); }, seconds(60)))
      << "no city lookup under way";
  const auto signalled = steady_clock::now();
  scan.Signal(c.signal);
  const Finished run = scan.Finish(kStopWatchdog);
  const auto took = steady_clock::now() - signalled;
  ASSERT_FALSE(run.timed_out) << "the lookup went on after the signal";
  EXPECT_LT(took, kStopBound);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_EQ(run.err, std::string("vostrel-scan: ") + c.message + "\n");
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliLookupStopTest,
    ::testing::Values(
        LookupStopCase{.name = "ListCities",
                       .args = {"--province", "广东省", "--list-cities"},
                       .signal = SIGINT,
                       .exit_code = 130,
                       .message = "stopped by SIGINT before the city list came"},
        LookupStopCase{
            .name = "OneCity",
            .args = {"--province", "广东省", "--city", "深圳市", "--pages", "1"},
            .signal = SIGTERM,
            .exit_code = 143,
            .message = "stopped by SIGTERM before the first page (pages done in all: 0)"},
        LookupStopCase{.name = "EveryCity",
                       .args = {"--province", "广东省", "--city", "all", "--pages", "1"},
                       .signal = SIGINT,
                       .exit_code = 130,
                       .message = "stopped by SIGINT before the first page (pages done in all: 0)"},
        LookupStopCase{
            .name = "EveryProvince",
            .args = {"--province", "all", "--pages", "1"},
            .signal = SIGTERM,
            .exit_code = 143,
            .message = "stopped by SIGTERM before the first page (pages done in all: 0)"}),
    test::CaseName());

TEST(CliFailedPagesTest, AreCountedAndTheScanGoesOn) {
  struct Case {
    const char* option;
    std::size_t pages_with_entries;
  };
  // Of pages 1-5 the 3rd and 5th query fail: an error status whose body
  // still holds the numbers, or a connection closed without a reply.
  for (const Case c : {Case{"--fail-rate", 5}, Case{"--drop-rate", 3}}) {
    SimulatorProcess service({c.option, "0.4"});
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

// Only a 2xx reply delivers a page: any other final status, such as a
// redirect that was not followed, fails it.
TEST(CliFailedPagesTest, AreThoseWhoseFinalStatusIsNot2xx) {
  struct Case {
    int status;
    bool failed;
  };
  for (const Case c :
       {Case{204, false}, Case{299, false}, Case{300, true}, Case{304, true}, Case{399, true}}) {
    RawServer service([&c](RawConnection& connection) {
      // City queries get the simulator's cities; pages come with no body.
      const bool page = PageOf(connection.request()) >= 0;
      const std::string body = page ? "" : sim::CityReply("600101");
      connection.Send("HTTP/1.1 " + std::to_string(page ? c.status : 200) +
                      " Reply\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    const Finished run =
        Scan({"--endpoint", service.Url(kServicePath), "--province", "广东省", "--pages", "1-2"});
    EXPECT_EQ(run.exit_code, c.failed ? 8 : 0) << c.status << ": " << run.err;
    EXPECT_EQ(run.err.find("2 of 2 pages failed") != std::string::npos, c.failed)
        << c.status << ": " << run.err;
  }
}

// --endpoint is UTF-8 like every argument: its path goes out escaped from
// those bytes, as the service's log shows.
TEST(CliEndpointTest, GoesOutAsItsUtf8BytesEscaped) {
  const std::string log_path = ::testing::TempDir() + "cli_endpoint_utf8.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--log", log_path});
  const Finished run =
      Scan({"--endpoint", service.address() + "/测试", "--province", "广东省", "--list-cities"});
  EXPECT_NE(run.err.find("/%E6%B5%8B%E8%AF%95"), std::string::npos) << run.err;
  std::ifstream log(log_path);
  std::string line;
  ASSERT_TRUE(std::getline(log, line)) << "no request logged";
  const QJsonObject logged = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
  EXPECT_EQ(logged["path"].toString().toStdString(), "/%E6%B5%8B%E8%AF%95") << line;
  std::remove(log_path.c_str());
}

TEST(CliErrorsTest, HaveTheirOwnExitCodesAndMessages) {
  SimulatorProcess service;
  SimulatorProcess without_cities({"--no-cities"});
  const std::string unreachable =
      "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + std::string(kServicePath);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
    const std::string* endpoint = nullptr;  // given as --endpoint after `args`
  };
  const Case cases[] = {
      {.args = {}, .exit_code = 2, .message = "nothing to do"},
      {.args = {"--province", "广东省", "--colour"},
       .exit_code = 2,
       .message = "unknown option --colour"},
      {.args = {"--province", "广东省", "--format", "xml"},
       .exit_code = 2,
       .message = "unknown format"},
      {.args = {"--province", "广东省", "--pages", "9-1"},
       .exit_code = 3,
       .message = "malformed page range \"9-1\""},
      {.args = {"--province", "广东省", "--pages", "1-1001"},
       .exit_code = 3,
       .message = "malformed page range"},
      {.args = {"--province", "广东省", "--pages", "x"},
       .exit_code = 3,
       .message = "malformed page range"},
      {.args = {"--province", "广东省", "--pages", "0"},
       .exit_code = 3,
       .message = "or one page N"},
      {.args = {"--province", "广东省", "--", "--pages", "2"},
       .exit_code = 2,
       .message = "unexpected argument --pages"},
      {.args = {"--version", "--province", "广东省"},
       .exit_code = 2,
       .message = "--version takes no other option"},
      {.args = {"--province", "all", "--city", "广州市"},
       .exit_code = 2,
       .message = "--province all takes no --city"},
      {.args = {"--province", "all", "--list-cities"},
       .exit_code = 2,
       .message = "--list-cities takes one province"},
      {.args = {"--province", "广东省", "--match", "*88x8"},
       .exit_code = 2,
       .message = "--match: position 4: \"x\" has no place in a shape"},
      {.args = {"--province", "广东省", "--match", "8888, -"},
       .exit_code = 2,
       .message = "--match: position 7: \"-\" with no shape after it"},
      {.args = {"--province", "广东省", "--list-cities", "--match", "*8"},
       .exit_code = 2,
       .message = "--list-cities does not take --match"},
      {.args = {"--province", "广东省", "--jobs", "2"},
       .exit_code = 2,
       .message = "--jobs takes a sweep: --city all or --province all"},
      {.args = {"--province", "广东省", "--city", "广州市", "--jobs", "1"},
       .exit_code = 2,
       .message = "--jobs takes a sweep"},
      {.args = {"--province", "广东省", "--city", "all", "--jobs", "0"},
       .exit_code = 2,
       .message = "--jobs takes a number from 1 to 8"},
      {.args = {"--province", "all", "--jobs", "9"},
       .exit_code = 2,
       .message = "--jobs takes a number from 1 to 8"},
      {.args = {"--province", "all", "--jobs", "2x"},
       .exit_code = 2,
       .message = "--jobs takes a number from 1 to 8"},
      {.args = {"--province", "火星省", "--list-cities"},
       .exit_code = 4,
       .message = "unknown province",
       .endpoint = &service.endpoint()},
      {.args = {"--province", "609901"},
       .exit_code = 4,
       .message = "unknown province \"609901\"",
       .endpoint = &service.endpoint()},
      {.args = {"--province", "广东省", "--city", "火星市"},
       .exit_code = 5,
       .message = "unknown city \"火星市\" in 广东省",
       .endpoint = &service.endpoint()},
      {.args = {"--province", "广东省", "--city", "571"},
       .exit_code = 5,
       .message = "unknown city",
       .endpoint = &service.endpoint()},
      {.args = {"--province", "广东省", "--list-cities"},
       .exit_code = 6,
       .message = "cannot reach the number service at http://127.0.0.1:",
       .endpoint = &unreachable},
      {.args = {"--province", "广东省"},
       .exit_code = 6,
       .message = "cannot reach the number service",
       .endpoint = &unreachable},
      {.args = {"--province", "广东省", "--list-cities"},
       .exit_code = 7,
       .message = "listed no cities for 广东省 (HTTP status 200)",
       .endpoint = &without_cities.endpoint()},
      {.args = {"--province", "广东省", "--city", "广州市"},
       .exit_code = 7,
       .message = "listed no cities for 广东省",
       .endpoint = &without_cities.endpoint()},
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

// The simulator on the service's own port of a loopback address that is not
// the build's default: 127.0.0.2, or the next one where the port is free.
struct HostedSimulator {
  std::string host;
  std::string log_path;
  std::unique_ptr<SimulatorProcess> simulator;
};

HostedSimulator SimulatorOnServicePort(const std::string& log_name) {
  const std::string log_path = ::testing::TempDir() + log_name;
  for (int last = 2; last < 32; ++last) {
    const std::string host = "127.0.0." + std::to_string(last);
    std::remove(log_path.c_str());
    try {
      return {host, log_path,
              std::make_unique<SimulatorProcess>(std::vector<std::string>{
                  "--host", host, "--port", std::to_string(kServicePort), "--log", log_path})};
    } catch (const std::runtime_error&) {
      // The port is taken there: another test program has it.
    }
  }
  throw std::runtime_error("no loopback address with the service port free");
}

// A configuration folder holding vostrel/vostrel.conf with `content`.
std::string ConfigHome(const std::string& name, const std::string& content) {
  const std::filesystem::path home = ::testing::TempDir() + name;
  std::filesystem::create_directories(home / "vostrel");
  std::ofstream(home / "vostrel" / "vostrel.conf") << content;
  return home.string();
}

// Where a run of vostrel-scan finds its service host; a source left out
// stays as the test suite sets it (no variable, a folder without the file).
struct HostSetting {
  std::optional<std::string> option = {};
  std::optional<std::string> environment = {};
  std::optional<std::string> config_home = {};
};

Finished ScanWith(const HostSetting& setting, std::vector<std::string> args) {
  std::optional<ScopedVariable> environment;
  std::optional<ScopedVariable> config_home;
  if (setting.environment)
    environment.emplace("VOSTREL_SERVICE_HOST", setting.environment->c_str());
  if (setting.config_home) config_home.emplace("XDG_CONFIG_HOME", setting.config_home->c_str());
  if (setting.option) args.insert(args.end(), {"--service-host", *setting.option});
  return Scan(args);
}

TEST(CliServiceHostTest, ReachesTheHostOfEachSource) {
  const HostedSimulator service = SimulatorOnServicePort("cli_service_host.log");
  const HostSetting settings[] = {
      {.option = service.host},
      {.environment = service.host},
      {.config_home =
           ConfigHome("cli_service_host_file", "[service]\nservice_host = " + service.host + "\n")},
  };
  for (std::size_t i = 0; i < std::size(settings); ++i) {
    const Finished run = ScanWith(settings[i], {"--province", "广东省", "--pages", "7-7"});
    EXPECT_EQ(run.exit_code, 0) << "source " << i << ": " << run.err;
    EXPECT_FALSE(run.out.empty()) << "source " << i;
    EXPECT_EQ(LoggedPages(service.log_path), std::vector<int>(i + 1, 7)) << "source " << i;
  }

  // Other errors name the endpoint at the host that was chosen.
  const Finished unreachable =
      ScanWith({.option = "127.255.0.254"}, {"--province", "广东省", "--list-cities"});
  EXPECT_EQ(unreachable.exit_code, 6) << unreachable.err;
  EXPECT_NE(unreachable.err.find("cannot reach the number service at http://127.255.0.254:9092" +
                                 std::string(kServicePath)),
            std::string::npos)
      << unreachable.err;
}

TEST(CliServiceHostTest, RefusesAnythingButAHostAndAsksNothing) {
  const HostedSimulator service = SimulatorOnServicePort("cli_service_host_refused.log");
  const std::string& host = service.host;
  const std::string long_name = std::string(63, 'a') + '.' + std::string(63, 'b') + '.' +
                                std::string(63, 'c') + '.' + std::string(62, 'd') + 'e';
  // Without the check this one would reach the simulator: the service's path,
  // then a query that swallows the rest of the endpoint.
  const std::string path = host + ":" + std::to_string(kServicePort) + kServicePath + "?";
  // Numeric forms that the resolver would read as the simulator's address.
  const int last_part = std::stoi(host.substr(host.rfind('.') + 1));
  char hex_whole[16];
  char hex_last[16];
  std::snprintf(hex_whole, sizeof hex_whole, "0x7f0000%02x", last_part);
  std::snprintf(hex_last, sizeof hex_last, "127.0.0.0x%x", last_part);
  const std::string bad_file =
      ConfigHome("cli_bad_service_host_file", "[service]\nservice_host=" + host + ":9092\n");
  const std::string broken_file = ConfigHome("cli_broken_config_file", "[service\n");
  struct Case {
    HostSetting setting;
    std::string message;
  };
  const Case cases[] = {
      {{.option = path}, "service host \"" + path + "\" from --service-host is not a host name"},
      {{.environment = "http://" + host},
       "service host \"http://" + host + "\" from VOSTREL_SERVICE_HOST"},
      {{.option = host + ":9092", .environment = host},
       "service host \"" + host + ":9092\" from --service-host"},
      {{.option = host + " "}, "service host \"" + host + " \" from --service-host"},
      {{.option = host + "\n"}, "service host \"" + host + "\\n\" from --service-host"},
      {{.environment = ""}, "service host \"\" from VOSTREL_SERVICE_HOST"},
      {{.option = long_name}, "service host \"" + long_name + "\" from --service-host"},
      {{.option = hex_whole},
       "service host \"" + std::string(hex_whole) + "\" from --service-host"},
      {{.environment = hex_last},
       "service host \"" + std::string(hex_last) + "\" from VOSTREL_SERVICE_HOST"},
      {{.config_home = bad_file},
       "service host \"" + host + ":9092\" from service_host in [service] of " + bad_file +
           "/vostrel/vostrel.conf"},
      {{.config_home = broken_file},
       "configuration file " + broken_file + "/vostrel/vostrel.conf is not a valid INI file"},
  };
  for (const Case& c : cases) {
    const Finished run = ScanWith(c.setting, {"--province", "广东省", "--pages", "1-1"});
    EXPECT_EQ(run.exit_code, 2) << c.message << "\n" << run.err;
    EXPECT_TRUE(run.err.starts_with("vostrel-scan: " + c.message)) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  // The province table needs no service, so no host either.
  EXPECT_EQ(ScanWith({.environment = "bad host"}, {"--list-provinces"}).exit_code, 0);

  std::ifstream log(service.log_path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "");
}

TEST(CliProgressTest, ShowsOnATerminalAndIsGoneAtTheEnd) {
  SimulatorProcess service;
  const Finished run = ScanAt(service, {"--province", "四川省", "--pages", "4-6"},
                              {.stdout_file = "", .stderr_terminal = true});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("四川省 " + sim::Cities("600201").front().name +
                         ": page 4 of 4-6 (0/3 done), 0 entries, 0 failed"),
            std::string::npos)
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
  SimulatorProcess service({"--log", log_path});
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
  for (const char* option :
       {"--province P [--city C] [--pages A-B] [--format tsv|jsonl|csv]", "--version", "--pages N",
        "csv: RFC 4180", "ends the options", "all: every city", "all: every province",
        "[--match SHAPES]", "-SHAPE excludes"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(run.err, "");
}

TEST(CliVersionTest, PrintsTheProgramsVersion) {
  const Finished run = Scan({"--version"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, std::string("vostrel-scan ") + kVostrelVersion + "\n");
  EXPECT_EQ(run.err, "");
}

std::string Code(const sim::City& city) { return std::to_string(std::stoi(city.area_code)); }

// "--pages N" asks for page N alone; "--" ends the options.
TEST(CliOnePageTest, AsksForThatPageAlone) {
  const std::string log_path = ::testing::TempDir() + "cli_one_page.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--log", log_path});
  const Finished run = Scan({"--endpoint", service.endpoint(), "--province", "江苏省", "--city",
                             "苏州市", "--pages", "7", "--format", "jsonl", "--"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Before the reference scan below adds its own requests to the log.
  EXPECT_EQ(LoggedQueries(log_path),
            (std::vector<LoggedQuery>{CityQuery("600103"), PageQuery("600103", "512", 7)}));
  const std::vector<JsonEntry> entries = ParseJsonLines(run.out);
  std::vector<ListedEntry> printed;
  for (const JsonEntry& entry : entries) {
    EXPECT_EQ(entry.page, 7);
    printed.push_back(entry.entry);
  }
  EXPECT_EQ(printed, AppendedEntries(service.endpoint(), {"江苏省", "苏州市"}, {7, 7}));
  std::remove(log_path.c_str());
}

// Every city of the province in the service's order, each over the pages,
// each entry with its own city.
TEST(CliEveryCityTest, WalksTheCitiesInTheServicesOrder) {
  const std::string log_path = ::testing::TempDir() + "cli_every_city.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--log", log_path});
  const Finished run = ScanAt(service, {"--province", "广东省", "--city", "all", "--pages", "2-3"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<LoggedQuery> queries = LoggedQueries(log_path);  // before the reference scans

  const std::vector<sim::City>& cities = sim::Cities("600101");
  ASSERT_GE(cities.size(), 3u);
  std::vector<LoggedQuery> expected_queries{CityQuery("600101")};
  std::vector<ListedEntry> expected_entries;
  for (const sim::City& city : cities) {
    for (int page : {2, 3}) expected_queries.push_back(PageQuery("600101", Code(city), page));
    const auto entries = AppendedEntries(service.endpoint(), {"广东省", city.name}, {2, 3});
    expected_entries.insert(expected_entries.end(), entries.begin(), entries.end());
  }
  EXPECT_EQ(queries, expected_queries);
  EXPECT_EQ(ParseTsv(run.out), expected_entries);
  std::remove(log_path.c_str());
}

// Every province of the table in its order, each with its first city.
TEST(CliEveryProvinceTest, WalksTheProvincesInTheTablesOrder) {
  const std::string log_path = ::testing::TempDir() + "cli_every_province.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--log", log_path});
  const Finished run = ScanAt(service, {"--province", "all", "--pages", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<LoggedQuery> queries = LoggedQueries(log_path);  // before the reference scans

  std::vector<LoggedQuery> expected_queries;
  std::vector<ListedEntry> expected_entries;
  for (const std::string& line : Lines(Scan({"--list-provinces"}).out)) {
    const std::string code = line.substr(0, line.find('\t'));
    const std::string name = line.substr(line.find('\t') + 1);
    expected_queries.push_back(CityQuery(code));
    expected_queries.push_back(PageQuery(code, Code(sim::Cities(code).front()), 1));
    const auto entries = AppendedEntries(service.endpoint(), {name, ""}, {1, 1});
    expected_entries.insert(expected_entries.end(), entries.begin(), entries.end());
  }
  ASSERT_EQ(expected_queries.size(), 62u);
  EXPECT_EQ(queries, expected_queries);
  EXPECT_EQ(ParseTsv(run.out), expected_entries);
  std::remove(log_path.c_str());
}

// A city whose name holds a comma, a quote and a bar, and a plain one; the
// numbers of each page are chosen so that the lists they land in are plain.
TEST(CliCsvTest, WritesTheEntriesAsRfc4180RecordsInTheOrderFound) {
  LoopbackService service;
  service.SetResponder([](const ReceivedRequest& request) -> std::string {
    if (request.body.find("getProvinceAndCityCode") != std::string::npos) {
      return R"({"list":[{"areaName":"甲,"乙"|丙","areaCode":"0101"},)"
             R"({"areaName":"丁市","areaCode":"202"}]})";
    }
    // 18866612345: 666, 8866 and 123; 13579246801 and 15012345678 (123)
    if (request.body.find(R"("areacode":"101")") != std::string::npos) {
      return R"({"numbers":["13579246801","18866612345"]})";
    }
    return R"({"numbers":["15012345678"]})";
  });
  const Finished run = Scan({"--endpoint", service.endpoint(), "--province", "广东省", "--city",
                             "all", "--pages", "1", "--format", "csv"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "list,number,province,city\r\n"
            "pool,13579246801,广东省,\"甲,\"\"乙\"\"|丙\"\r\n"
            "pool,18866612345,广东省,\"甲,\"\"乙\"\"|丙\"\r\n"
            "3A,18866612345,广东省,\"甲,\"\"乙\"\"|丙\"\r\n"
            "AABB,18866612345,广东省,\"甲,\"\"乙\"\"|丙\"\r\n"
            "ABC,18866612345,广东省,\"甲,\"\"乙\"\"|丙\"\r\n"
            "pool,15012345678,广东省,丁市\r\n"
            "ABC,15012345678,广东省,丁市\r\n");
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[1].body.find(
                R"("pageindex":1,"pagesize":10,"provincecode":"600101","areacode":"101")"),
            std::string::npos);
  EXPECT_NE(requests[2].body.find(R"("areacode":"202")"), std::string::npos);
}

// City names that a spreadsheet program would run as formulas: each comes out
// after an apostrophe, in the records of the entries that the default output
// lists ("list<TAB>number|province|city").
TEST(CliCsvTest, WritesANameThatStartsAFormulaAfterAnApostrophe) {
  SimulatorProcess service({"--formula-city-names"});
  const std::vector<std::string> scan = {"--province", "上海市", "--city", "all", "--pages", "1"};
  std::vector<std::string> csv_scan = scan;
  csv_scan.insert(csv_scan.end(), {"--format", "csv"});
  const Finished tsv = ScanAt(service, scan);
  const Finished csv = ScanAt(service, csv_scan);
  ASSERT_EQ(tsv.exit_code, 0) << tsv.err;
  ASSERT_EQ(csv.exit_code, 0) << csv.err;

  std::string expected = "list,number,province,city\r\n";
  std::set<std::string> cities;
  for (const std::string& line : Lines(tsv.out)) {
    const auto tab = line.find('\t');
    const auto bar = line.find('|', tab);
    const auto second_bar = line.find('|', bar + 1);
    ASSERT_NE(second_bar, std::string::npos) << line;
    const std::string city = line.substr(second_bar + 1);
    cities.insert(city);
    expected += line.substr(0, tab) + ',' + line.substr(tab + 1, bar - tab - 1) + ',' +
                line.substr(bar + 1, second_bar - bar - 1) + ",'" + city + "\r\n";
  }
  EXPECT_EQ(cities, (std::set<std::string>{"=1+2", "@SUM(A1)", "+1", "-2+3"}));
  EXPECT_EQ(csv.out, expected);
}

// The number of an output line in the format; empty for the CSV header.
std::string NumberOf(const std::string& line, const std::string& format) {
  if (format == "tsv") {
    const auto tab = line.find('\t');
    return line.substr(tab + 1, line.find('|') - tab - 1);
  }
  if (format == "jsonl") {
    const std::string key = R"("number":")";
    const auto at = line.find(key) + key.size();
    return line.substr(at, line.find('"', at) - at);
  }
  if (line == "list,number,province,city\r") return "";
  const auto comma = line.find(',');
  return line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
}

// A shape list and, worked out by hand, which numbers have its shapes.
struct MatchCase {
  const char* name;
  const char* shapes;
  bool (*has_shape)(const std::string& number);
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class CliMatchTest : public ::testing::TestWithParam<MatchCase> {};

// The output with --match is the output without it, less the lines whose
// number lacks the shapes, in every format and every list.
TEST_P(CliMatchTest, PrintsOnlyTheEntriesOfItsShapes) {
  SimulatorProcess service;
  for (const std::string format : {"tsv", "jsonl", "csv"}) {
    std::vector<std::string> args = {"--province", "浙江省", "--city",   "宁波市",
                                     "--pages",    "1-20",   "--format", format};
    const Finished all = ScanAt(service, args);
    args.insert(args.end(), {"--match", GetParam().shapes});
    const Finished matched = ScanAt(service, args);
    ASSERT_EQ(all.exit_code, 0) << all.err;
    ASSERT_EQ(matched.exit_code, 0) << matched.err;

    std::vector<std::string> expected;
    int lucky_kept = 0;
    for (const std::string& line : Lines(all.out)) {
      const std::string number = NumberOf(line, format);
      if (!number.empty() && !GetParam().has_shape(number)) continue;
      expected.push_back(line);
      lucky_kept += !number.empty() && line.find("pool") == std::string::npos;
    }
    EXPECT_EQ(Lines(matched.out), expected) << format;
    // The shapes keep some entries of the pool and of the other lists, not all.
    EXPECT_LT(expected.size(), Lines(all.out).size()) << format;
    EXPECT_GT(lucky_kept, 0) << format;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CliMatchTest,
    ::testing::Values(
        MatchCase{"LastDigit", "*7", [](const std::string& n) { return n.ends_with('7'); }},
        MatchCase{"AnEightButNoFour", " *8*, -*4* ",
                  [](const std::string& n) {
                    return n.find('8') != std::string::npos && n.find('4') == std::string::npos;
                  }},
        MatchCase{"LastTwoEqual", "*aa",
                  [](const std::string& n) { return n[n.size() - 1] == n[n.size() - 2]; }}),
    test::CaseName());

// The service answers page queries alternately with and without an error:
// the second page of every city fails, and the count spans all of them.
TEST(CliEveryCityTest, CountsTheFailedPagesOverAllCities) {
  SimulatorProcess service({"--fail-rate", "0.5"});
  const Finished run = ScanAt(service, {"--province", "广东省", "--city", "all", "--pages", "1-2"});
  const std::size_t cities = sim::Cities("600101").size();
  EXPECT_EQ(run.exit_code, 8) << run.err;
  EXPECT_NE(
      run.err.find(std::to_string(cities) + " of " + std::to_string(2 * cities) + " pages failed"),
      std::string::npos)
      << run.err;
}

// The signal comes while a page of the second city is under way: the scan
// ends after that page and says where it was.
TEST(CliEveryCityTest, StopsAfterThePageInProgressAndSaysWhere) {
  const std::string log_path = ::testing::TempDir() + "cli_every_city_stop.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--latency-ms", "200", "--log", log_path});
  const std::vector<sim::City>& cities = sim::Cities("600101");
  ChildProcess scan(VOSTREL_SCAN_BINARY, {"--endpoint", service.endpoint(), "--province", "广东省",
                                          "--city", "all", "--pages", "1-5", "--format", "jsonl"});
  const std::string second_city = "\"city\":\"" + cities[1].name + "\"";
  std::string seen;
  while (seen.find(second_city) == std::string::npos) {
    const std::optional<std::string> line = scan.ReadLine(seconds(60));
    ASSERT_TRUE(line.has_value()) << "no entry of the second city";
    seen += *line + '\n';
  }
  scan.Signal(SIGINT);
  const Finished run = scan.Finish(seconds(60));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 130) << run.err;

  const std::vector<JsonEntry> entries = ParseJsonLines(seen + run.out);
  ASSERT_FALSE(entries.empty());
  const int last_page = entries.back().page;
  EXPECT_NE(run.err.find("stopped by SIGINT after " + std::to_string(last_page) +
                         " of 5 pages of 广东省 " + cities[1].name + ", at page " +
                         std::to_string(last_page) +
                         " (pages done in all: " + std::to_string(5 + last_page) + ")"),
            std::string::npos)
      << run.err;
  const std::vector<LoggedQuery> queries = LoggedQueries(log_path);
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.back(), PageQuery("600101", Code(cities[1]), last_page));
  EXPECT_EQ(queries.size(), 1u + 5u + static_cast<std::size_t>(last_page));
  std::remove(log_path.c_str());
}

// What the city lookup itself got is what the message says: one request.
TEST(CliNoCitiesTest, ReportsTheLookupsOwnStatusAfterOneRequest) {
  const std::string log_path = ::testing::TempDir() + "cli_no_cities.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--no-cities", "--log", log_path});
  const Finished run = ScanAt(service, {"--province", "广东省", "--list-cities"});
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_NE(run.err.find("listed no cities for 广东省 (HTTP status 200)"), std::string::npos)
      << run.err;
  EXPECT_EQ(LoggedQueries(log_path), std::vector<LoggedQuery>{CityQuery("600101")});
  std::remove(log_path.c_str());
}

// A walk over all provinces passes by those without cities and says so.
TEST(CliEveryProvinceTest, SkipsProvincesWithoutCities) {
  SimulatorProcess service({"--no-cities"});
  const Finished run = ScanAt(service, {"--province", "all", "--pages", "1"});
  EXPECT_EQ(run.exit_code, 7) << run.err;
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 31u) << run.err;
  EXPECT_NE(lines.front().find("skipped: the number service at "), std::string::npos);
  EXPECT_NE(lines.front().find("listed no cities for 广东省 (HTTP status 200)"), std::string::npos);
  EXPECT_NE(lines.back().find("listed no cities for 黑龙江省"), std::string::npos);
}

// The entries of each city in the order printed.
std::map<std::string, std::vector<JsonEntry>> ByCity(const std::vector<JsonEntry>& entries) {
  std::map<std::string, std::vector<JsonEntry>> cities;
  for (const JsonEntry& entry : entries) {
    cities[entry.entry.text.substr(entry.entry.text.rfind('|') + 1)].push_back(entry);
  }
  return cities;
}

// Three cities at once print what one at a time prints: every line whole,
// each city's entries in the same order, its pages asked for in order.
TEST(CliJobsTest, SweepPrintsWhatOneJobPrintsCityByCity) {
  const std::string log_path = ::testing::TempDir() + "cli_jobs_sweep.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--latency-ms", "20", "--log", log_path});
  const std::vector<std::string> sweep = {"--province", "广东省", "--city",   "all",
                                          "--pages",    "1-4",    "--format", "jsonl"};
  std::vector<std::string> three_jobs = sweep;
  three_jobs.insert(three_jobs.end(), {"--jobs", "3"});
  const Finished parallel = ScanAt(service, three_jobs);
  ASSERT_EQ(parallel.exit_code, 0) << parallel.err;
  std::map<std::string, std::vector<int>> logged_pages;  // by area code
  for (const LoggedQuery& query : LoggedQueries(log_path)) {
    if (query.page > 0) logged_pages[query.area].push_back(query.page);
  }
  const Finished serial = ScanAt(service, sweep);
  ASSERT_EQ(serial.exit_code, 0) << serial.err;

  const auto parallel_cities = ByCity(ParseJsonLines(parallel.out));
  const auto serial_cities = ByCity(ParseJsonLines(serial.out));
  ASSERT_EQ(parallel_cities.size(), sim::Cities("600101").size());
  ASSERT_EQ(parallel_cities.size(), serial_cities.size());
  for (const auto& [city, entries] : serial_cities) {
    const auto found = parallel_cities.find(city);
    ASSERT_NE(found, parallel_cities.end()) << city;
    ASSERT_EQ(found->second.size(), entries.size()) << city;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(found->second[i].entry, entries[i].entry) << city << " entry " << i;
      EXPECT_EQ(found->second[i].page, entries[i].page) << city << " entry " << i;
    }
  }
  ASSERT_EQ(logged_pages.size(), sim::Cities("600101").size());
  for (const auto& [area, pages] : logged_pages) {
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4})) << area;
  }
  std::remove(log_path.c_str());
}

// One signal: each of the three cities under way ends after its page, long
// before its last one, and is named with the page it reached; the last page
// asked for of each city is that page.
TEST(CliJobsTest, OneSignalStopsEveryCityAfterItsPageAndNamesEach) {
  const std::string log_path = ::testing::TempDir() + "cli_jobs_stop.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--latency-ms", "300", "--log", log_path});
  ChildProcess scan(VOSTREL_SCAN_BINARY,
                    {"--endpoint", service.endpoint(), "--province", "广东省", "--city", "all",
                     "--pages", "1-20", "--jobs", "3", "--format", "jsonl"});
  ASSERT_TRUE(scan.ReadLine(seconds(60)).has_value()) << "no entry";
  std::this_thread::sleep_for(milliseconds(700));  // every worker is on a page by now
  scan.Signal(SIGTERM);
  const Finished run = scan.Finish(seconds(60));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 143) << run.err;

  std::map<std::string, int> last_logged;  // by area code
  for (const LoggedQuery& query : LoggedQueries(log_path)) {
    if (query.page > 0) last_logged[query.area] = query.page;
  }
  ASSERT_EQ(last_logged.size(), 3u) << run.err;
  for (const sim::City& city : sim::Cities("600101")) {
    const auto logged = last_logged.find(Code(city));
    if (logged == last_logged.end()) continue;
    EXPECT_LT(logged->second, 20) << city.name << " went on after the signal";
    const std::string named =
        " pages of 广东省 " + city.name + ", at page " + std::to_string(logged->second);
    EXPECT_NE(run.err.find(std::to_string(logged->second) + " of 20" + named), std::string::npos)
        << run.err;
  }
  std::remove(log_path.c_str());
}

// A second signal abandons the pages in flight, however slowly they come.
TEST(CliJobsTest, ASecondSignalAbandonsThePagesInFlight) {
  SimulatorProcess service({"--drip"});
  ChildProcess scan(VOSTREL_SCAN_BINARY,
                    {"--endpoint", service.endpoint(), "--province", "广东省", "--city", "all",
                     "--pages", "1-3", "--jobs", "3"},
                    {.stdout_file = "", .stderr_terminal = true});
  ASSERT_TRUE(scan.WaitForError(" | ", seconds(60))) << "no two cities under way";
  scan.Signal(SIGINT);
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_FALSE(scan.Exited()) << "the first signal did not let the pages go on";
  const auto signalled = steady_clock::now();
  scan.Signal(SIGINT);
  const Finished run = scan.Finish(kStopWatchdog);
  ASSERT_FALSE(run.timed_out) << "the pages went on after the second signal";
  EXPECT_LT(steady_clock::now() - signalled, kStopBound);
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_NE(run.err.find("stopped by SIGINT"), std::string::npos) << run.err;
}

// The page queries of the simulator's log: page, the time logged (ms since
// the epoch; taken as the reply goes out) and the fault it answered with.
struct TimedPage {
  int page = 0;
  long long logged_ms = 0;
  std::string fault;
};

std::vector<TimedPage> TimedPages(const std::string& log_path) {
  const std::vector<LoggedQuery> queries = LoggedQueries(log_path);  // one a line
  std::ifstream log(log_path);
  std::vector<TimedPage> pages;
  std::size_t i = 0;
  for (std::string line; std::getline(log, line) && i < queries.size(); ++i) {
    if (queries[i].page == 0) continue;
    const QJsonObject logged = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    pages.push_back(
        {queries[i].page,
         QDateTime::fromString(logged["time"].toString(), Qt::ISODateWithMs).toMSecsSinceEpoch(),
         logged["fault"].toString().toStdString()});
  }
  return pages;
}

// A page answered 429 (the simulator's first busy answer) with Retry-After,
// in seconds or as a date, holds the next page back that long; the busy page
// counts as failed and is not asked for again.
TEST(CliPolitenessTest, TheNextPageWaitsAsRetryAfterAsks) {
  // The log's time is taken once the reply is out, a little after the
  // Retry-After was worked out.
  constexpr long long kLogSlackMs = 100;
  const struct {
    const char* form;
    std::vector<std::string> options;
  } forms[] = {
      {"seconds", {"--retry-after", "2"}},
      {"date", {"--retry-after", "2", "--retry-date"}},
  };
  for (const auto& form : forms) {
    const std::string log_path = ::testing::TempDir() + "cli_polite_" + form.form + ".log";
    std::remove(log_path.c_str());
    std::vector<std::string> options = {"--busy-rate", "0.5", "--log", log_path};
    options.insert(options.end(), form.options.begin(), form.options.end());
    SimulatorProcess service(options);
    const Finished run =
        ScanAt(service, {"--province", "广东省", "--city", "广州市", "--pages", "1-3"});
    EXPECT_EQ(run.exit_code, 8) << form.form << ": " << run.err;
    EXPECT_NE(run.err.find("1 of 3 pages failed"), std::string::npos) << run.err;

    const std::vector<TimedPage> pages = TimedPages(log_path);
    ASSERT_EQ(pages.size(), 3u) << form.form;
    EXPECT_EQ(pages[0].page, 1);
    EXPECT_EQ(pages[1].page, 2);
    EXPECT_EQ(pages[2].page, 3);
    EXPECT_EQ(pages[1].fault, "busy") << form.form;
    EXPECT_GE(pages[2].logged_ms - pages[1].logged_ms, 2000 - kLogSlackMs) << form.form;
    std::remove(log_path.c_str());
  }
}

// A Retry-After far beyond the minute that a worker waits at most: a stop
// during the wait ends it, and the program, at once.
TEST(CliPolitenessTest, AStopEndsTheWaitAtOnce) {
  const std::string log_path = ::testing::TempDir() + "cli_polite_stop.log";
  std::remove(log_path.c_str());
  SimulatorProcess service({"--busy-rate", "1", "--retry-after", "3600", "--log", log_path});
  ChildProcess scan(VOSTREL_SCAN_BINARY, {"--endpoint", service.endpoint(), "--province", "广东省",
                                          "--city", "广州市", "--pages", "1-5"});
  ASSERT_TRUE(WaitFor([&] { return LoggedPages(log_path).size() == 1; }, seconds(60)));
  std::this_thread::sleep_for(milliseconds(300));  // well into the wait
  const auto signalled = steady_clock::now();
  scan.Signal(SIGTERM);
  const Finished run = scan.Finish(kStopWatchdog);
  ASSERT_FALSE(run.timed_out) << "the wait went on after the signal";
  EXPECT_LT(steady_clock::now() - signalled, kStopBound);
  EXPECT_EQ(run.exit_code, 143) << run.err;
  EXPECT_EQ(LoggedPages(log_path), std::vector<int>{1});
  std::remove(log_path.c_str());
}

}  // namespace
}  // namespace vostrel::test
