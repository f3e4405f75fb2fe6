// The rules of the control operations, run over every implementation: the
// real window (offscreen), the in-memory controls of vostrel-scan and the
// tests' locked wrapper. The scan and region code see no difference.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <memory>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "combo_selection_cases.h"
#include "controls/memory_controls.h"
#include "fake_controls.h"

namespace vostrel {
namespace {

// Each subject gives its controls and what its result list shows as selected.
struct WindowSubject {
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
  WindowControls& controls() { return *window; }
  int ListSelection(ResultList list) {
    static const char* const kNames[] = {"列表_号池", "列表_全段3A", "列表_全段AABB",
                                         "列表_全段ABC", "列表_全段ABAB"};
    const auto* view =
        window->findChild<QAbstractItemView*>(QString::fromUtf8(kNames[static_cast<int>(list)]));
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.size() == 1 ? selected.front().row() : -1;
  }
};

struct MemorySubject {
  MemoryControls memory{[](ResultList, const Text&) {}};
  WindowControls& controls() { return memory; }
  int ListSelection(ResultList list) { return memory.ListSelection(list); }
};

struct LockedSubject {
  test::FakeControls locked;
  WindowControls& controls() { return locked; }
  int ListSelection(ResultList list) { return locked.ListSelection(list); }
};

template <typename Subject>
class ControlsContractTest : public ::testing::Test {
 protected:
  WindowControls& controls() { return subject_.controls(); }
  void FillCombo(Combo combo, int items) {
    controls().ClearCombo(combo);
    for (int i = 0; i < items; ++i) controls().AddComboItem(combo, ToText(i), 100 + i);
  }
  Subject subject_;
};

class SubjectNames {
 public:
  template <typename Subject>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<Subject, WindowSubject>) return "MainWindow";
    if constexpr (std::is_same_v<Subject, MemorySubject>) return "MemoryControls";
    return "FakeControls";
  }
};

using Subjects = ::testing::Types<WindowSubject, MemorySubject, LockedSubject>;
TYPED_TEST_SUITE(ControlsContractTest, Subjects, SubjectNames);

TYPED_TEST(ControlsContractTest, IndexesOutsideTheItemsGiveEmptyTextAndMinusOne) {
  this->FillCombo(Combo::组合_省, 2);
  for (const int index : {-2, -1, 2, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(this->controls().ComboItemText(Combo::组合_省, index), "");
    EXPECT_EQ(this->controls().ComboItemValue(Combo::组合_省, index), -1);
  }
  EXPECT_EQ(this->controls().ComboItemText(Combo::组合_省, 1), "1");
  EXPECT_EQ(this->controls().ComboItemValue(Combo::组合_省, 1), 101);
  // A box without items.
  EXPECT_EQ(this->controls().ComboItemText(Combo::组合_市, 0), "");
  EXPECT_EQ(this->controls().ComboItemValue(Combo::组合_市, 0), -1);
}

TYPED_TEST(ControlsContractTest, ComboSelectionIsClampedAndMinusOneSelectsNone) {
  for (const test::ComboSelectionCase& c : test::kComboSelectionCases) {
    SCOPED_TRACE(::testing::Message() << c.items << " items, write " << c.written);
    this->FillCombo(Combo::组合_市, c.items);
    this->controls().SetComboSelection(Combo::组合_市, 1);  // something current beforehand
    this->controls().SetComboSelection(Combo::组合_市, c.written);
    EXPECT_EQ(this->controls().ComboSelection(Combo::组合_市), c.read);
  }
}

TYPED_TEST(ControlsContractTest, AddingItemsSelectsNothingAndClearingLeavesNoCurrentItem) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(this->controls().AddComboItem(Combo::组合_省, ToText(i), i), i);
  }
  EXPECT_EQ(this->controls().ComboSelection(Combo::组合_省), -1);
  this->controls().SetComboSelection(Combo::组合_省, 2);
  this->controls().ClearCombo(Combo::组合_省);
  EXPECT_EQ(this->controls().ComboSelection(Combo::组合_省), -1);
  EXPECT_EQ(this->controls().ComboItemText(Combo::组合_省, 0), "");
  // The next item starts the box afresh, still without a current item.
  EXPECT_EQ(this->controls().AddComboItem(Combo::组合_省, "x", 7), 0);
  EXPECT_EQ(this->controls().ComboSelection(Combo::组合_省), -1);
  // Adding to a result list selects nothing either.
  EXPECT_EQ(this->controls().AddListItem(ResultList::列表_号池, "a"), 0);
  EXPECT_EQ(this->subject_.ListSelection(ResultList::列表_号池), -1);
}

