// The control operations, called on the window thread and from a worker
// thread: the same cases, the same results.
#include <QComboBox>
#include <QPushButton>
#include <climits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "combo_selection_cases.h"
#include "textutil/codepage.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

// The thread the control operations are called from; each test runs once for each value.
enum class Caller { kWindowThread, kWorkerThread };

class WindowControlsTest : public WindowTest, public ::testing::WithParamInterface<Caller> {
 protected:
  // Runs `operation` (a call of the window's control operations) from the
  // thread under test.
  template <typename Operation>
  auto Call(Operation operation) -> decltype(operation()) {
    // On the window thread the call is direct; otherwise OnWorker runs it on another thread and
    // its result is returned the same way.
    if (GetParam() == Caller::kWindowThread) return operation();
    return OnWorker(std::move(operation));
  }

  // Tests reach the window only through the WindowControls interface it implements.
  WindowControls& controls() { return *window_; }
};

// Test texts are written in UTF-8 and converted to the code page the control operations take and
// return.
Text Ansi(const char* utf8) { return Utf8ToAnsi(utf8); }

TEST_P(WindowControlsTest, ButtonCaptionReadsAndWritesCodePage936) {
  EXPECT_EQ(Call([&] { return controls().ButtonCaption(); }), Ansi("开始扫描"));
  Call([&] { controls().SetButtonCaption(Ansi("停止扫描")); });
  // The widget holds the Unicode form of the code-page text set through the operation, so the
  // conversion is checked in both directions.
  EXPECT_EQ(Find<QPushButton>("按钮_开始")->text(), QString::fromUtf8("停止扫描"));
  EXPECT_EQ(Call([&] { return controls().ButtonCaption(); }), Ansi("停止扫描"));
}

TEST_P(WindowControlsTest, ComboItemsKeepTextAndValueInOrder) {
  // -1, both int32 extremes and zero, stored and read back as they are, although -1 is also what a
  // missing item gives.
  const std::int32_t values[] = {600101, -1, INT32_MIN, INT32_MAX, 0};
  for (int i = 0; i < 5; ++i) {
    const Text text = Ansi("城市") + ToText(i);
    // AddComboItem returns the new item's index, 0 to 4 in the order of adding.
    EXPECT_EQ(Call([&] { return controls().AddComboItem(Combo::组合_市, text, values[i]); }), i);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Call([&] { return controls().ComboItemText(Combo::组合_市, i); }),
              Ansi("城市") + ToText(i));
    EXPECT_EQ(Call([&] { return controls().ComboItemValue(Combo::组合_市, i); }), values[i]);
  }
  // Adding items makes none of them current.
  EXPECT_EQ(Call([&] { return controls().ComboSelection(Combo::组合_市); }), -1);
  EXPECT_EQ(Call([&] { return controls().ComboSelection(Combo::组合_省); }), -1);
  // Adding to the city box leaves the province box without items.
  EXPECT_EQ(Find<QComboBox>("组合_省")->count(), 0);
}

TEST_P(WindowControlsTest, ComboIndexOutsideTheItemsGivesEmptyResults) {
  Call([&] { controls().AddComboItem(Combo::组合_省, Ansi("广东省"), 600101); });
  // Two indexes below the single item at 0 and two past it.
  for (const int index : {-2, -1, 1, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Call([&] { return controls().ComboItemText(Combo::组合_省, index); }), "");
    EXPECT_EQ(Call([&] { return controls().ComboItemValue(Combo::组合_省, index); }), -1);
  }
  // 组合_市 without items.
  EXPECT_EQ(Call([&] { return controls().ComboItemValue(Combo::组合_市, 0); }), -1);
  EXPECT_EQ(Call([&] { return controls().ComboItemText(Combo::组合_市, 0); }), "");
}

TEST_P(WindowControlsTest, ComboSelectionIsClampedToTheItems) {
  // Each case gives an item count, the selection written and the selection expected back after
  // clamping.
  for (const test::ComboSelectionCase& c : test::kComboSelectionCases) {
    SCOPED_TRACE(testing::Message() << c.items << " items, write " << c.written);
    Call([&] {
      controls().ClearCombo(Combo::组合_省);
      for (int i = 0; i < c.items; ++i) controls().AddComboItem(Combo::组合_省, ToText(i), i);
      // So that what is read afterwards shows what the written value did, not a selection left
      // from the previous case.
      controls().SetComboSelection(Combo::组合_省, 1);  // something current beforehand
      controls().SetComboSelection(Combo::组合_省, c.written);
    });
    EXPECT_EQ(Call([&] { return controls().ComboSelection(Combo::组合_省); }), c.read);
    // The Qt box itself agrees with what the operation reports.
    EXPECT_EQ(Find<QComboBox>("组合_省")->currentIndex(), c.read);
  }
}

