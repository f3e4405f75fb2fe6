#include "app/entry_tool_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include "app/entry_delegate.h"

namespace vostrel {

EntryToolTip::EntryToolTip(QAbstractItemView* view) : QObject(view), view_(view) {
  view->viewport()->installEventFilter(this);
}

bool EntryToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || watched != view_->viewport()) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = view_->indexAt(help->pos());
  const QString shown = index.data().toString().left(EntryDelegate::kShownCharacters);
  // The style's item text margin, on either side of the text.
  const int margins =
      2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
  const QRect row = view_->visualRect(index);
  if (!index.isValid() || view_->fontMetrics().horizontalAdvance(shown) + margins <= row.width()) {
    QToolTip::hideText();
    return true;
  }
  // Converted: a name from the service must not be taken for markup.
  QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(shown), view_->viewport(), row);
  return true;
}

}  // namespace vostrel
