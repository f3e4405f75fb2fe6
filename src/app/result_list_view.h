// A list box for long, ever-growing result lists: one column of rows that
// are all as high as the first, so placing, painting and scrolling to a row
// cost the same at row 10 as at row 1,000,000. (QListView lays out every row
// again after each append, which makes a long scan slow to a crawl.)
#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QTimer>
#include <climits>
#include <optional>
#include <vector>

namespace vostrel {

class ResultListView;
class SteadyScrollBar;

// The lists' pace of showing change: what a scan changes in them (new rows,
// the moved selection, the scroll that follows it) is shown at the next frame,
// for all lists together, so a page's many small changes and the pages that
// follow within a frame cost one paint. The lists' items and selection change
// at once; only what they show waits, at most one frame.
class FrameClock final : public QObject {
 public:
  static constexpr int kFrameMs = 60;

  explicit FrameClock(QObject* parent = nullptr);

  // `view` has changes to show at the next frame.
  void Request(ResultListView* view);

 private:
  void Tick();

  QTimer timer_;
  std::vector<QPointer<ResultListView>> waiting_;
};

class ResultListView final : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit ResultListView(QWidget* parent = nullptr);

  // From now on the list shows its changes at the frames of `clock` (which
  // outlives it) instead of at once.
  void SetFrameClock(FrameClock* clock) { clock_ = clock; }
  // Shows the changes that wait for the frame: the scroll range, the scroll
  // asked for last, the rows that changed.
  void ShowChanges();

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void changeEvent(QEvent* event) override;

 private:
  int RowHeight() const;
  int RowAt(int y) const;  // the row at viewport height y, or -1
  int RowCount() const;
  void ScrollToRow(int row, ScrollHint hint);
  // Rows first..last are to be painted anew.
  void MarkRows(int first, int last);
  void WaitForFrame();

  SteadyScrollBar* bar_;        // the vertical scroll bar, a child of the view
  mutable int row_height_ = 0;  // 0 until known; reset when the font or style changes
  FrameClock* clock_ = nullptr;
  // What waits for the frame.
  bool geometry_changed_ = false;
  struct PendingScroll {
    int row;
    ScrollHint hint;
  };
  std::optional<PendingScroll> scroll_;
  int changed_first_ = INT_MAX;
  int changed_last_ = -1;
};

}  // namespace vostrel