TEST_P(WindowControlsTest, ClearingAComboLeavesNoItemAndNoSelection) {
  Call([&] {
    controls().AddComboItem(Combo::组合_市, Ansi("广州"), 200);
    controls().AddComboItem(Combo::组合_市, Ansi("深圳"), 755);
    controls().SetComboSelection(Combo::组合_市, 1);
  });
  EXPECT_EQ(Find<QComboBox>("组合_市")->currentText(), QString::fromUtf8("深圳"));
  Call([&] { controls().ClearCombo(Combo::组合_市); });
  EXPECT_EQ(Find<QComboBox>("组合_市")->count(), 0);
  EXPECT_EQ(Call([&] { return controls().ComboSelection(Combo::组合_市); }), -1);
  // After clearing, item indexes start again at 0.
  EXPECT_EQ(Call([&] { return controls().AddComboItem(Combo::组合_市, "x", 1); }), 0);
}

// The region a page's request takes, read without a visit: the value and
// the text of each box's current item, -1 and empty for a box without one;
// each box its own.
TEST_P(WindowControlsTest, RegionIsTheValuesAndTextsOfTheCurrentItems) {
  // Names converted back to UTF-8 so the tuples compare as readable text.
  const auto region = [&] {
    const Region read = Call([&] { return controls().CurrentRegion(); });
    return std::tuple(read.codes.province, read.codes.area, AnsiToUtf8(read.names.province),
                      AnsiToUtf8(read.names.city));
  };
  using Read = std::tuple<int, int, std::string, std::string>;
  EXPECT_EQ(region(), Read(-1, -1, "", ""));
  Call([&] {
    controls().AddComboItem(Combo::组合_省, Ansi("广东省"), 600101);
    controls().AddComboItem(Combo::组合_省, Ansi("上海市"), 600102);
    controls().AddComboItem(Combo::组合_市, Ansi("深圳"), 755);
  });
  // Items alone make no item current in either box.
  EXPECT_EQ(region(), Read(-1, -1, "", ""));  // items, none current
  Call([&] { controls().SetComboSelection(Combo::组合_省, 1); });
  EXPECT_EQ(region(), Read(600102, -1, "上海市", ""));
  Call([&] { controls().SetComboSelection(Combo::组合_市, 0); });
  EXPECT_EQ(region(), Read(600102, 755, "上海市", "深圳"));
  Call([&] { controls().ClearCombo(Combo::组合_省); });
  // Clearing the province box empties only its half of the region; the city keeps 755.
  EXPECT_EQ(region(), Read(-1, 755, "", "深圳"));
}

// The region follows the boxes however they change, also where the user or
// Qt changes them rather than a control operation; and a worker never reads
// the code of the item Qt makes current for a moment while one is added.
TEST_P(WindowControlsTest, RegionFollowsEveryChangeOfTheBoxes) {
  const auto codes = [&] {
    const RegionCodes read = Call([&] { return controls().CurrentRegion().codes; });
    return std::pair(read.province, read.area);
  };
  QComboBox* provinces = Find<QComboBox>("组合_省");
  QComboBox* cities = Find<QComboBox>("组合_市");
  std::vector<std::int32_t> read_while_adding;
  // This slot runs on the window thread, inside AddComboItem, and records the area code a read
  // sees at that moment.
  QObject::connect(cities, &QComboBox::currentIndexChanged, cities,
                   [&] { read_while_adding.push_back(controls().CurrentRegion().codes.area); });
  Call([&] {
    controls().AddComboItem(Combo::组合_省, Ansi("广东省"), 600101);
    controls().AddComboItem(Combo::组合_省, Ansi("上海市"), 600102);
    controls().AddComboItem(Combo::组合_市, Ansi("深圳"), 755);
    controls().AddComboItem(Combo::组合_市, Ansi("广州"), 200);
  });
  EXPECT_EQ(codes(), std::pair(-1, -1));
  // Qt makes the first item added to an empty box current, so the slot did run.
  EXPECT_FALSE(read_while_adding.empty());  // Qt did make an item current meanwhile
  // Every read made in that moment must still see no city.
  for (const std::int32_t area : read_while_adding) EXPECT_EQ(area, -1);

  // Direct Qt calls on the boxes, not control operations, stand in for the user.
  provinces->setCurrentIndex(1);  // picked by the user
  cities->setCurrentIndex(0);
  EXPECT_EQ(codes(), std::pair(600102, 755));
  // Changing only the item's data must change the code read.
  cities->setItemData(0, QVariant::fromValue(std::int32_t{756}));
  EXPECT_EQ(codes(), std::pair(600102, 756));
  cities->setItemText(0, QString::fromUtf8("深圳市"));
  EXPECT_EQ(AnsiToUtf8(Call([&] { return controls().CurrentRegion().names.city; })), "深圳市");
  // Removing current item 0 makes Qt select the next one, value 200.
  cities->removeItem(0);  // the next item becomes current
  EXPECT_EQ(codes(), std::pair(600102, 200));
  // Inserting above moves the current item to index 1, but it is still the item with 600102.
  provinces->insertItem(0, QStringLiteral("北京市"), QVariant::fromValue(std::int32_t{600100}));
  EXPECT_EQ(codes(), std::pair(600102, 200));  // the same item, one further down
  provinces->clear();
  EXPECT_EQ(codes(), std::pair(-1, 200));
}

