// The real window against a misbehaving number service: for each fault of
// the simulator, a scan runs for a few pages and is stopped; every entry of
// every page whose reply arrived whole is in the lists, in order, the pages
// went on one after the other past the failed ones, and the window thread
// kept handling its events while the pages were under way.
#include <QComboBox>
#include <algorithm>
#include <iostream>

#include "case_name.h"
#include "expected_entries.h"
#include "number-service/fault_replies.h"
#include "number-service/inventory.h"
#include "scan_window_fixture.h"
#include "textutil/codepage.h"
#include "window_gap_meter.h"

namespace vostrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The window thread must never wait for a page: a gap of this size is far
// below the time of one failing page (seconds) and far above a busy
// machine's scheduling hiccups.
constexpr milliseconds kMaxWindowGap{500};

std::string AsSent(std::string reply) { return reply; }

// A row states what differs from a page of the service as it is: sent as
// made, within a second, without failures, with the cities listed.
struct HostileCase {
  const char* name;
  QStringList options;
  ReplyShape shape = AsSent;  // how the fault changes a page reply body
  int stop_after_pages = 0;   // finished page queries before the stop; 0: stop after `run_for`
  milliseconds run_for = seconds(30);   // the bound on reaching those pages (or the time to run)
  milliseconds page_time = seconds(1);  // how long a page that gets its reply may take
  bool pages_fail = false;              // some pages get no usable reply, or an error status
  bool cities_listed = true;            // the city lookup gives the inventory's cities
  // Passes whose regex run reaches RegexObject's bound on work for every
  // page of the case: by design such a run yields no match at all.
  std::vector<ResultList> cut_by_bound = {};

  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

const HostileCase kCases[] = {
    {.name = "LatencyOfSecondsPerPage",
     .options = {"--latency-ms", "1500"},
     .stop_after_pages = 2,
     .page_time = seconds(2)},
    {.name = "ErrorStatusesWithBodies",
     .options = {"--fail-rate", "0.5"},
     .stop_after_pages = 6,
     .pages_fail = true},
    {.name = "ConnectionsDroppedBeforeAReply",
     .options = {"--drop-rate", "0.5"},
     .stop_after_pages = 6,
     .pages_fail = true},
    // Each page waits out the 15 s of silence that the client allows.
    {.name = "StallAfterTheHeaders",
     .options = {"--stall"},
     .stop_after_pages = 2,
     .run_for = seconds(60),
     .pages_fail = true},
    // One byte a second never goes quiet for 15 s: the page would take as
    // many seconds as its reply has bytes. The scan is stopped meanwhile.
    {.name = "DripOfOneBytePerSecond",
     .options = {"--drip"},
     .stop_after_pages = 0,
     .run_for = seconds(3)},
    {.name = "BodyOverTheCap",
     .options = {"--oversize"},
     .stop_after_pages = 3,
     .run_for = seconds(60),
     .pages_fail = true},
    {.name = "MebibyteDigitRun",
     .options = {"--digit-run", "1048576"},
     .shape = [](std::string reply) { return sim::WithDigitRun(reply, std::size_t{1} << 20); },
     .stop_after_pages = 2,
     .run_for = seconds(90),
     .page_time = seconds(15),
     // The run of "1212…" makes these patterns backtrack quadratically.
     .cut_by_bound = {ResultList::列表_全段3A, ResultList::列表_全段AABB,
                      ResultList::列表_全段ABC}},
    {.name = "NulBytesInTheReply",
     .options = {"--nul-bytes"},
     .shape = sim::WithNulBytes,
     .stop_after_pages = 6},
    {.name = "BadCityNames", .options = {"--bad-city-names"}, .stop_after_pages = 6},
    {.name = "NoCities", .options = {"--no-cities"}, .stop_after_pages = 6, .cities_listed = false},
    {.name = "ChunkedReplyCutOff",
     .options = {"--cut-chunked"},
     .stop_after_pages = 6,
     .pages_fail = true},
};

// A long entry (a digit run) shortened for a failure message.
std::string Shortened(const Text& entry) {
  return entry.size() <= 60 ? entry
                            : entry.substr(0, 60) + "… (" + ToText(int(entry.size())) + " bytes)";
}

// How long the pages took that ended by themselves (before the window
// closed), each from the end of the one before (or the press).
struct PageTimes {
  int ended = 0;
  int failed = 0;  // of those, the ones with a fault
  milliseconds total{0};
  milliseconds failed_total{0};
};

PageTimes TimesOf(const std::vector<LoggedRequest>& pages,
                  std::chrono::system_clock::time_point pressed,
                  std::chrono::system_clock::time_point closing) {
  PageTimes times;
  auto previous = pressed;
  for (const LoggedRequest& page : pages) {
    if (page.ended >= closing) break;
    const auto took = std::chrono::duration_cast<milliseconds>(page.ended - previous);
    previous = page.ended;
    ++times.ended;
    times.total += took;
    if (!page.fault.empty()) {
      ++times.failed;
      times.failed_total += took;
    }
  }
  return times;
}

long long Mean(milliseconds total, int count) { return count > 0 ? total.count() / count : 0; }

class HostileServiceTest : public ScanWindowTest,
                           public ::testing::WithParamInterface<HostileCase> {
 protected:
  Text CurrentText(Combo combo) {
    return window_->ComboItemText(combo, window_->ComboSelection(combo));
  }
  Text CurrentCode(Combo combo) {
    return ToText(window_->ComboItemValue(combo, window_->ComboSelection(combo)));
  }

  // Every list shows exactly `expected`, in order.
  void ExpectLists(const ListTexts& expected) {
    for (int list = 0; list < 5; ++list) {
      SCOPED_TRACE(::testing::Message() << "list " << list);
      const std::vector<Text> shown = Shown(static_cast<ResultList>(list));
      EXPECT_EQ(shown.size(), expected[list].size());
      const auto [at, wanted] =
          std::mismatch(shown.begin(), shown.end(), expected[list].begin(), expected[list].end());
      if (at != shown.end() && wanted != expected[list].end()) {
        ADD_FAILURE() << "row " << (at - shown.begin()) << " shows " << Shortened(*at)
                      << ", expected " << Shortened(*wanted);
      }
    }
  }

  // The city lookup's outcome: the inventory's cities with their codes,
  // each named by a valid code-page-936 text; or none at all.
  void ExpectCities(bool listed) {
    const auto* cities = Find<QComboBox>("组合_市");
    if (!listed) {
      EXPECT_EQ(cities->count(), 0);
      EXPECT_EQ(window_->ComboSelection(Combo::组合_市), -1);
      return;
    }
    const std::vector<sim::City>& inventory = sim::Cities(CurrentCode(Combo::组合_省));
    ASSERT_EQ(cities->count(), int(inventory.size()));
    EXPECT_EQ(window_->ComboSelection(Combo::组合_市), 0);
    for (int i = 0; i < cities->count(); ++i) {
      const Text name = window_->ComboItemText(Combo::组合_市, i);
      EXPECT_EQ(window_->ComboItemValue(Combo::组合_市, i), ToInt(inventory[i].area_code));
      EXPECT_FALSE(name.empty());
      EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(name)), name) << "not code page 936: " << name;
    }
  }

  // Presses the button, lets the pages of the case run while measuring the
  // window thread's gaps, presses again and waits for the page in flight.
  void ScanAndStop(const HostileCase& c) {
    gap_.Start();
    Press();
    ASSERT_EQ(Caption(), StopCaption());
    if (c.stop_after_pages > 0) {
      ASSERT_TRUE(SpinUntil([&] { return int(Pages().size()) >= c.stop_after_pages; }, c.run_for))
          << Pages().size() << " pages finished";
    } else {
      SpinUntil([] { return false; }, c.run_for);
    }
    Press();
    gap_.Stop();
    EXPECT_EQ(Caption(), StartCaption());
    EXPECT_TRUE(SpinUntilQuiet(c.page_time + seconds(1), c.page_time + seconds(30)));
  }

  WindowGapMeter gap_;
};

