// The start button pressed 200 times in quick succession against a service
// that answers at once: every press toggles, and once the last stop has been
// pressed and the pages in flight have ended, no worker asks for another
// page; every page that was answered has its ten entries in 列表_号池.
#include <iostream>
#include <random>

#include "expected_entries.h"
#include "number-service/inventory.h"
#include "scan_window_fixture.h"

namespace vostrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kPresses = 200;  // even: the last press stops

using ButtonPressesTest = ScanWindowTest;

TEST_F(ButtonPressesTest, NoWorkerGoesOnAfterTheLastStopAndEveryAnsweredPageIsListed) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  const Text suffix = ConcatText(
      "|", window_->ComboItemText(Combo::组合_省, window_->ComboSelection(Combo::组合_省)), "|",
      window_->ComboItemText(Combo::组合_市, window_->ComboSelection(Combo::组合_市)));

  std::mt19937 random(20261211);
  std::uniform_int_distribution<int> pause_ms(0, 5);
  for (int press = 1; press <= kPresses; ++press) {
    Press();
    ASSERT_EQ(Caption(), press % 2 == 1 ? StopCaption() : StartCaption()) << "press " << press;
    // The workers' control operations are carried out meanwhile.
    SpinUntil([] { return false; }, milliseconds(pause_ms(random)));
  }
  const auto last_stop = std::chrono::system_clock::now();

  // The pages in flight end and are sorted; then a whole second passes
  // without a request.
  ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(60))) << "requests went on after the last stop";
  const std::size_t settled = Pages().size();
  SpinUntil([] { return false; }, seconds(1));
  EXPECT_EQ(Pages().size(), settled) << "a request came after a quiet second";
  StopWorkers();

  const std::vector<LoggedRequest> pages = Pages();
  std::vector<std::vector<Text>> answered;
  int after_stop = 0;
  for (const LoggedRequest& page : pages) {
    after_stop += page.ended > last_stop ? 1 : 0;
    // The simulator answers every page at once and in full.
    ASSERT_EQ(page.fault, "") << "page " << page.page;
    std::vector<Text> entries;
    for (const std::string& number : sim::PageNumbers(page.province, page.area, page.page)) {
      entries.push_back(number + suffix);
    }
    answered.push_back(std::move(entries));
  }
  const std::vector<Text> pool = Shown(ResultList::列表_号池);
  EXPECT_EQ(pool.size(), 10 * pages.size());
  std::string why;
  EXPECT_TRUE(IsInterleaving(pool, answered, why)) << why;

  std::cout << "[ figures  ] " << kPresses << " presses: " << pages.size() << " pages answered, "
            << after_stop << " of them ended after the last stop, " << pool.size()
            << " pool entries" << std::endl;
}

}  // namespace
}  // namespace vostrel