TEST_P(WindowControlsTest, ListItemsStayInArrivalOrderWithRepeats) {
  // The first and third entries are equal; repeats are kept as separate rows.
  const Text entries[] = {Ansi("10000000000|广东省|广州"), Ansi("19999999999|广东省|"),
                          Ansi("10000000000|广东省|广州")};
  for (int i = 0; i < 3; ++i) {
    // Each add returns its row, in arrival order.
    EXPECT_EQ(Call([&] { return controls().AddListItem(ResultList::列表_全段AABB, entries[i]); }),
              i);
  }
  EXPECT_EQ(Call([&] { return controls().ListItemCount(ResultList::列表_全段AABB); }), 3);
  // Another list is not touched.
  EXPECT_EQ(Call([&] { return controls().ListItemCount(ResultList::列表_号池); }), 0);
  EXPECT_EQ(Shown(ResultList::列表_全段AABB),
            std::vector<Text>(std::begin(entries), std::end(entries)));
}

TEST_P(WindowControlsTest, ListSelectionIsClampedAndScrolledIntoView) {
  // 200 rows, so most of them lie outside the viewport and scrolling shows.
  QAbstractItemView* list = ListView(ResultList::列表_全段ABC);
  window_->show();
  Call([&] {
    for (int i = 0; i < 200; ++i) controls().AddListItem(ResultList::列表_全段ABC, ToText(i));
  });
  struct Case {
    int written;
    int selected;  // -1: none
  };
  // 200 and 5000 lie past the last row and clamp to 199; negative values select nothing.
  const Case cases[] = {{200, 199}, {0, 0}, {5000, 199}, {-1, -1}, {100, 100}, {-9, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Call([&] { controls().SetListSelection(ResultList::列表_全段ABC, c.written); });
    EXPECT_EQ(SelectedRow(ResultList::列表_全段ABC), c.selected);
    if (c.selected >= 0) {
      // The list shows the change at its next frame.
      const QModelIndex item = list->model()->index(c.selected, 0);
      // Polled, because the scroll takes effect at the list's next frame.
      EXPECT_TRUE(
          SpinUntil([&] { return list->viewport()->rect().contains(list->visualRect(item)); }));
    }
  }
}

TEST_P(WindowControlsTest, SelectingInAnEmptyListSelectsNothing) {
  // No index, not even 0, selects a row in an empty list.
  for (const int index : {0, 1, -1}) {
    Call([&] { controls().SetListSelection(ResultList::列表_号池, index); });
    EXPECT_FALSE(ListView(ResultList::列表_号池)->selectionModel()->hasSelection());
  }
}

// Names each instantiation after its caller, so a failure shows which thread made the calls.
INSTANTIATE_TEST_SUITE_P(BothThreads, WindowControlsTest,
                         ::testing::Values(Caller::kWindowThread, Caller::kWorkerThread),
                         [](const auto& info) {
                           return info.param == Caller::kWindowThread ? "WindowThread"
                                                                      : "WorkerThread";
                         });

}  // namespace
}  // namespace vostrel
