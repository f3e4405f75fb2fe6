/*
 * Draws a single column of fixed-height rows, working out each row's place from its number rather
 * than laying out items, so a long list costs no per-row geometry. While clock_ is set, inserted
 * rows, selection and current-row changes and scroll requests only mark the view and ask
 * FrameClock for a frame. On that frame, ShowChanges updates the scroll range, applies the latest
 * scroll and repaints the marked rows once. Without a clock the same events are handled at once.
 * Row height is measured from the delegate and forgotten on a font or style change.
 */
#include "app/result_list_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "app/entry_delegate.h"
#include "app/steady_scroll_bar.h"

namespace vostrel {
// Single shot at kFrameMs: the first request starts it, and later requests before it fires join
// the same tick.
FrameClock::FrameClock(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, &FrameClock::Tick);
}

// A view already waiting is not added twice, and a running timer is not restarted, so a flood of
// requests still ends in one tick, one frame after the first.
void FrameClock::Request(ResultListView* view) {
  if (std::find(waiting_.begin(), waiting_.end(), view) == waiting_.end()) {
    waiting_.emplace_back(view);
  }
  if (!timer_.isActive()) timer_.start();
}

// The list is moved out and then cleared, since a moved-from vector has no guaranteed contents; a
// request made during the loop then waits for a fresh tick.
void FrameClock::Tick() {
  // Together, so the window system gets one frame for all of them.
  const std::vector<QPointer<ResultListView>> waiting = std::move(waiting_);
  waiting_.clear();
  QWidget* window = nullptr;
  for (const QPointer<ResultListView>& view : waiting) {
    // A view destroyed since its request is skipped, as its QPointer has gone null.
    if (!view) continue;
    view->ShowChanges();
    // Only the last live view's window is flushed below.
    window = view->window();
  }
  // Painted now rather than after the calls of workers that wait in the
  // queue meanwhile: the frame is what the user is waiting for.
  if (window != nullptr) QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

// Single selection, no editing and no horizontal scroll bar. The viewport is marked opaque because
// paintEvent fills every pixel of the painted area itself.
ResultListView::ResultListView(QWidget* parent) : QAbstractItemView(parent) {
  setItemDelegate(new EntryDelegate(this));
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  bar_ = new SteadyScrollBar(Qt::Vertical, this);
  setVerticalScrollBar(bar_);
}

int ResultListView::RowCount() const { return model() != nullptr ? model()->rowCount() : 0; }

// Measured once from the delegate's size hint for row 0, then cached. The result is never below 1,
// so the divisions by it hold for an empty list or a zero hint; with no rows nothing is measured
// and 1 is returned.
int ResultListView::RowHeight() const {
  if (row_height_ == 0 && RowCount() > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    row_height_ = std::max(1, itemDelegate()->sizeHint(option, model()->index(0, 0)).height());
  }
  return std::max(1, row_height_);
}

// The offset is the scroll bar's value, in pixels.
int ResultListView::verticalOffset() const { return verticalScrollBar()->value(); }

// Example: rows 20 high, scrolled to 1,000: y 35 gives (35 + 1000) / 20 = row 51. A negative y or
// a row past the last gives -1.
int ResultListView::RowAt(int y) const {
  if (y < 0) return -1;
  const qint64 row = (qint64(y) + verticalOffset()) / RowHeight();
  return row < RowCount() ? static_cast<int>(row) : -1;
}

QRect ResultListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model()) return {};
  // Computed in 64 bits and clamped to half the int range, so a far-off row still gives a
  // rectangle that can be united and intersected without overflow.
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
  // With a clock the scroll waits for the frame, and a later request in the same frame replaces an
  // earlier one.
  if (clock_ == nullptr) return ScrollToRow(index.row(), hint);
  scroll_ = PendingScroll{index.row(), hint};
  WaitForFrame();
}

void ResultListView::ScrollToRow(int row, ScrollHint hint) {
  // In 64 bits: rows times their height outgrow an int long before the rows
  // do. The scroll bar's range ends at INT_MAX (see updateGeometries).
  const qint64 height = RowHeight();
  const qint64 top = qint64(row) * height;
  const qint64 shown = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  const auto scroll_to = [bar](qint64 value) {
    bar->setValue(static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX)));
  };
  // EnsureVisible scrolls only as far as needed, and a row already in view leaves the bar alone.
  // Example: rows 20 high, a viewport of 100, the bar at 0, row 7: the top is 140 and 160 > 100,
  // so the bar goes to 60.
  if (hint == PositionAtTop || (hint == EnsureVisible && top < bar->value())) {
    scroll_to(top);
  } else if (hint == PositionAtBottom ||
             (hint == EnsureVisible && top + height > bar->value() + shown)) {
    scroll_to(top + height - shown);
  } else if (hint == PositionAtCenter) {
    scroll_to(top + height / 2 - shown / 2);
  }
}

void ResultListView::WaitForFrame() { clock_->Request(this); }

