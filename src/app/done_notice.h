// A desktop notification that a scan is done, sent while the user works
// elsewhere; its default action brings the window back. Without a session bus
// or a notification server it does nothing, and it never waits for either.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QWidget;

namespace vostrel {

class DoneNotice final : public QObject {
  Q_OBJECT

 public:
  explicit DoneNotice(QWidget* window);

  // Replaces the notice this object sent before, if it is still shown.
  // `body` is plain text.
  void Announce(const QString& summary, const QString& body);

 private:
  // From the notification server: the user chose `action` on notice `id`.
  Q_SLOT void ActionInvoked(uint id, const QString& action);

  QWidget* window_;
  QDBusConnection bus_;
  // The server's id of the latest notice, 0 before its reply came.
  uint id_ = 0;
  // The unique bus name of the server whose actions are heard.
  QString server_;
};

}  // namespace vostrel
