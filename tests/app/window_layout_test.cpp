// The window and its controls as they stand at start.
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "app/qt_text.h"
#include "textutil/codepage.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

// One row of the designed layout: geometry is the control's rectangle relative to its parent
// widget, and kind is matched with inherits(), so a subclass of the named Qt class also passes.
struct ControlRow {
  const char* name;
  const char* kind;  // the Qt class the control is
  const char* parent;
  QRect geometry;
  // Compared against Caption(), which yields an empty string for every kind but group boxes and
  // push buttons, so those rows must carry "".
  const char* caption;  // group boxes and the button; empty for the rest
};

// The four result groups stand side by side at x 0, 192, 384 and 576, each 192 wide, with the pool
// group at 768; the two lower groups start at y 346, below the 336-high result groups that begin
// at y 8.
const ControlRow kControls[] = {
    {.name = "分组_全段3A",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {0, 8, 192, 336},
     .caption = "全段3A"},
    {.name = "列表_全段3A",
     .kind = "QAbstractItemView",
     .parent = "分组_全段3A",
     .geometry = {1, 24, 189, 310},
     .caption = ""},
    {.name = "分组_全段AABB",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {192, 8, 192, 336},
     .caption = "全段AABB"},
    {.name = "列表_全段AABB",
     .kind = "QAbstractItemView",
     .parent = "分组_全段AABB",
     .geometry = {1, 24, 189, 310},
     .caption = ""},
    {.name = "分组_全段abc",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {384, 8, 192, 336},
     .caption = "全段ABC"},
    {.name = "列表_全段ABC",
     .kind = "QAbstractItemView",
     .parent = "分组_全段abc",
     .geometry = {1, 24, 189, 310},
     .caption = ""},
    {.name = "分组_全段ABAB",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {576, 8, 192, 336},
     .caption = "全段ABAB"},
    {.name = "列表_全段ABAB",
     .kind = "QAbstractItemView",
     .parent = "分组_全段ABAB",
     .geometry = {1, 24, 189, 310},
     .caption = ""},
    {.name = "分组_号池",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {768, 8, 192, 555},
     .caption = "号池"},
    {.name = "列表_号池",
     .kind = "QAbstractItemView",
     .parent = "分组_号池",
     .geometry = {1, 16, 189, 523},
     .caption = ""},
    {.name = "分组框1",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {0, 346, 160, 216},
     .caption = "地区选择"},
    {.name = "图片框1",
     .kind = "QLabel",
     .parent = "分组框1",
     .geometry = {5, 21, 144, 72},
     .caption = ""},
    {.name = "组合_省",
     .kind = "QComboBox",
     .parent = "分组框1",
     .geometry = {24, 112, 112, 20},
     .caption = ""},
    {.name = "组合_市",
     .kind = "QComboBox",
     .parent = "分组框1",
     .geometry = {24, 139, 112, 20},
     .caption = ""},
    {.name = "按钮_开始",
     .kind = "QPushButton",
     .parent = "分组框1",
     .geometry = {23, 176, 113, 32},
     .caption = "开始扫描"},
    {.name = "分组框2",
     .kind = "QGroupBox",
     .parent = "MainWindow",
     .geometry = {160, 346, 608, 216},
     .caption = "小公告"},
    {.name = "编辑_公告",
     .kind = "QPlainTextEdit",
     .parent = "分组框2",
     .geometry = {8, 30, 582, 180},
     .caption = ""},
};

// The same five list names the fixture's ListView table holds; here they are only iterated, so
// their order does not matter.
const char* const kListNames[] = {"列表_号池", "列表_全段3A", "列表_全段AABB", "列表_全段ABC",
                                  "列表_全段ABAB"};
const char* const kComboNames[] = {"组合_省", "组合_市"};

// Gives a group box's title or a push button's text, and an empty string for any other widget.
QString Caption(const QWidget* widget) {
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  return {};
}

// Exact colour match on the Base role (the background of views and edits) and the Text role; a
// near-white or near-black palette fails.
bool IsBlackOnWhite(const QWidget* widget) {
  return widget->palette().color(QPalette::Base) == Qt::white &&
         widget->palette().color(QPalette::Text) == Qt::black;
}

using WindowLayoutTest = WindowTest;

