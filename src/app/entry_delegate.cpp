#include "app/entry_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace vostrel {
namespace {

// The states whose rows the standard drawing decorates beyond a background
// and one line of text.
constexpr QStyle::State kDecoratedStates = QStyle::State_HasFocus | QStyle::State_Editing;

}  // namespace

void EntryDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (option->text.size() > kShownCharacters) option->text.truncate(kShownCharacters);
}

// The standard drawing lays an entry's text out four times: twice to place
// the text, once to see whether it fits and once to draw it. A row of the
// kind a scan brings (plain text on one line that fits, no icon, no check
// box, no focus frame) is drawn here as that drawing does, with the text
// laid out once; any other row is left to it.
void EntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = item.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const bool plain =
      !item.text.isEmpty() && (item.state & kDecoratedStates) == QStyle::State_None &&
      (item.features &
       (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator |
        QStyleOptionViewItem::WrapText)) == QStyleOptionViewItem::None &&
      item.direction == Qt::LeftToRight &&
      item.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter);
  if (!plain) return QStyledItemDelegate::paint(painter, option, index);

  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect text_rect = item.rect.adjusted(margin, 0, -margin, 0);
  QTextOption text_option;
  text_option.setWrapMode(QTextOption::ManualWrap);
  text_option.setTextDirection(item.direction);
  text_option.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
  QTextLayout layout(item.text, item.font);
  layout.setTextOption(text_option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(text_rect.width());
    line.setPosition(QPointF(0, 0));
  }
  const bool one_line = line.isValid() && !layout.createLine().isValid();
  layout.endLayout();
  if (!one_line || line.naturalTextWidth() > text_rect.width()) {
    return QStyledItemDelegate::paint(painter, option, index);  // to be elided
  }

  painter->save();
  painter->setClipRect(item.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
  QPalette::ColorGroup group =
      item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(item.state & QStyle::State_Active)) group = QPalette::Inactive;
  painter->setPen(item.palette.color(
      group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, item.displayAlignment,
                                           layout.boundingRect().size().toSize(), text_rect);
  layout.draw(painter, QPointF(text_rect.x(), placed.top()));
  painter->restore();
}

}  // namespace vostrel
