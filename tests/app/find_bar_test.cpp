// The find bar of the real window: Ctrl+F opens it, a shape narrows the five
// lists to the entries whose number has it, entries that a scan brings show
// when they match, and Escape shows every entry again. The expectations come
// from the full lists by a plain check of the numbers, not from the shapes.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <string_view>

#include "app/count_text.h"
#include "scan_window_fixture.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

using std::chrono::seconds;

// The five lists in the order the count label names them; kNames in the test below pairs its i-th
// name with kLists[i].
constexpr std::array<ResultList, 5> kLists = {ResultList::列表_号池, ResultList::列表_全段3A,
                                              ResultList::列表_全段AABB, ResultList::列表_全段ABC,
                                              ResultList::列表_全段ABAB};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Takes the text before the first '|'; an entry without one yields all of it, because find gives
// npos and substr then keeps the rest, e.g. "13800138000|广东省|深圳市" gives "13800138000".
std::string_view NumberOf(const Text& entry) {
  const std::string_view text(entry);
  return text.substr(0, text.find('|'));
}

// What "*8* -*4*" keeps: the entries whose number holds an 8 and no 4.
std::vector<Text> WithAnEightAndNoFour(const std::vector<Text>& entries) {
  std::vector<Text> kept;
  for (const Text& entry : entries) {
    const std::string_view number = NumberOf(entry);
    // "13912348888" is dropped for its 4, and "13900001111" for having no 8; kept entries stay in
    // their list order, so the result can be compared with the shown rows directly.
    if (number.find('8') != std::string_view::npos && number.find('4') == std::string_view::npos) {
      kept.push_back(entry);
    }
  }
  return kept;
}

class FindBarTest : public ScanWindowTest {
 protected:
  QGroupBox* Bar() const { return Find<QGroupBox>("分组_查找"); }
  QLineEdit* Field() const { return Find<QLineEdit>("编辑_查找"); }
  QString Counts() const { return Find<QLabel>("标签_查找计数")->text(); }
  QString Problem() const { return Find<QLabel>("标签_查找问题")->text(); }

  // Ctrl+F and the field's focus are checked against the active window, so the test makes the
  // window active and waits for it before any key is sent.
  void Activate() {
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  void PressCtrlF() { QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier); }

  // Puts entries straight into a list, without a scan, in the code page the window stores, so the
  // shapes can be tried on known numbers.
  void Fill(ResultList list, std::initializer_list<const char*> utf8_entries) {
    for (const char* entry : utf8_entries) window_->AddListItem(list, Utf8ToAnsi(entry));
  }
};

TEST_F(FindBarTest, AShapeNarrowsEveryListAndAScanAddsOnlyMatchingEntries) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  ASSERT_NO_FATAL_FAILURE(Activate());
  EXPECT_FALSE(Bar()->isVisible());
  Press();
  // Ten finished pages give the lists entries to narrow before the shape is typed.
  ASSERT_TRUE(SpinUntil([&] { return Pages().size() >= 10; }));

  PressCtrlF();
  ASSERT_TRUE(Bar()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Field());
  QTest::keyClicks(Field(), "*8* -*4*");
  // Compared after the scan to show that entries arriving under the shape were added to the pool.
  const int pool_when_typed = window_->ListItemCount(ResultList::列表_号池);
  ASSERT_TRUE(SpinUntil([&] { return Pages().size() >= 60; }));
  Press();
  ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));
  EXPECT_GT(window_->ListItemCount(ResultList::列表_号池), pool_when_typed);

  std::array<std::vector<Text>, 5> shown;
  QStringList counts;
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    shown[i] = Shown(kLists[i]);
    static const char* const kNames[] = {"号池", "3A", "AABB", "ABC", "ABAB"};
    // One part per list, shown count over held count, e.g. "号池 3 / 10", joined by " · " in kLists
    // order.
    counts << Utf8("%1 %2 / %3")
                  .arg(Utf8(kNames[i]), CountText(static_cast<long long>(shown[i].size())),
                       CountText(window_->ListItemCount(kLists[i])));
  }
  const QString expected_counts = counts.join(Utf8(" · "));
  // The label may update after the lists, so it is polled for up to five seconds.
  EXPECT_TRUE(SpinUntil([&] { return Counts() == expected_counts; }, seconds(5)))
      << Counts().toStdString() << " instead of " << expected_counts.toStdString();
  EXPECT_TRUE(Problem().isEmpty()) << Problem().toStdString();

  QTest::keyClick(Field(), Qt::Key_Escape);
  EXPECT_FALSE(Bar()->isVisible());
  int lists_narrowed = 0;
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<Text> all = Shown(kLists[i]);
    EXPECT_EQ(static_cast<int>(all.size()), window_->ListItemCount(kLists[i]));
    // The rows kept under the shape, saved before Escape, must equal the plain filter of the full
    // list, order included.
    EXPECT_EQ(shown[i], WithAnEightAndNoFour(all));
    if (!shown[i].empty() && shown[i].size() < all.size()) ++lists_narrowed;
  }
  // The shape both keeps and drops entries in the pool and in another list.
  EXPECT_GE(lists_narrowed, 2);
}