TEST_F(WindowLayoutTest, EveryControlStandsWhereDesigned) {
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    const QWidget* control = Find<QWidget>(row.name);
    // ASSERT ends the whole test, not just this row, at the first control that cannot be found by
    // name.
    ASSERT_NE(control, nullptr);
    // On failure the streamed class name shows what the control actually is.
    EXPECT_TRUE(control->inherits(row.kind)) << control->metaObject()->className();
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromUtf8(row.parent));
    EXPECT_EQ(control->geometry(), row.geometry);
    EXPECT_EQ(Caption(control), QString::fromUtf8(row.caption));
  }
  // At rest the window shows the designed controls and nothing else (the
  // find bar waits hidden until it is asked for).
  const QList<QWidget*> children =
      window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // isHidden() reflects an explicit hide rather than on-screen visibility, so this works before
  // show(); the 7 are the rows of kControls whose parent is MainWindow.
  EXPECT_EQ(std::count_if(children.begin(), children.end(),
                          [](const QWidget* child) { return !child->isHidden(); }),
            7);
}

TEST_F(WindowLayoutTest, WindowHasItsCaptionAndFixedFrame) {
  // The trailing space is part of the expected title; it is checked both as UTF-8 and after
  // conversion to code page 936.
  EXPECT_EQ(window_->windowTitle().toUtf8(), QByteArray("Vostrel - 轻量化扫描器 "));
  EXPECT_EQ(FromQString(window_->windowTitle()), Utf8ToAnsi("Vostrel - 轻量化扫描器 "));
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));

  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // The offscreen platform draws no frame: the client area is the outer size.
  EXPECT_EQ(window_->frameGeometry().size(), QSize(965, 593));
  const QSize client = window_->size();
  // With minimum and maximum size equal, the resize is ignored and the size stays what it was.
  window_->resize(1200, 800);
  EXPECT_EQ(window_->size(), client);
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
}

TEST_F(WindowLayoutTest, WindowStartsInTheMiddleOfTheScreen) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const QRect frame = window_->frameGeometry();
  const QRect screen = window_->screen()->availableGeometry();
  // The offscreen platform pushes a window that is wider than its screen back
  // to the left edge; along an axis where it fits, it stands in the middle.
  if (frame.width() <= screen.width()) {
    EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
  }
  if (frame.height() <= screen.height()) {
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
  }
  // At least one axis must fit, so the test cannot pass with both centre checks skipped.
  EXPECT_TRUE(frame.width() <= screen.width() || frame.height() <= screen.height());
}

TEST_F(WindowLayoutTest, NoControlIsClippedOrSetsItsOwnFont) {
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    const QWidget* control = Find<QWidget>(row.name);
    ASSERT_NE(control, nullptr);
    // The control's origin is mapped into window coordinates, so a control nested in a group box
    // is checked against the window's rectangle, not its parent's.
    const QRect in_window(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(window_->rect().contains(in_window));
    // WA_SetFont is set only when setFont() is called on that widget itself, so its absence means
    // each font is inherited.
    EXPECT_FALSE(control->testAttribute(Qt::WA_SetFont));
  }
  EXPECT_FALSE(window_->testAttribute(Qt::WA_SetFont));
}

