// Scans through the real window against a service that keeps connections,
// and against one that ends them in the ways a server may (after a number of
// replies, when idle): every page is asked for once, with its exact body, on
// as few connections as the service allows, and its entries are in the lists.
// Stopped after some pages, each list shows its newest entry selected and in
// view.
#include <QAbstractItemView>
#include <functional>
#include <set>

#include "case_name.h"
#include "expected_entries.h"
#include "scan/scan_worker.h"
#include "scan_window_fixture.h"

namespace vostrel {
namespace {

using std::chrono::seconds;

constexpr std::size_t kPages = 12;  // at least; the page in flight at the stop ends too

class KeptConnectionScanTest : public ScanWindowTest {
 protected:
  // Scans until the simulator has answered kPages pages, then stops and
  // waits for the pages in flight; returns the pages it was asked for.
  std::vector<LoggedRequest> ScanSomePages() {
    Press();
    EXPECT_TRUE(SpinUntil([&] { return Pages().size() >= kPages; }, seconds(60)));
    Press();
    EXPECT_TRUE(SpinUntilQuiet(seconds(1), seconds(60)));
    return Pages();
  }

  Text CurrentText(Combo combo) {
    return window_->ComboItemText(combo, window_->ComboSelection(combo));
  }

  // Every page from the first on, once each, with the body built from the
  // codes of the current items; their entries, exactly, in every list.
  void ExpectEveryPageOnceAndListed(const std::vector<LoggedRequest>& pages) {
    const RegionCodes codes = window_->CurrentRegion().codes;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "page query " << i + 1);
      EXPECT_EQ(pages[i].page, static_cast<int>(i) + kFirstPage);
      EXPECT_EQ(pages[i].fault, "");
      EXPECT_EQ(pages[i].body, PageRequestBody(codes.province, codes.area, pages[i].page));
    }
    const ListTexts expected = ExpectedEntries(
        pages, [](std::string reply) { return reply; }, CurrentText(Combo::组合_省),
        CurrentText(Combo::组合_市));
    for (int list = 0; list < 5; ++list) {
      EXPECT_TRUE(Shown(static_cast<ResultList>(list)) == expected[list]) << "list " << list;
    }
  }

  static std::size_t ConnectionsOf(const std::vector<LoggedRequest>& pages) {
    std::set<int> connections;
    for (const LoggedRequest& page : pages) connections.insert(page.connection);
    return connections.size();
  }
};

// How the service treats its connections, and how many the pages then take.
struct ConnectionCase {
  const char* name;
  QStringList options;
  std::function<std::size_t(std::size_t pages)> connections;  // null: any number

  friend void PrintTo(const ConnectionCase& c, std::ostream* out) { *out << c.name; }
};

class ServiceConnectionsTest : public KeptConnectionScanTest,
                               public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ServiceConnectionsTest, EveryPageAskedOnceAndListedOnAsFewConnectionsAsAllowed) {
  ASSERT_NO_FATAL_FAILURE(Open(GetParam().options));
  const std::vector<LoggedRequest> pages = ScanSomePages();
  ASSERT_GE(pages.size(), kPages);
  ExpectEveryPageOnceAndListed(pages);
  if (GetParam().connections) {
    EXPECT_EQ(ConnectionsOf(pages), GetParam().connections(pages.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Services, ServiceConnectionsTest,
    ::testing::Values(
        // Kept until the client leaves: one connection for all pages.
        ConnectionCase{.name = "KeepAlive",
                       .options = {},
                       .connections = [](std::size_t) { return std::size_t{1}; }},
        // Closed after that many replies, the last saying so.
        ConnectionCase{.name = "OneReplyEach",
                       .options = {"--keepalive-max", "1"},
                       .connections = [](std::size_t pages) { return pages; }},
        ConnectionCase{.name = "ThreeRepliesEach",
                       .options = {"--keepalive-max", "3"},
                       .connections = [](std::size_t pages) { return (pages + 2) / 3; }},
        // Closed when idle for 5 ms, which the pause between two pages outlasts.
        ConnectionCase{
            .name = "ClosedWhenIdle", .options = {"--idle-close-ms", "5"}, .connections = nullptr}),
    test::CaseName());

TEST_F(KeptConnectionScanTest, StoppedAfterSomePagesEachListShowsItsNewestEntrySelected) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  ScanSomePages();
  for (int list = 0; list < 5; ++list) {
    SCOPED_TRACE(testing::Message() << "list " << list);
    QAbstractItemView* view = ListView(static_cast<ResultList>(list));
    const int rows = view->model()->rowCount();
    ASSERT_GT(rows, 0);
    const QModelIndex newest = view->model()->index(rows - 1, 0);
    EXPECT_EQ(view->currentIndex(), newest);
    EXPECT_TRUE(view->selectionModel()->isSelected(newest));
    // In view by the list's next frame.
    EXPECT_TRUE(SpinUntil(
        [&] { return view->viewport()->rect().contains(view->visualRect(newest)); }, seconds(5)));
  }
}

}  // namespace
}  // namespace vostrel