// Widens one pending range rather than keeping a list. Example: marks of rows 5 to 6 and then row
// 40 repaint rows 5 to 40 on the frame. A negative first row or a reversed pair is ignored.
void ResultListView::MarkRows(int first, int last) {
  if (first < 0 || last < first) return;
  changed_first_ = std::min(changed_first_, first);
  changed_last_ = std::max(changed_last_, last);
  WaitForFrame();
}

void ResultListView::ShowChanges() {
  // The range grows, then the scroll follows: the bar shows only the end.
  bar_->BeginChanges();
  if (geometry_changed_) {
    geometry_changed_ = false;
    updateGeometries();
  }
  if (scroll_) {
    const PendingScroll scroll = *scroll_;
    scroll_.reset();
    // A row that no longer exists by the time of the frame, after the model shrank, is not
    // scrolled to.
    if (scroll.row < RowCount()) ScrollToRow(scroll.row, scroll.hint);
  }
  bar_->EndChanges();
  if (changed_last_ >= 0) {
    // Rows already out of view need nothing; rows just scrolled into view
    // were painted by the scroll.
    const QRect rows = visualRect(model()->index(changed_first_, 0, rootIndex())) |
                       visualRect(model()->index(changed_last_, 0, rootIndex()));
    // Reset to the empty range that min and max start from.
    changed_first_ = INT_MAX;
    changed_last_ = -1;
    viewport()->update(rows.intersected(viewport()->rect()));
  }
}

// Moves stay within 0 to count - 1. With no current row, down gives row 0 and up is clamped to 0.
// A page is the number of whole rows that fit the viewport, at least 1. Other actions keep the
// current row, clamped.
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

// A rectangle that reaches below the last row selects through the last row; one that starts below
// it selects nothing.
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

// Only the two ends of each range are mapped, and their union spans the rows between them.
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
  // The viewport paints its own background (it is marked opaque), row by row
  // and below the rows: filled in one go, a tall area is split across
  // threads, which costs more than it saves.
  const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
  // Where the rows end, in viewport coordinates; any part of the paint area below that is filled
  // with the background.
  const qint64 rows_end = qint64(RowCount()) * RowHeight() - verticalOffset();
  if (rows_end <= area.bottom()) {
    const int top = static_cast<int>(std::max<qint64>(rows_end, area.top()));
    painter.fillRect(QRect(area.left(), top, area.width(), area.bottom() - top + 1), background);
  }
  // An area that starts below the last row has nothing more to paint; one that ends below it stops
  // at the last row.
  const int first = RowAt(area.top());
  if (first < 0) return;
  const int last = RowAt(area.bottom());
  const int end = last >= 0 ? last : RowCount() - 1;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const bool active = isActiveWindow();
  // The colour group and the enabled and active flags are taken from the view, so the delegate
  // paints to match the view's enabled and active state.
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
    // Each row's background is filled first, clipped to the paint area, because the opaque
    // viewport paints no background of its own.
    painter.fillRect(item.rect.intersected(area), background);
    if (selectionModel()->isSelected(index)) item.state |= QStyle::State_Selected;
    if (index == current && hasFocus()) item.state |= QStyle::State_HasFocus;
    itemDelegate()->paint(&painter, item, index);
  }
}

// The scroll area's own version repaints the whole viewport; moving the rows
// already drawn leaves only those that come into view to paint, which is
// what following the newest entry during a scan does on every page.
void ResultListView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

// The range is the content height less one viewport, clamped to the int range; the single step is
// one row and the page step one viewport. Example: 1,000 rows 20 high in a 400-high viewport give
// a range of 0 to 19,600.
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

// With a clock, only a flag is set and the rows are marked, and the range and painting wait for
// the frame. Without one, the range is updated and the added rows are repainted at once, as far as
// they are in view.
void ResultListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  if (clock_ != nullptr) {
    geometry_changed_ = true;
    return MarkRows(start, end);
  }
  updateGeometries();
  const QRect added =
      visualRect(model()->index(start, 0, parent)) | visualRect(model()->index(end, 0, parent));
  viewport()->update(added.intersected(viewport()->rect()));
}

// With a clock, newly selected and deselected rows are both marked for the frame instead of going
// through the base class.
void ResultListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  if (clock_ == nullptr) return QAbstractItemView::selectionChanged(selected, deselected);
  for (const QItemSelection* rows : {&selected, &deselected}) {
    for (const QItemSelectionRange& range : *rows) MarkRows(range.top(), range.bottom());
  }
}

void ResultListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (clock_ == nullptr) return QAbstractItemView::currentChanged(current, previous);
  // What the item view's own version does for lists that edit nothing: the
  // two rows repainted, the current one scrolled into view.
  if (previous.isValid()) MarkRows(previous.row(), previous.row());
  if (current.isValid()) {
    MarkRows(current.row(), current.row());
    // scrollTo also waits for the clock, so the scroll comes on the same frame as the repaint.
    if (hasAutoScroll()) scrollTo(current);
  }
}

void ResultListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // Dropping the cached height makes the next RowHeight measure it again with the new font or
    // style.
    row_height_ = 0;
  }
  QAbstractItemView::changeEvent(event);
}

}  // namespace vostrel
