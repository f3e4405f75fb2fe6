// A combo box that reports each close-up of its drop-down list, whether the
// user picked an item, pressed Escape or clicked elsewhere.
#pragma once

#include <QComboBox>

namespace vostrel {

class CloseUpComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit CloseUpComboBox(QWidget* parent = nullptr);

 signals:
  // Emitted as the list closes; a picked item may become current just after.
  void closedUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vostrel