TEST_P(HostileServiceTest, ListsHoldEveryPageThatArrivedAndTheWindowStaysResponsive) {
  const HostileCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(c.options));
  ExpectCities(c.cities_listed);
  const Text province = CurrentText(Combo::组合_省);
  const Text city = CurrentText(Combo::组合_市);
  // Read now: once the window has closed, its controls answer empty.
  const Text province_code = CurrentCode(Combo::组合_省);
  const Text area_code = CurrentCode(Combo::组合_市);

  const auto pressed = std::chrono::system_clock::now();
  ASSERT_NO_FATAL_FAILURE(ScanAndStop(c));
  const auto closing = std::chrono::system_clock::now();
  const milliseconds ending = StopWorkers();
  // A request abandoned at the end shows in the log once the server sees
  // the hang-up.
  const std::size_t least_pages = std::max(c.stop_after_pages, 1);
  EXPECT_TRUE(SpinUntil([&] { return Pages().size() >= least_pages; }, seconds(10)));

  const std::vector<LoggedRequest> pages = Pages();
  ASSERT_GE(pages.size(), least_pages);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "request " << i);
    // One page after the other from page 1, a failed one not repeated.
    EXPECT_EQ(pages[i].page, int(i) + 1);
    EXPECT_EQ(pages[i].province, province_code);
    EXPECT_EQ(pages[i].area, area_code);
  }
  const PageTimes times = TimesOf(pages, pressed, closing);
  if (c.pages_fail) {
    // The scan went on after a failed page.
    EXPECT_GT(times.failed, 0);
    EXPECT_TRUE(std::any_of(pages.begin(), pages.end() - 1,
                            [](const LoggedRequest& page) { return !page.fault.empty(); }));
  }
  ListTexts expected = ExpectedEntries(pages, c.shape, province, city);
  for (ResultList list : c.cut_by_bound) expected[static_cast<int>(list)].clear();
  ExpectLists(expected);
  EXPECT_LT(gap_.longest(), kMaxWindowGap);

  std::cout << "[ figures  ] " << c.name << ": " << pages.size() << " pages asked, " << times.ended
            << " ended by themselves (" << times.failed << " failed), "
            << Shown(ResultList::列表_号池).size() << " pool entries, longest window-thread gap "
            << gap_.longest().count() << " ms, per page " << Mean(times.total, times.ended)
            << " ms, per failed page " << Mean(times.failed_total, times.failed)
            << " ms, workers ended " << ending.count() << " ms after the close" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileServiceTest, ::testing::ValuesIn(kCases), test::CaseName());

