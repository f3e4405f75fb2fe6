// How a result list draws its entries: as the standard delegate does, only
// faster for the rows a scan brings, and from no more than an entry's first
// characters.
#pragma once

#include <QStyledItemDelegate>

namespace vostrel {

class EntryDelegate final : public QStyledItemDelegate {
 public:
  // A row paints no more than this many characters of its entry: a row shows
  // a few dozen before it is elided, and laying out a hostile reply's
  // megabyte-long digit run whole would hold the window thread for half a
  // second at every paint. The entry itself stays whole.
  static constexpr qsizetype kShownCharacters = 256;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace vostrel
