// A list box for long, ever-growing result lists: one column of rows that
// are all as high as the first, so placing, painting and scrolling to a row
// cost the same at row 10 as at row 1,000,000. (QListView lays out every row
// again after each append, which makes a long scan slow to a crawl.)
#pragma once

#include <QAbstractItemView>

namespace vostrel {

class ResultListView final : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit ResultListView(QWidget* parent = nullptr);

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
  void changeEvent(QEvent* event) override;

 private:
  int RowHeight() const;
  int RowAt(int y) const;  // the row at viewport height y, or -1
  int RowCount() const;

  mutable int row_height_ = 0;  // 0 until known; reset when the font or style changes
};

}  // namespace vostrel
