// The window's three events: when they fire, and when they must not.
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "case_name.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

class WindowEventsTest : public WindowTest {
 protected:
  void SetUp() override {
    window_->SetEventHandlers({
        .created = [this] { created_.push_back(window_->isVisible()); },
        .province_list_closed =
            [this] { province_seen_.push_back(window_->ComboSelection(Combo::组合_省)); },
        .start_clicked = [this] { ++clicks_; },
        .closing = [this] { closings_.push_back(window_->ComboSelection(Combo::组合_省)); },
        .lists_full = {},
    });
    for (int i = 0; i < 3; ++i) {
      window_->AddComboItem(Combo::组合_省, ToText(i), i);
      window_->AddComboItem(Combo::组合_市, ToText(i), i);
    }
    window_->SetComboSelection(Combo::组合_省, 0);
    window_->SetComboSelection(Combo::组合_市, 0);
  }

  // Shows the window and waits for its creation event to pass.
  void ShowWindow() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(SpinUntil([&] { return !created_.empty(); }));
  }

  // Opens the drop-down list of the combo box and returns its view.
  QAbstractItemView* OpenList(const char* combo_name) {
    QComboBox* combo = Find<QComboBox>(combo_name);
    combo->showPopup();
    EXPECT_TRUE(SpinUntil([&] { return combo->view()->window()->isVisible(); }));
    return combo->view();
  }

  // Lets queued events run, for checks that something did not happen.
  static void Settle() {
    SpinUntil([] { return false; }, std::chrono::milliseconds(100));
  }

  std::vector<bool> created_;       // whether the window was visible, per call
  std::vector<int> province_seen_;  // the province current in each call
  int clicks_ = 0;
  std::vector<int> closings_;  // what a control call gave in each closing call
};

TEST_F(WindowEventsTest, CreatedFiresOnceAfterTheWindowIsShown) {
  Settle();
  EXPECT_TRUE(created_.empty());
  ShowWindow();
  window_->hide();
  window_->show();
  Settle();
  EXPECT_EQ(created_, std::vector<bool>{true});
}

struct CloseUp {
  const char* name;
  std::function<void(QAbstractItemView* list, QWidget* window)> act;
  int province_seen;
};

class ProvinceCloseUpTest : public WindowEventsTest,
                            public ::testing::WithParamInterface<CloseUp> {};

TEST_P(ProvinceCloseUpTest, FiresOnceWithTheProvinceThenCurrent) {
  ShowWindow();
  QAbstractItemView* list = OpenList("组合_省");
  GetParam().act(list, window_.get());
  ASSERT_TRUE(SpinUntil([&] { return !province_seen_.empty(); }));
  Settle();
  EXPECT_EQ(province_seen_, std::vector<int>{GetParam().province_seen});
  EXPECT_FALSE(list->window()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOfClosing, ProvinceCloseUpTest,
    ::testing::Values(
        CloseUp{"PickByKeyboard",
                [](QAbstractItemView* list, QWidget*) {
                  QTest::keyClick(list, Qt::Key_Down);
                  QTest::keyClick(list, Qt::Key_Return);
                },
                1},
        CloseUp{"PickByMouse",
                [](QAbstractItemView* list, QWidget*) {
                  const QPoint item = list->visualRect(list->model()->index(2, 0)).center();
                  QTest::mouseMove(list->viewport(), item);
                  // A release right after the list opened counts as part of the opening click.
                  QTest::qWait(QApplication::doubleClickInterval() + 100);
                  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
                },
                2},
        CloseUp{"PickTheSameProvince",
                [](QAbstractItemView* list, QWidget*) { QTest::keyClick(list, Qt::Key_Return); },
                0},
        CloseUp{"Escape",
                [](QAbstractItemView* list, QWidget*) {
                  QTest::keyClick(list, Qt::Key_Down);
                  QTest::keyClick(list, Qt::Key_Escape);
                },
                0},
        CloseUp{"ClickElsewhere",
                [](QAbstractItemView*, QWidget* window) {
                  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(500, 100));
                },
                0}),
    test::CaseName());

TEST_F(WindowEventsTest, ArrowKeysOnTheClosedProvinceBoxRaiseNothing) {
  ShowWindow();
  QComboBox* province = Find<QComboBox>("组合_省");
  province->setFocus();
  QTest::keyClick(province, Qt::Key_Down);
  QTest::keyClick(province, Qt::Key_Down);
  Settle();
  EXPECT_EQ(province->currentIndex(), 2);
  EXPECT_TRUE(province_seen_.empty());
}

TEST_F(WindowEventsTest, StartButtonClickRaisesItsEvent) {
  ShowWindow();
  QTest::mouseClick(Find<QPushButton>("按钮_开始"), Qt::LeftButton);
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(province_seen_.empty());
}

TEST_F(WindowEventsTest, CityListItemsAndProgramChangesRaiseNothing) {
  ShowWindow();
  QAbstractItemView* cities = OpenList("组合_市");
  QTest::keyClick(cities, Qt::Key_Down);
  QTest::keyClick(cities, Qt::Key_Return);
  window_->AddListItem(ResultList::列表_号池, "10000000000||");
  QAbstractItemView* pool = ListView(ResultList::列表_号池);
  QTest::mouseClick(pool->viewport(), Qt::LeftButton, {},
                    pool->visualRect(pool->model()->index(0, 0)).center());
  window_->SetComboSelection(Combo::组合_省, 2);
  window_->ClearCombo(Combo::组合_省);
  window_->SetButtonCaption("x");
  Settle();
  EXPECT_EQ(Find<QComboBox>("组合_市")->currentIndex(), 1);
  EXPECT_EQ(SelectedRow(ResultList::列表_号池), 0);
  EXPECT_TRUE(province_seen_.empty());
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(created_.size(), 1u);
}

// Closing raises none of the three events, not even the open list's
// close-up; the program is told once, when the control calls already give
// their empty results.
TEST_F(WindowEventsTest, ClosingTheWindowRaisesNothing) {
  ShowWindow();
  OpenList("组合_省");
  window_->close();
  Settle();
  EXPECT_TRUE(province_seen_.empty());
  EXPECT_EQ(clicks_, 0);
  EXPECT_EQ(closings_, std::vector<int>{-1});
}

TEST_F(WindowEventsTest, WindowClosedBeforeItsCreationEventRaisesNothing) {
  window_->show();
  window_->close();
  Settle();
  EXPECT_TRUE(created_.empty());
}

}  // namespace
}  // namespace vostrel