// Pages of a thousand numbers each fill the lists to their bound (here a
// small one): the page that reaches it keeps its entries up to the bound,
// and the scan stops as when the button is pressed. What was shown stays.
TEST_F(ScanWindowTest, ListsStopAtTheirBoundAndTheScanWithThem) {
  constexpr std::size_t kBound = 1500;
  window_ = std::make_unique<MainWindow>(kBound);
  Open({"--digit-run", "11000"});
  Press();
  ASSERT_TRUE(SpinUntil([&] { return Caption() == StartCaption(); }, seconds(60)));
  ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));

  const std::vector<Text> first_page_entries = ExpectedEntries(
      {Pages().front()}, [](std::string reply) { return sim::WithDigitRun(reply, 11000); },
      window_->ComboItemText(Combo::组合_省, 0),
      window_->ComboItemText(Combo::组合_市, 0))[static_cast<int>(ResultList::列表_号池)];
  std::size_t held = 0;
  for (int list = 0; list < 5; ++list) {
    held += Shown(static_cast<ResultList>(list)).size();
  }
  EXPECT_EQ(held, kBound);
  EXPECT_EQ(Pages().size(), 2u);  // the second page reached the bound
  const std::vector<Text> pool = Shown(ResultList::列表_号池);
  ASSERT_GE(pool.size(), first_page_entries.size());
  EXPECT_TRUE(std::equal(first_page_entries.begin(), first_page_entries.end(), pool.begin()));

  // A new scan adds nothing to full lists and stops after its first page.
  Press();
  ASSERT_TRUE(SpinUntil([&] { return Caption() == StartCaption(); }, seconds(60)));
  ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));
  EXPECT_EQ(Pages().size(), 3u);
  EXPECT_EQ(Shown(ResultList::列表_号池), pool);
}

}  // namespace
}  // namespace vostrel
