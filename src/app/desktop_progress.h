// The scan's progress on the desktop's task bar, through the launcher-entry
// signal that docks and task managers read over the session bus. Without a
// session bus it does nothing.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QWidget;

namespace vostrel {

class DesktopProgress final : public QObject {
 public:
  // `window` is the one whose activation clears the urgent mark.
  explicit DesktopProgress(QWidget* window);

  // Sends what changed since the last call, nothing when nothing did.
  // `progress` runs from 0 to 1 and goes out in steps of a hundredth.
  void Show(double progress, bool visible);
  // Asks the task bar to call the user back, until the window is activated.
  void CallForAttention();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Send(const QVariantMap& changed);

  QWidget* window_;
  QDBusConnection bus_;
  int percent_ = 0;
  bool visible_ = false;
  bool urgent_ = false;
};

}  // namespace vostrel
