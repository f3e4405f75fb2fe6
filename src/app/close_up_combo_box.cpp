#include "app/close_up_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>

namespace vostrel {

CloseUpComboBox::CloseUpComboBox(QWidget* parent) : QComboBox(parent) {
  // The list's popup frame hides on every close-up, also when Qt closes all
  // popups at once without going through hidePopup().
  view()->window()->installEventFilter(this);
}

bool CloseUpComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched == view()->window()) emit closedUp();
  return QComboBox::eventFilter(watched, event);
}

}  // namespace vostrel
