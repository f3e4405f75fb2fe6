// Draws items as the view's own delegate does, one pixel taller than that
// delegate makes them, as the result lists and drop-down lists show them.
#pragma once

#include <QAbstractItemDelegate>

class QAbstractItemView;

namespace vostrel {

class TallerItemDelegate final : public QAbstractItemDelegate {
 public:
  // `original` stays owned by whoever owns it now and must outlive this.
  TallerItemDelegate(QAbstractItemDelegate* original, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QAbstractItemDelegate* original_;
};

// Puts a taller version of the view's current delegate in its place.
void MakeItemsTaller(QAbstractItemView* view);

}  // namespace vostrel
