// The window wired as the program wires it, against the simulator: the
// province list's close-up asks for the cities, and the region codes of a
// page are read after its pause.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>
#include <functional>
#include <optional>

#include "case_name.h"
#include "number-service/inventory.h"
#include "scan/scan_worker.h"
#include "scan_window_fixture.h"

namespace vostrel {
namespace {

using std::chrono::milliseconds;

// The city lookups among the requests the simulator has finished with.
std::vector<LoggedRequest> CityLookups(const std::vector<LoggedRequest>& requests) {
  std::vector<LoggedRequest> lookups;
  std::ranges::copy_if(requests, std::back_inserter(lookups),
                       [](const LoggedRequest& request) { return !request.page_query; });
  return lookups;
}

struct ProvinceCase {
  const char* name;
  // Acts on the province box; the drop-down list is open when `opens_list`.
  std::function<void(QComboBox* province)> act;
  bool opens_list;
  int province_after;  // the current province afterwards
  bool asks_cities;    // whether a city lookup for it follows

  friend void PrintTo(const ProvinceCase& c, std::ostream* out) { *out << c.name; }
};

class ProvinceWiringTest : public ScanWindowTest,
                           public ::testing::WithParamInterface<ProvinceCase> {};

TEST_P(ProvinceWiringTest, ClosingTheListAsksForTheCitiesOfTheProvinceThenCurrent) {
  const ProvinceCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open({}));
  QComboBox* province = Find<QComboBox>("组合_省");
  const std::size_t lookups_before = CityLookups(ReadServiceLog(service_->log_path())).size();
  if (c.opens_list) {
    province->showPopup();
    ASSERT_TRUE(SpinUntil([&] { return province->view()->window()->isVisible(); }));
  } else {
    province->setFocus();
  }
  c.act(province);
  ASSERT_EQ(province->currentIndex(), c.province_after);
  const std::string code = ToText(window_->ComboItemValue(Combo::组合_省, c.province_after));
  const std::vector<sim::City>& cities = sim::Cities(code);
  ASSERT_FALSE(cities.empty());

  if (c.asks_cities) {
    ASSERT_TRUE(SpinUntil(
        [&] { return CityLookups(ReadServiceLog(service_->log_path())).size() > lookups_before; }));
  }
  // Queued events run and any lookup in flight ends before the log is read.
  SpinUntil([] { return false; }, milliseconds(300));
  const std::vector<LoggedRequest> lookups = CityLookups(ReadServiceLog(service_->log_path()));
  ASSERT_EQ(lookups.size(), lookups_before + (c.asks_cities ? 1 : 0));
  if (c.asks_cities) {
    EXPECT_EQ(lookups.back().province, code);
  }
  // 组合_市 holds that province's cities, the first one current; without a
  // lookup it still holds the first province's.
  const std::string shown_for = c.asks_cities ? code : sim::ProvinceCodes().front();
  const std::vector<sim::City>& expected = sim::Cities(shown_for);
  std::vector<std::string> shown;
  for (int i = 0; i < Find<QComboBox>("组合_市")->count(); ++i) {
    shown.push_back(ToText(window_->ComboItemValue(Combo::组合_市, i)));
  }
  std::vector<std::string> codes;
  for (const sim::City& city : expected) codes.push_back(ToText(ToInt(city.area_code)));
  EXPECT_EQ(shown, codes);
  EXPECT_EQ(window_->ComboSelection(Combo::组合_市), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProvinceWiringTest,
    ::testing::Values(ProvinceCase{.name = "PickAnotherProvince",
                                   .act =
                                       [](QComboBox* province) {
                                         QTest::keyClick(province->view(), Qt::Key_Down);
                                         QTest::keyClick(province->view(), Qt::Key_Return);
                                       },
                                   .opens_list = true,
                                   .province_after = 1,
                                   .asks_cities = true},
                      ProvinceCase{.name = "EscapeOnTheSameProvince",
                                   .act =
                                       [](QComboBox* province) {
                                         QTest::keyClick(province->view(), Qt::Key_Escape);
                                       },
                                   .opens_list = true,
                                   .province_after = 0,
                                   .asks_cities = true},
                      ProvinceCase{.name = "ArrowKeysWithTheListClosed",
                                   .act =
                                       [](QComboBox* province) {
                                         QTest::keyClick(province, Qt::Key_Down);
                                         QTest::keyClick(province, Qt::Key_Down);
                                       },
                                   .opens_list = false,
                                   .province_after = 2,
                                   .asks_cities = false}),
    test::CaseName());

using PageWiringTest = ScanWindowTest;

// The worker reads the codes of a page after its pause: a city picked after
// the previous page was sorted and before the pause can have ended goes into
// the next page's body. A page where this thread came too late to pick
// within the pause proves nothing, and the next one is tried.
TEST_F(PageWiringTest, ACityPickedDuringThePauseIsInThatPagesBody) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  QComboBox* city = Find<QComboBox>("组合_市");
  ASSERT_GE(city->count(), 2);
  QAbstractItemModel* pool = ListView(ResultList::列表_号池)->model();
  // Runs on this thread while the worker's visit with a page's entries is
  // under way; the worker goes on to the next page's pause when it ends.
  std::optional<std::chrono::steady_clock::time_point> sorted;
  QObject::connect(pool, &QAbstractItemModel::rowsInserted, pool, [&] {
    if (!sorted) sorted = std::chrono::steady_clock::now();
  });
  Press();
  bool tried = false;
  for (int attempt = 0; attempt < 20 && !tried; ++attempt) {
    sorted.reset();
    ASSERT_TRUE(SpinUntil([&] { return sorted.has_value(); }));
    const int next_page = window_->ListItemCount(ResultList::列表_号池) / 10 + 1;
    // A worker that read the codes before its pause asks now, and is answered.
    const auto asked_by = *sorted + milliseconds(4);
    while (std::chrono::steady_clock::now() < asked_by) QCoreApplication::processEvents();
    const int pick = (city->currentIndex() + 1) % city->count();
    city->setCurrentIndex(pick);
    if (std::chrono::steady_clock::now() - *sorted >= milliseconds(kPagePauseMs - 1)) continue;
    tried = true;
    const std::string area = ToText(window_->ComboItemValue(Combo::组合_市, pick));
    ASSERT_TRUE(SpinUntil([&] {
      return std::ranges::any_of(Pages(),
                                 [&](const LoggedRequest& page) { return page.page == next_page; });
    }));
    for (const LoggedRequest& page : Pages()) {
      if (page.page == next_page) {
        EXPECT_EQ(page.area, area) << "page " << next_page;
      }
    }
  }
  EXPECT_TRUE(tried) << "no page gave this thread the time to pick within its pause";
  Press();
}

}  // namespace
}  // namespace vostrel
