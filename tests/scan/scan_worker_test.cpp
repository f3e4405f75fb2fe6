/*
 * Drives ScanWorker on the fixture's window against a loopback service that answers each page with
 * one number built from that page, so the pool shows which pages were scanned and in what order.
 * Tests steer the worker from the service's per-request hook, which runs while the worker waits on
 * that page. This shows when the worker checks its run flag and stop signal, and when it reads the
 * region.
 */
#include "scan/scan_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fake_controls.h"
#include "loopback_service.h"
#include "request_bodies.h"
#include "scan_fixture.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

using test::FakeControls;
using test::LoopbackService;
using test::PageOf;
using test::ReceivedRequest;

// One pool number per page, made from the page: 1 followed by the page
// number in ten digits.
std::string NumberOfPage(int page) {
  // Page 7 gives "1", nine zeros and "7", which is "10000000007"; page 1000 gives "10000001000".
  std::string digits = std::to_string(page);
  return "1" + std::string(10 - digits.size(), '0') + digits;
}

std::string ReplyOfPage(const ReceivedRequest& request) {
  return R"({"numbers":[")" + NumberOfPage(PageOf(request.body)) + R"("]})";
}

TEST(PageRequestBodyTest, ReplacesOnlyTheThreeMarkers) {
  // A combo with no current item sends -1 as its code.
  EXPECT_EQ(PageRequestBody(600101, 755, 7), test::PageQueryBody("600101", "755", 7));
  EXPECT_EQ(PageRequestBody(-1, -1, 1000), test::PageQueryBody("-1", "-1", 1000));
}

// A worker on the fake window against a loopback service.
class ScanWorkerTest : public test::ScanFixture {
 protected:
  ScanWorkerTest() { service_.SetResponder(ReplyOfPage); }

  void RunWorker(const Text& endpoint) {
    ScanWorker(controls_, endpoint, {scan_running_, stopped_, shutdown_});
  }

  std::atomic<std::int32_t> scan_running_{1};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> shutdown_{false};
};

TEST_F(ScanWorkerTest, RequestsPagesOneToThousandAndLeavesTheFlagSet) {
  RunWorker(service_.endpoint());

  const std::vector<int> pages = RequestedPages();
  ASSERT_EQ(pages.size(), 1000u);
  for (int page = 1; page <= 1000; ++page) EXPECT_EQ(pages[page - 1], page);
  EXPECT_EQ(scan_running_.load(), 1);

  const std::vector<Text> pool = controls_.Entries(ResultList::列表_号池);
  ASSERT_EQ(pool.size(), 1000u);
  // An entry is the number, then the selected province and city texts, joined by '|'.
  EXPECT_EQ(pool.front(), NumberOfPage(1) + "|" + Utf8ToAnsi("广东省|深圳"));
  EXPECT_EQ(pool.back(), NumberOfPage(1000) + "|" + Utf8ToAnsi("广东省|深圳"));
  // The selection follows the last entry added: 1000 entries leave it at 999.
  EXPECT_EQ(controls_.ListSelection(ResultList::列表_号池), 999);
  for (const ReceivedRequest& request : service_.requests()) {
    EXPECT_EQ(request.body, PageRequestBody(600101, 755, PageOf(request.body)));
  }
}

TEST_F(ScanWorkerTest, ClearFlagMeansNoRequest) {
  scan_running_ = 0;
  RunWorker(service_.endpoint());
  EXPECT_TRUE(service_.requests().empty());
}

// The hook runs while page 5 is served. The worker still takes page 5's reply and adds its entry
// before it sees the cleared flag, so five requests give five entries.
TEST_F(ScanWorkerTest, FlagClearedDuringAPageLetsThatPageFinish) {
  service_.SetOnRequest([this] {
    if (service_.requests().size() == 5) scan_running_ = 0;
  });
  RunWorker(service_.endpoint());

  EXPECT_EQ(RequestedPages(), (std::vector<int>{1, 2, 3, 4, 5}));
  const std::vector<Text> pool = controls_.Entries(ResultList::列表_号池);
  ASSERT_EQ(pool.size(), 5u);
  EXPECT_EQ(pool.back().substr(0, 11), NumberOfPage(5));
}

TEST_F(ScanWorkerTest, OwnStopSignalEndsTheWorkerLikeTheFlag) {
  service_.SetOnRequest([this] {
    if (service_.requests().size() == 2) stopped_ = true;
  });
  RunWorker(service_.endpoint());
  EXPECT_EQ(RequestedPages(), (std::vector<int>{1, 2}));
}

// The hook fires during pages 2, 3 and 4. It moves the city to its second item (756), then empties
// the city combo with nothing selected, then clears the flag. So page 3 asks for 756 and page 4
// for -1.
TEST_F(ScanWorkerTest, ReadsTheRegionAnewForEveryPage) {
  service_.SetOnRequest([this] {
    const std::size_t seen = service_.requests().size();
    if (seen == 2) controls_.SetComboSelection(Combo::组合_市, 1);
    if (seen == 3) controls_.SetItems(Combo::组合_市, {}, -1);
    if (seen == 4) scan_running_ = 0;
  });
  RunWorker(service_.endpoint());

  const std::vector<ReceivedRequest> requests = service_.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].body, PageRequestBody(600101, 755, 2));
  EXPECT_EQ(requests[2].body, PageRequestBody(600101, 756, 3));
  EXPECT_EQ(requests[3].body, PageRequestBody(600101, -1, 4));
  // Page 2 was sorted after the change, which happened while its request was
  // under way: its entry names the city it was asked for, page 3 the new one.
  const std::vector<Text> pool = controls_.Entries(ResultList::列表_号池);
  ASSERT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool[1], NumberOfPage(2) + "|" + Utf8ToAnsi("广东省|深圳"));
  EXPECT_EQ(pool[2], NumberOfPage(3) + "|" + Utf8ToAnsi("广东省|珠海"));
  // No current city leaves the city text empty.
  EXPECT_EQ(pool[3], NumberOfPage(4) + "|" + Utf8ToAnsi("广东省|"));
}

// Counts the pages a worker walks by its reads of the province code.
class PageCountingControls : public FakeControls {
 public:
  // The count equals the pages walked only while the worker reads the province code once per page.
  std::int32_t ComboItemValue(Combo combo, int index) override {
    if (combo == Combo::组合_省) ++pages;
    return FakeControls::ComboItemValue(combo, index);
  }
  std::atomic<int> pages{0};
};

// With every connection refused, the worker still walks all 1000 pages and leaves all five lists
// empty with no selection.
TEST(ScanWorkerUnreachableTest, WalksEveryPageAndAddsNothing) {
  // A port that was free a moment ago: connections are refused.
  Text endpoint;
  {
    LoopbackService gone;
    endpoint = gone.endpoint();
  }
  PageCountingControls controls;
  std::atomic<std::int32_t> running{1};
  std::atomic<bool> stopped{false};
  std::atomic<bool> shutdown{false};
  ScanWorker(controls, endpoint, {running, stopped, shutdown});

  EXPECT_EQ(controls.pages.load(), 1000);
  for (ResultList list : {ResultList::列表_号池, ResultList::列表_全段3A, ResultList::列表_全段AABB,
                          ResultList::列表_全段ABC, ResultList::列表_全段ABAB}) {
    EXPECT_TRUE(controls.Entries(list).empty());
    EXPECT_EQ(controls.ListSelection(list), -1);
  }
}

}  // namespace
}  // namespace vostrel
