#include "app/result_list_view.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>

namespace vostrel {
namespace {

// Draws an entry as the standard delegate does, from no more than its first
// characters: a row shows a few dozen before it is elided, and laying out a
// hostile reply's megabyte-long digit run whole would hold the window thread
// for half a second at every paint. The entry itself stays whole.
class ShownStartDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kShownCharacters) option->text.truncate(kShownCharacters);
  }

 private:
  static constexpr qsizetype kShownCharacters = 256;
};

}  // namespace

ResultListView::ResultListView(QWidget* parent) : QAbstractItemView(parent) {
  setItemDelegate(new ShownStartDelegate(this));
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int ResultListView::RowCount() const { return model() != nullptr ? model()->rowCount() : 0; }

int ResultListView::RowHeight() const {
  if (row_height_ == 0 && RowCount() > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    row_height_ = std::max(1, itemDelegate()->sizeHint(option, model()->index(0, 0)).height());
  }
  return std::max(1, row_height_);
}

int ResultListView::verticalOffset() const { return verticalScrollBar()->value(); }

int ResultListView::RowAt(int y) const {
  if (y < 0) return -1;
  const qint64 row = (qint64(y) + verticalOffset()) / RowHeight();
  return row < RowCount() ? static_cast<int>(row) : -1;
}

QRect ResultListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model()) return {};
  const qint64 top = qint64(index.row()) * RowHeight() - verticalOffset();
  return QRect(0, static_cast<int>(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)),
               viewport()->width(), RowHeight());
}

QModelIndex ResultListView::indexAt(const QPoint& point) const {
  const int row = RowAt(point.y());
  return row >= 0 ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void ResultListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  // In 64 bits: rows times their height outgrow an int long before the rows
  // do. The scroll bar's range ends at INT_MAX (see updateGeometries).
  const qint64 height = RowHeight();
  const qint64 top = qint64(index.row()) * height;
  const qint64 shown = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  const auto scroll_to = [bar](qint64 value) {
    bar->setValue(static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX)));
  };
  if (hint == PositionAtTop || (hint == EnsureVisible && top < bar->value())) {
    scroll_to(top);
  } else if (hint == PositionAtBottom ||
             (hint == EnsureVisible && top + height > bar->value() + shown)) {
    scroll_to(top + height - shown);
  } else if (hint == PositionAtCenter) {
    scroll_to(top + height / 2 - shown / 2);
  }
}

QModelIndex ResultListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = RowCount();
  if (count == 0) return {};
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int page = std::max(1, viewport()->height() / RowHeight());
  int row = current;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      row = current - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = current + 1;
      break;
    case MovePageUp:
      row = current - page;
      break;
    case MovePageDown:
      row = current + page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = count - 1;
      break;
    default:
      break;
  }
  return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void ResultListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QRect area = rect.normalized();
  const int first = RowAt(std::max(0, area.top()));
  if (first < 0) return;
  const int last_at = RowAt(area.bottom());
  const int last = last_at >= 0 ? last_at : RowCount() - 1;
  selectionModel()->select(
      QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
      command);
}

QRegion ResultListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    const QRect top = visualRect(range.topLeft());
    const QRect bottom = visualRect(range.bottomRight());
    region += (top | bottom).intersected(viewport()->rect());
  }
  return region;
}

void ResultListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const int first = RowAt(area.top());
  if (first < 0) return;
  const int last = RowAt(area.bottom());
  const int end = last >= 0 ? last : RowCount() - 1;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const bool active = isActiveWindow();
  option.palette.setCurrentColorGroup(!isEnabled() ? QPalette::Disabled
                                      : active     ? QPalette::Active
                                                   : QPalette::Inactive);
  option.state.setFlag(QStyle::State_Enabled, isEnabled());
  option.state.setFlag(QStyle::State_Active, active);
  const QModelIndex current = currentIndex();
  for (int row = first; row <= end; ++row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    QStyleOptionViewItem item = option;
    item.rect = visualRect(index);
    if (selectionModel()->isSelected(index)) item.state |= QStyle::State_Selected;
    if (index == current && hasFocus()) item.state |= QStyle::State_HasFocus;
    itemDelegate()->paint(&painter, item, index);
  }
}

// The scroll area's own version repaints the whole viewport; moving the rows
// already drawn leaves only those that come into view to paint, which is
// what following the newest entry during a scan does on every page.
void ResultListView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

void ResultListView::updateGeometries() {
  const int height = RowHeight();
  const qint64 content = qint64(RowCount()) * height;
  QScrollBar* bar = verticalScrollBar();
  bar->setSingleStep(height);
  bar->setPageStep(viewport()->height());
  bar->setRange(0,
                static_cast<int>(std::clamp<qint64>(content - viewport()->height(), 0, INT_MAX)));
  QAbstractItemView::updateGeometries();
}

void ResultListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
  const QRect added =
      visualRect(model()->index(start, 0, parent)) | visualRect(model()->index(end, 0, parent));
  viewport()->update(added.intersected(viewport()->rect()));
}

void ResultListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    row_height_ = 0;
  }
  QAbstractItemView::changeEvent(event);
}

}  // namespace vostrel