TYPED_TEST(ControlsContractTest, ListSelectionPastTheEndSelectsTheLastEntry) {
  ResultList list = ResultList::列表_全段ABC;
  // An empty list keeps no selection, whatever is asked.
  for (const int index : {0, 1, -1}) {
    this->controls().SetListSelection(list, index);
    EXPECT_EQ(this->subject_.ListSelection(list), -1) << index;
  }
  for (int i = 0; i < 5; ++i) this->controls().AddListItem(list, ToText(i));
  EXPECT_EQ(this->controls().ListItemCount(list), 5);
  const std::pair<int, int> cases[] = {{5, 4}, {0, 0}, {5000, 4}, {-1, -1}, {2, 2}, {-9, -1}};
  for (const auto& [written, selected] : cases) {
    this->controls().SetListSelection(list, written);
    EXPECT_EQ(this->subject_.ListSelection(list), selected) << written;
  }
  // The other lists are untouched.
  EXPECT_EQ(this->controls().ListItemCount(ResultList::列表_号池), 0);
  EXPECT_EQ(this->subject_.ListSelection(ResultList::列表_号池), -1);
}

// What a page's request takes: the value and the text of each box's current
// item, read together; -1 and empty for a box without one.
TYPED_TEST(ControlsContractTest, RegionIsTheValuesAndTextsOfTheCurrentItems) {
  this->FillCombo(Combo::组合_省, 3);
  this->FillCombo(Combo::组合_市, 2);
  struct Row {
    int province;
    int city;
    RegionCodes codes;
    const char* province_name;
    const char* city_name;
  };
  const Row rows[] = {{-1, -1, {-1, -1}, "", ""},
                      {2, -1, {102, -1}, "2", ""},
                      {0, 1, {100, 101}, "0", "1"},
                      {-1, 0, {-1, 100}, "", "0"}};
  for (const Row& row : rows) {
    this->controls().SetComboSelection(Combo::组合_省, row.province);
    this->controls().SetComboSelection(Combo::组合_市, row.city);
    const Region region = this->controls().CurrentRegion();
    EXPECT_EQ(region.codes.province, row.codes.province) << row.province;
    EXPECT_EQ(region.codes.area, row.codes.area) << row.city;
    EXPECT_EQ(region.names.province, row.province_name) << row.province;
    EXPECT_EQ(region.names.city, row.city_name) << row.city;
  }
}

// MemoryControls' own part: entries go to the sink and are not kept.
TEST(MemoryControlsTest, HandsEveryEntryToTheSinkInOrderAndKeepsOnlyCounts) {
  std::vector<std::pair<ResultList, Text>> seen;
  MemoryControls controls(
      [&](ResultList list, const Text& entry) { seen.emplace_back(list, entry); });
  EXPECT_EQ(controls.AddListItem(ResultList::列表_号池, "a"), 0);
  EXPECT_EQ(controls.AddListItem(ResultList::列表_全段ABC, "b"), 0);
  EXPECT_EQ(controls.AddListItem(ResultList::列表_号池, "c"), 1);
  EXPECT_EQ(seen, (std::vector<std::pair<ResultList, Text>>{{ResultList::列表_号池, "a"},
                                                            {ResultList::列表_全段ABC, "b"},
                                                            {ResultList::列表_号池, "c"}}));
  EXPECT_EQ(controls.ListItemCount(ResultList::列表_号池), 2);
  EXPECT_EQ(controls.ListItemCount(ResultList::列表_全段3A), 0);

  // The batch of a page carries the names it is given.
  seen.clear();
  const ListMatches passes[] = {{ResultList::列表_全段3A, {"111", "222"}}};
  controls.AppendEntries(passes, {.province = "P", .city = ""});
  EXPECT_EQ(seen, (std::vector<std::pair<ResultList, Text>>{{ResultList::列表_全段3A, "111|P|"},
                                                            {ResultList::列表_全段3A, "222|P|"}}));
}

}  // namespace
}  // namespace vostrel