TEST_F(FindBarTest, ARefusedShapeSaysWhereAndLeavesTheListsAsTheyWere) {
  Fill(ResultList::列表_号池,
       {"13800138000|广东省|深圳市", "13900138888|广东省|深圳市", "18888888888|广东省|深圳市"});
  window_->show();
  ASSERT_NO_FATAL_FAILURE(Activate());
  PressCtrlF();
  QTest::keyClicks(Field(), "*88");
  const std::vector<Text> narrowed = Shown(ResultList::列表_号池);
  // "*88" keeps the two numbers ending in 88; 13800138000 ends in 00.
  EXPECT_EQ(narrowed.size(), 2u);

  // The field now reads "*88x8"; the x is the fourth character, and the refused shape must leave
  // the earlier narrowing in place.
  QTest::keyClicks(Field(), "x8");
  EXPECT_TRUE(Problem().startsWith(Utf8("第 4 个字符“x”不能用在号码形状里")))
      << Problem().toStdString();
  EXPECT_EQ(Shown(ResultList::列表_号池), narrowed);
  // Two Backspaces return the field to "*88", which is accepted again.
  QTest::keyClick(Field(), Qt::Key_Backspace);
  QTest::keyClick(Field(), Qt::Key_Backspace);
  EXPECT_TRUE(Problem().isEmpty()) << Problem().toStdString();
  // "*88 -" puts the '-' fifth with nothing after it.
  QTest::keyClicks(Field(), " -");
  EXPECT_TRUE(Problem().startsWith(Utf8("第 5 个字符“-”后面没有形状"))) << Problem().toStdString();
  EXPECT_EQ(Shown(ResultList::列表_号池), narrowed);
}

struct SelectionCase {
  const char* name;
  int index;         // asked for, counting every entry
  int selected_row;  // the shown row selected, -1 for none
};

void PrintTo(const SelectionCase& row, std::ostream* out) { *out << row.name; }

class FindBarSelectionTest : public FindBarTest,
                             public ::testing::WithParamInterface<SelectionCase> {};

// With "*8888" only entries 1 and 3 show, as rows 0 and 1; an index maps to the row of the nearest
// shown entry at or before it, e.g. index 2 goes back to entry 1, row 0, and index 0 has none, so
// -1.
TEST_P(FindBarSelectionTest, SelectsTheShownEntryAtOrBeforeTheOneAskedFor) {
  // Entries 1 and 3 end in 8888.
  Fill(ResultList::列表_全段AABB,
       {"13800001122|广东省|深圳市", "13900008888|广东省|深圳市", "13700003344|广东省|深圳市",
        "13600008888|广东省|深圳市", "13500005566|广东省|深圳市"});
  window_->show();
  ASSERT_NO_FATAL_FAILURE(Activate());
  PressCtrlF();
  QTest::keyClicks(Field(), "*8888");
  ASSERT_EQ(Shown(ResultList::列表_全段AABB).size(), 2u);
  // Selecting entry 3 first means a -1 result proves the earlier selection was cleared rather than
  // left.
  window_->SetListSelection(ResultList::列表_全段AABB, 3);  // something selected before

  window_->SetListSelection(ResultList::列表_全段AABB, GetParam().index);
  EXPECT_EQ(SelectedRow(ResultList::列表_全段AABB), GetParam().selected_row);
}

INSTANTIATE_TEST_SUITE_P(Indexes, FindBarSelectionTest,
                         ::testing::Values(SelectionCase{"BeforeEveryShownEntry", 0, -1},
                                           SelectionCase{"AShownEntry", 1, 0},
                                           SelectionCase{"AHiddenEntryAfterAShownOne", 2, 0},
                                           SelectionCase{"TheLastShownEntry", 3, 1},
                                           SelectionCase{"TheLastEntryHidden", 4, 1},
                                           SelectionCase{"PastTheEnd", 100, 1},
                                           SelectionCase{"None", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindBarTest, ClosedTheBarLeavesTheWindowAsItWasBeforeItOpened) {
  Fill(ResultList::列表_号池, {"13800138000|广东省|深圳市", "13900139000|广东省|广州市"});
  Fill(ResultList::列表_全段ABC, {"15012345678|上海市|"});
  window_->show();
  ASSERT_NO_FATAL_FAILURE(Activate());
  // The focus is part of the picture taken next, so closing the bar must also give it back to this
  // list.
  ListView(ResultList::列表_号池)->setFocus();
  const QImage before = window_->grab().toImage();

  PressCtrlF();
  // Only 13800138000 holds "38"; 13900139000 does not, so one row of the pool stays.
  QTest::keyClicks(Field(), "*38*");
  ASSERT_EQ(Shown(ResultList::列表_号池).size(), 1u);
  EXPECT_NE(window_->grab().toImage(), before);
  QTest::mouseClick(Find<QWidget>("按钮_关闭查找"), Qt::LeftButton);
  EXPECT_FALSE(Bar()->isVisible());
  EXPECT_EQ(Shown(ResultList::列表_号池).size(), 2u);
  // Pixel-equal to the grab before the bar opened: the bar, the narrowing and any focus change are
  // all undone.
  EXPECT_EQ(window_->grab().toImage(), before);
}

}  // namespace
}  // namespace vostrel
