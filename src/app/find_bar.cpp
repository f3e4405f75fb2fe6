/*
 * Narrows the five result lists to the number shapes typed in one field, and reports how many
 * entries each list shows out of all it holds, or why the text was refused. Open records where the
 * focus was, shows and raises the bar, and applies whatever the field already holds. Each edit of
 * the field is applied only while the bar is shown. Close hides the bar, stops the count timer,
 * clears every list's shapes and returns the focus. While the bar is shown, entries inserted into
 * any list's source model refresh the counts through a single-shot timer, at most once per frame
 * interval.
 */
#include "app/find_bar.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <variant>

#include "app/count_text.h"
#include "app/result_list_view.h"
#include "app/shape_filter_model.h"
#include "app/window_design.h"
#include "shape/shape_list.h"

namespace vostrel {
namespace {

// Over the top of the notice board (分组框2), which keeps its place.
constexpr QRect kBarGeometry{160, 346, 608, 100};

}  // namespace

// Each case puts its own hint after the shared position prefix; the closing return covers a
// problem value that no case handles.
QString ShapeRefusalText(const ShapeRefusal& refusal) {
  const QString at = QString::fromUtf8("第 %1 个字符").arg(refusal.position);
  switch (refusal.problem) {
    case ShapeProblem::kCharacter:
      return at + QString::fromUtf8(
                      "“%1”不能用在号码形状里（可用数字、?、*、字母 A-J，"
                      "形状前加 - 表示排除）")
                      .arg(QString::fromUtf8(refusal.character));
    case ShapeProblem::kLoneMinus:
      return at + QString::fromUtf8("“-”后面没有形状（-*4* 排除含 4 的号码）");
    case ShapeProblem::kDoubleMinus:
      return at + QString::fromUtf8("又是一个“-”（形状前只要一个 - 就表示排除）");
    case ShapeProblem::kMinusInside:
      return at + QString::fromUtf8("“-”在形状中间（- 只能写在形状前面，表示排除）");
    case ShapeProblem::kTooLongWithoutStar:
      // QString::arg fills every %1 with the same number, so both mentions name
      // kMostShapePositions.
      return at + QString::fromUtf8("超出 %1 位：不带 * 的形状在 %1 位号码之内查找")
                      .arg(kMostShapePositions);
    case ShapeProblem::kTooLongWithStar:
      return at + QString::fromUtf8("超出 %1 位：除 * 以外的位数多于号码的 %1 位")
                      .arg(kMostShapePositions);
  }
  return at + QString::fromUtf8("不是号码形状");
}

FindBar::FindBar(QWidget* window, const std::array<ShapeFilterModel*, 5>& lists)
    : QGroupBox(QString::fromUtf8("查找号码"), window), lists_(lists) {
  setObjectName(QString::fromUtf8("分组_查找"));
  setGeometry(kBarGeometry);
  setAutoFillBackground(true);  // the notice below must not show through
  // Hidden until Open is called; Apply ignores every edit made while hidden.
  hide();

  field_ = new QLineEdit(this);
  field_->setObjectName(QString::fromUtf8("编辑_查找"));
  field_->setAccessibleName(QString::fromUtf8("号码形状"));
  field_->setPlaceholderText(QString::fromUtf8("号码形状，如 *8888 AABB -*4*"));
  field_->setGeometry(8, 24, 560, 24);
  connect(field_, &QLineEdit::textChanged, this, &FindBar::Apply);

  auto* close = new QToolButton(this);
  close->setObjectName(QString::fromUtf8("按钮_关闭查找"));
  close->setAccessibleName(QString::fromUtf8("关闭查找"));
  close->setToolTip(QString::fromUtf8("关闭查找（Esc）"));
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setAutoRaise(true);
  close->setGeometry(574, 24, 24, 24);
  connect(close, &QToolButton::clicked, this, &FindBar::Close);

  counts_ = new QLabel(this);
  counts_->setObjectName(QString::fromUtf8("标签_查找计数"));
  counts_->setGeometry(8, 52, 592, 20);
  problem_ = new QLabel(this);
  problem_->setObjectName(QString::fromUtf8("标签_查找问题"));
  problem_->setGeometry(8, 74, 592, 20);
  QPalette red = problem_->palette();
  red.setColor(QPalette::WindowText, Qt::darkRed);
  problem_->setPalette(red);

  // Only while the bar is shown: a shortcut of a hidden widget is inactive.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Window context, so Escape closes the bar from any widget of the window, not only from the
  // field.
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &FindBar::Close);

  open_ = new QAction(QString::fromUtf8("查找号码…"), this);
  open_->setObjectName(QString::fromUtf8("动作_查找"));
  open_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  open_->setShortcutContext(Qt::WindowShortcut);
  connect(open_, &QAction::triggered, this, &FindBar::Open);
  // Added to the window so that Ctrl+F works wherever the focus is in the window, also while the
  // bar is hidden.
  window->addAction(open_);

  counts_frame_.setSingleShot(true);
  counts_frame_.setInterval(FrameClock::kFrameMs);
  connect(&counts_frame_, &QTimer::timeout, this, &FindBar::ShowCounts);
  for (ShapeFilterModel* list : lists_) {
    // The isActive check keeps the timer from being restarted: restarting it on each insertion
    // would push the refresh back for as long as entries keep coming, so a steady stream would
    // never update the counts.
    connect(list->sourceModel(), &QAbstractItemModel::rowsInserted, this, [this] {
      if (!isHidden() && !counts_frame_.isActive()) counts_frame_.start();
    });
  }
}

void FindBar::Open() {
  // Focus that is already inside the bar is not recorded, so reopening the bar does not make its
  // own field the place the focus goes back to.
  if (!isAncestorOf(QApplication::focusWidget())) focus_before_ = QApplication::focusWidget();
  show();
  raise();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
  // Edits made while the bar was hidden were ignored and Close cleared the shapes, so the text the
  // field kept is applied again here.
  Apply(field_->text());
}

void FindBar::Close() {
  hide();
  counts_frame_.stop();
  // The field keeps its text; only the lists' shapes are cleared, so they show all their entries
  // again.
  for (ShapeFilterModel* list : lists_) list->SetShapes(ShapeList());
  // QPointer reads null once that widget is destroyed, and a null one is skipped.
  if (focus_before_) focus_before_->setFocus(Qt::OtherFocusReason);
}

void FindBar::Apply(const QString& text) {
  if (isHidden()) return;
  auto compiled = ShapeList::Compile(text.toUtf8().toStdString());
  // A refused text leaves the lists with their previous shapes and the counts unchanged.
  if (const auto* refusal = std::get_if<ShapeRefusal>(&compiled)) {
    problem_->setText(ShapeRefusalText(*refusal));
    return;
  }
  problem_->clear();
  const ShapeList& shapes = std::get<ShapeList>(compiled);
  for (ShapeFilterModel* list : lists_) list->SetShapes(shapes);
  // Counted at once here instead of at the next frame, so the counts match the new shapes right
  // away.
  ShowCounts();
}

void FindBar::ShowCounts() {
  QStringList counts;
  // lists_ and kListShortNames share the ResultList order; each part reads as name, shown count,
  // slash, total count, and the parts are joined with a middle dot.
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    counts << QString::fromUtf8("%1 %2 / %3")
                  .arg(QString::fromUtf8(kListShortNames[i]), CountText(lists_[i]->ShownCount()),
                       CountText(lists_[i]->EntryCount()));
  }
  counts_->setText(counts.join(QString::fromUtf8(" · ")));
}

}  // namespace vostrel
