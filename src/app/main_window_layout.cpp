// The controls of the window, where they stand and what they show at start.
// Positions are relative to the parent: the window's client area or the
// enclosing group box.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/banner_label.h"
#include "app/close_up_combo_box.h"
#include "app/entry_list_model.h"
#include "app/entry_tool_tip.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/result_list_view.h"
#include "app/shape_filter_model.h"
#include "app/taller_item_delegate.h"
#include "app/window_design.h"
#include "scan/scan_control.h"

namespace vostrel {
namespace {

// The group rectangle is relative to the window's client area, and the list rectangle is relative
// to its group box. The pool list stands alone at the right, x 768, and is 555 px tall, so it
// reaches y 563. The other four are 336 px tall side by side at x 0, 192, 384 and 576, which
// leaves room below them for the region and notice groups from y 346.
struct ResultGroupLayout {
  const char* group_name;
  const char* title;
  QRect group;
  const char* list_name;
  QRect list;
};

// In the order of ResultList.
constexpr ResultGroupLayout kResultGroups[] = {
    {"分组_号池", "号池", {768, 8, 192, 555}, "列表_号池", {1, 16, 189, 523}},
    {"分组_全段3A", "全段3A", {0, 8, 192, 336}, "列表_全段3A", {1, 24, 189, 310}},
    {"分组_全段AABB", "全段AABB", {192, 8, 192, 336}, "列表_全段AABB", {1, 24, 189, 310}},
    {"分组_全段abc", "全段ABC", {384, 8, 192, 336}, "列表_全段ABC", {1, 24, 189, 310}},
    {"分组_全段ABAB", "全段ABAB", {576, 8, 192, 336}, "列表_全段ABAB", {1, 24, 189, 310}},
};

// Enough rows that the box and its open list together are at least 160 px high.
constexpr int kComboVisibleItems = 10;

// The notice in 编辑_公告, fixed at design time.
constexpr char kNotice[] =
    "使用方法：先在左边的“地区选择”里选好省份，再选城市，然后按“开始扫描”。"
    "程序会一页一页地向号码服务查询这个地区在售的号码：找到的号码都列入“号池”，"
    "带有3A、AABB、ABC、ABAB规律的号码另外列入对应的列表，每条为“号码|省份|城市”。"
    "再按一次按钮即可停止扫描，列表内容保留到关闭窗口为止。";

// Parented to `parent`, so Qt deletes the group together with it.
QGroupBox* AddGroup(QWidget* parent, const char* name, const char* title, const QRect& geometry) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  group->setObjectName(QString::fromUtf8(name));
  group->setGeometry(geometry);
  return group;
}

// Black text on white, as every list-like control of the window shows it.
void PaintBlackOnWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  // Background roles go white and text roles go black, so lists, closed combo boxes and their
  // drop-down lists look alike whatever palette the style brings.
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
    palette.setColor(role, Qt::white);
  }
  for (const QPalette::ColorRole role :
       {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
    palette.setColor(role, Qt::black);
  }
  widget->setPalette(palette);
}

// Returns the box so that a newly made one can be set up and stored in one step, as the city box
// is.
QComboBox* SetUpComboBox(QComboBox* combo, const char* name, const char* accessible_name,
                         const QRect& geometry) {
  combo->setObjectName(QString::fromUtf8(name));
  combo->setAccessibleName(QString::fromUtf8(accessible_name));
  combo->setGeometry(geometry);
  combo->setEditable(false);
  combo->setMaxVisibleItems(kComboVisibleItems);
  // Applied to the drop-down list view, the widget that paints the items.
  MakeItemsTaller(combo->view());
  PaintBlackOnWhite(combo);
  // Painted as well as the box itself, so the open list also shows black on white.
  PaintBlackOnWhite(combo->view());
  return combo;
}

}  // namespace

void MainWindow::BuildResultLists() {
  // One clock, owned by the window, paces all five views.
  frame_clock_ = new FrameClock(this);
  // Index i picks both the layout row and the lists_ slot, so both stay in ResultList order.
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    const ResultGroupLayout& layout = kResultGroups[i];
    QGroupBox* group = AddGroup(this, layout.group_name, layout.title, layout.group);
    auto* view = new ResultListView(group);
    view->SetFrameClock(frame_clock_);
    view->setObjectName(QString::fromUtf8(layout.list_name));
    view->setAccessibleName(QString::fromUtf8(layout.title));
    view->setGeometry(layout.list);
    view->setFrameShape(QFrame::NoFrame);
    // Always shown, so the viewport width stays the same whether or not the entries overflow the
    // list's height.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MakeItemsTaller(view);
    PaintBlackOnWhite(view);
    // Both models are children of the view and go with it; the view shows only the filter model,
    // so its rows count shown entries, not every entry.
    auto* model = new EntryListModel(view);
    auto* shown = new ShapeFilterModel(model, view);
    view->setModel(shown);
    // A child of the view, so it lives exactly as long as the view.
    new EntryToolTip(view);
    lists_[i] = {view, model, shown};
  }
}

void MainWindow::BuildRegionGroup() {
  QGroupBox* group = AddGroup(this, "分组框1", "地区选择", {0, 346, 160, 216});

  auto* picture = new BannerLabel(QString::fromUtf8(kBannerResource), {5, 21, 144, 72}, group);
  picture->setObjectName(QString::fromUtf8("图片框1"));

  // A CloseUpComboBox, because the constructor connects its closedUp signal; the city box needs no
  // such signal and is a plain QComboBox.
  province_combo_ = new CloseUpComboBox(group);
  SetUpComboBox(province_combo_, "组合_省", "省份", {24, 112, 112, 20});
  city_combo_ = SetUpComboBox(new QComboBox(group), "组合_市", "城市", {24, 139, 112, 20});

  start_button_ = new ProgressButton(ToQString(StartCaption()), group);
  start_button_->setObjectName(QString::fromUtf8("按钮_开始"));
  start_button_->setGeometry(23, 176, 113, 32);
}

void MainWindow::BuildNoticeGroup() {
  // Occupies x 160 to 768 and y 346 to 562; the find bar is later placed over the top 100 px of
  // this same spot.
  QGroupBox* group = AddGroup(this, "分组框2", "小公告", {160, 346, 608, 216});
  auto* notice = new QPlainTextEdit(QString::fromUtf8(kNotice), group);
  notice->setObjectName(QString::fromUtf8("编辑_公告"));
  notice->setGeometry(8, 30, 582, 180);
  notice->setReadOnly(true);
  notice->setFrameShape(QFrame::NoFrame);
  // Read-only with both scroll bars off, so the notice must fit its 582 by 180 px box.
  notice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  notice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PaintBlackOnWhite(notice);
}

}  // namespace vostrel
