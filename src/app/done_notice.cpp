/*
 * Announce sends an asynchronous Notify call to the notification service and passes the id of the
 * previous notice, so the server replaces that notice. When the reply arrives, the new id is
 * stored and ActionInvoked is subscribed on the answering server's unique name. If a different
 * server answers, the old subscription is dropped first. ActionInvoked brings the window back only
 * for the default action of the latest notice.
 */
#include "app/done_notice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

namespace vostrel {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// The server decides how long the notice stays.
constexpr int kServerTimeout = -1;

}  // namespace

DoneNotice::DoneNotice(QWidget* window)
    : QObject(window), window_(window), bus_(QDBusConnection::sessionBus()) {}

void DoneNotice::Announce(const QString& summary, const QString& body) {
  if (!bus_.isConnected()) return;
  QDBusMessage notify =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Notify"));
  const QString app_id = QGuiApplication::desktopFileName();
  const QVariantMap hints{{QStringLiteral("desktop-entry"), app_id}};
  // Servers that read markup in the body would take a region's "<" or "&"
  // for it.
  notify << QGuiApplication::applicationName() << id_ << app_id << summary << body.toHtmlEscaped()
         << QStringList{QStringLiteral("default"), QString::fromUtf8("打开窗口")} << hints
         << kServerTimeout;
  // The watcher is parented to this object and deleted through deleteLater once its reply has been
  // handled.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    // On error the stored id and the subscription stay as they were.
    if (reply.isError()) return;
    id_ = reply.value();
    // Heard from the server that answered, by its unique name, which needs
    // no look-up.
    const QString server = reply.reply().service();
    // The same server answered before, so its signal is already connected and connecting again
    // would deliver each action twice.
    if (server == server_) return;
    if (!server_.isEmpty()) {
      bus_.disconnect(server_, QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                      QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
    }
    server_ = server;
    bus_.connect(server_, QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
  });
}

void DoneNotice::ActionInvoked(uint id, const QString& action) {
  // Actions on older notices, and any action other than the default one, are ignored.
  if (id != id_ || action != QStringLiteral("default")) return;
  // Only the minimized bit is cleared, so a maximized or full-screen window keeps that state.
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace vostrel
