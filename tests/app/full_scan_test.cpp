// A whole scan through the real window: pages 1 to 1000 of the simulator's
// inventory for the first province and its first city, every number in
// 列表_号池 in order, the lucky lists holding exactly what the five patterns
// select (worked out by the reference walk over the digit runs), and nothing
// asked after page 1000; a press then only restores the start caption, and
// the next one starts again at page 1. Run in the sanitized build, the leak check at exit
// covers a whole scan with the window and its workers torn down.
#include <iostream>

#include "number-service/inventory.h"
#include "reference_numbers.h"
#include "scan/scan_worker.h"
#include "scan_window_fixture.h"
#include "window_gap_meter.h"

namespace vostrel {
namespace {

using std::chrono::seconds;

using FullScanTest = ScanWindowTest;

TEST_F(FullScanTest, EveryPageListedInOrderAndTheLuckyListsHoldWhatThePatternsSelect) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  const int province = window_->ComboSelection(Combo::组合_省);
  const int city = window_->ComboSelection(Combo::组合_市);
  const std::string province_code = ToText(window_->ComboItemValue(Combo::组合_省, province));
  const std::string area_code = ToText(window_->ComboItemValue(Combo::组合_市, city));
  const Text suffix = ConcatText("|", window_->ComboItemText(Combo::组合_省, province), "|",
                                 window_->ComboItemText(Combo::组合_市, city));

  std::array<std::vector<Text>, 5> expected;
  for (int page = kFirstPage; page <= kLastPage; ++page) {
    const NumberMatches matches =
        ReferenceNumberMatches(sim::PageReply(province_code, area_code, page));
    for (std::size_t list = 0; list < expected.size(); ++list) {
      for (const Text& match : matches[list]) expected[list].push_back(match + suffix);
    }
  }
  ASSERT_EQ(expected[0].size(), std::size_t{10} * kLastPage);

  WindowGapMeter gap;
  const auto start = std::chrono::steady_clock::now();
  gap.Start();
  Press();
  EXPECT_TRUE(SpinUntil(
      [&] { return window_->ListItemCount(ResultList::列表_号池) >= int(expected[0].size()); },
      seconds(600)));
  gap.Stop();
  const auto took = std::chrono::steady_clock::now() - start;
  // Done: the worker has ended by itself, the caption still offers the stop.
  EXPECT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));
  EXPECT_EQ(Caption(), StopCaption());

  const std::vector<LoggedRequest> pages = Pages();
  ASSERT_EQ(pages.size(), std::size_t(kLastPage));
  for (int page = kFirstPage; page <= kLastPage; ++page) {
    EXPECT_EQ(pages[page - 1].page, page);
    EXPECT_EQ(pages[page - 1].province, province_code);
    EXPECT_EQ(pages[page - 1].area, area_code);
  }
  for (int list = 0; list < 5; ++list) {
    EXPECT_TRUE(Shown(static_cast<ResultList>(list)) == expected[list]) << "list " << list;
  }

  // In the finished state a press only restores the start caption; the next
  // one starts again at page 1.
  const qint64 log_size = LogSize();
  Press();
  EXPECT_EQ(Caption(), StartCaption());
  SpinUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(LogSize(), log_size) << "the press after the last page sent a request";
  Press();
  EXPECT_EQ(Caption(), StopCaption());
  ASSERT_TRUE(SpinUntil([&] { return Pages().size() > std::size_t(kLastPage); }));
  EXPECT_EQ(Pages()[kLastPage].page, kFirstPage);
  StopWorkers();
  std::cout << "[ figures  ] full scan: " << pages.size() << " pages in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, "
            << expected[0].size() << " pool entries, lucky lists " << expected[1].size() << "/"
            << expected[2].size() << "/" << expected[3].size() << "/" << expected[4].size()
            << ", longest window-thread gap " << gap.longest().count() << " ms" << std::endl;
}

}  // namespace
}  // namespace vostrel
