// Hovering over an entry wider than its list shows the whole entry in a
// tooltip, or as much of it as a row paints.
#pragma once

#include <QObject>

class QAbstractItemView;

namespace vostrel {

class EntryToolTip final : public QObject {
 public:
  // Watches the view's viewport for as long as the view lives.
  explicit EntryToolTip(QAbstractItemView* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView* view_;
};

}  // namespace vostrel
