/*
 * Wraps an existing delegate, forwarding painting and editor events to it unchanged and adding one
 * pixel to the height it asks for. MakeItemsTaller installs such a wrapper on a view.
 */
#include "app/taller_item_delegate.h"

#include <QAbstractItemView>

namespace vostrel {

TallerItemDelegate::TallerItemDelegate(QAbstractItemDelegate* original, QObject* parent)
    : QAbstractItemDelegate(parent), original_(original) {
  // Relays the wrapped delegate's size hint changes, so that views lay their items out again when
  // it changes.
  connect(original_, &QAbstractItemDelegate::sizeHintChanged, this,
          &QAbstractItemDelegate::sizeHintChanged);
}

void TallerItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  original_->paint(painter, option, index);
}

QSize TallerItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // Example: a hint of 20 by 16 becomes 20 by 17. The width stays as the wrapped delegate gives
  // it.
  return original_->sizeHint(option, index) + QSize(0, 1);
}

bool TallerItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
  return original_->editorEvent(event, model, option, index);
}

// Calling this twice on one view wraps the wrapper, which adds a second pixel.
void MakeItemsTaller(QAbstractItemView* view) {
  // QAbstractItemView::setItemDelegate keeps the old delegate alive.
  view->setItemDelegate(new TallerItemDelegate(view->itemDelegate(), view));
}

}  // namespace vostrel