TEST_F(WindowLayoutTest, ListBoxesAreBorderlessSingleSelectionAndEmpty) {
  for (const char* name : kListNames) {
    SCOPED_TRACE(name);
    const QAbstractItemView* list = Find<QAbstractItemView>(name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
    // Either as-needed or always-on passes; only a list that could never scroll fails.
    EXPECT_NE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(IsBlackOnWhite(list));
    EXPECT_FALSE(list->selectionModel()->hasSelection());
  }
}

TEST_F(WindowLayoutTest, ListRowsAreOnePixelTallerThanAPlainListViewsAndStackedInOrder) {
  for (int i = 0; i < 50; ++i) window_->AddListItem(ResultList::列表_号池, "10000000000|A|B");
  QAbstractItemView* list = ListView(ResultList::列表_号池);
  ASSERT_NE(list, nullptr);
  // A plain view with the same parent and model gets the same font and style, so any height
  // difference comes from the list's own row sizing.
  QListView plain(list->parentWidget());
  plain.setModel(list->model());
  const QModelIndex first = list->model()->index(0, 0);
  const int height = list->visualRect(first).height();
  EXPECT_EQ(height, plain.visualRect(first).height() + 1);
  // Row r must start r * height below row 0, so rows are uniform with no spacing; e.g. with
  // 17-pixel rows, row 10 starts 170 pixels below row 0. indexAt() confirms that hit-testing
  // agrees with the drawn rectangles.
  for (const int row : {1, 10, 49}) {
    const QModelIndex index = list->model()->index(row, 0);
    EXPECT_EQ(list->visualRect(index), list->visualRect(first).translated(0, row * height));
    EXPECT_EQ(list->indexAt(list->visualRect(index).center()), index);
  }
}

TEST_F(WindowLayoutTest, ComboBoxesAreEmptyDropDownListsAtLeast160PixelsHigh) {
  for (const char* name : kComboNames) {
    SCOPED_TRACE(name);
    QComboBox* combo = Find<QComboBox>(name);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(IsBlackOnWhite(combo->view()));

    // A sibling combo with the same 31 items gives the default row height to compare against.
    QComboBox plain(combo->parentWidget());
    for (int i = 0; i < 31; ++i) {
      combo->addItem(QStringLiteral("省份 %1").arg(i));
      plain.addItem(QStringLiteral("省份 %1").arg(i));
    }
    EXPECT_EQ(combo->view()->sizeHintForRow(0), plain.view()->sizeHintForRow(0) + 1);
    // The popup can only open once the window is shown.
    window_->show();
    combo->showPopup();
    const QWidget* popup = combo->view()->window();
    ASSERT_TRUE(SpinUntil([&] { return popup->isVisible(); }));
    // The combo's own height plus its open list must reach 160 pixels.
    EXPECT_GE(combo->height() + popup->height(), 160);
    // The popup is closed before the next combo opens its own.
    combo->hidePopup();
  }
}

TEST_F(WindowLayoutTest, NoticeIsAFixedReadOnlyTextThatFits) {
  QPlainTextEdit* notice = Find<QPlainTextEdit>("编辑_公告");
  ASSERT_NE(notice, nullptr);
  const QString text = notice->toPlainText();
  const Text bytes = FromQString(text);
  // Measured in code page 936 bytes, where most Chinese characters take two, so these bounds are
  // on bytes, not characters.
  EXPECT_GE(bytes.size(), 240u);
  EXPECT_LE(bytes.size(), 320u);
  EXPECT_EQ(ToQString(bytes), text);  // every character exists in code page 936
  EXPECT_TRUE(notice->isReadOnly());
  EXPECT_EQ(notice->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(notice->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(notice->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(notice->document()->defaultTextOption().alignment().testFlag(Qt::AlignLeft));
  EXPECT_TRUE(IsBlackOnWhite(notice));

  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // A scroll range with maximum 0 means the text never overflows the box.
  EXPECT_EQ(notice->verticalScrollBar()->maximum(), 0);  // the whole notice is in view
  notice->setFocus();
  // Typing and backspace must leave the text unchanged because the edit is read-only.
  QTest::keyClicks(notice, "typed");
  QTest::keyClick(notice, Qt::Key_Backspace);
  EXPECT_EQ(notice->toPlainText(), text);
}

TEST_F(WindowLayoutTest, PictureShowsTheBannerFittedIntoItsBox) {
  // Loaded from the Qt resource system, so the banner must be compiled into the test binary.
  QFile file(QStringLiteral(":/vostrel/banner.png"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray png = file.readAll();
  // Reading bytes 24 and 25 needs more than 26 bytes.
  ASSERT_GT(png.size(), 26);
  // In a PNG the first chunk's type sits at bytes 12 to 15, after the 8-byte signature and the
  // 4-byte chunk length.
  EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 2);  // colour type: RGB, no alpha
  EXPECT_GE(png.size(), 15000);
  EXPECT_LE(png.size(), 25000);
  const QImage banner = QImage::fromData(png);
  EXPECT_EQ(banner.size(), QSize(720, 378));

  const QLabel* picture = Find<QLabel>("图片框1");
  ASSERT_NE(picture, nullptr);
  const QSize shown = picture->pixmap().size();
  EXPECT_TRUE(QRect(QPoint(0, 0), picture->size()).contains(QRect(QPoint(0, 0), shown)));
  // Scaling keeps the aspect ratio, so one side fills the 144 by 72 box: 720/378 is about 1.905,
  // so a height of 72 gives a width of about 137.
  EXPECT_TRUE(shown.width() == 144 || shown.height() == 72)
      << shown.width() << "x" << shown.height();
  // The ratio may drift by 0.03 because scaled sizes are rounded to whole pixels.
  EXPECT_NEAR(double(shown.width()) / shown.height(), 720.0 / 378.0, 0.03);
  EXPECT_EQ(picture->frameShape(), QFrame::NoFrame);
}

}  // namespace
}  // namespace vostrel
