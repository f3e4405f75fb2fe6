/*
 * Each change goes out as one Update signal of the launcher-entry interface on the session bus,
 * and it holds only the properties that differ from the last call. Show keeps the percent and the
 * visibility, and CallForAttention sets the urgent mark. An event filter on the window clears that
 * mark when the window is activated. The last state is kept here and compared before anything is
 * sent.
 */
#include "app/desktop_progress.h"

#include <QDBusMessage>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vostrel {
namespace {

constexpr char kLauncherEntryPath[] = "/com/canonical/unity/launcherentry/vostrel";
constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";

}  // namespace

DesktopProgress::DesktopProgress(QWidget* window)
    : QObject(window), window_(window), bus_(QDBusConnection::sessionBus()) {
  window->installEventFilter(this);
}

void DesktopProgress::Show(double progress, bool visible) {
  // Out-of-range values are clamped first, so 0.456 becomes 46 and is sent as 0.46, and 1.7
  // becomes 100.
  const int percent = static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * 100));
  QVariantMap changed;
  if (percent != percent_) changed.insert(QStringLiteral("progress"), percent / 100.0);
  if (visible != visible_) changed.insert(QStringLiteral("progress-visible"), visible);
  // The state is stored before Send, so values shown while the bus is down are not sent again
  // later.
  percent_ = percent;
  visible_ = visible;
  if (!changed.isEmpty()) Send(changed);
}

void DesktopProgress::CallForAttention() {
  // Repeated calls send nothing until activation clears the mark.
  if (urgent_) return;
  urgent_ = true;
  Send({{QStringLiteral("urgent"), true}});
}

bool DesktopProgress::eventFilter(QObject* watched, QEvent* event) {
  // The user came back to the window: the task bar need not call any more.
  if (watched == window_ && event->type() == QEvent::WindowActivate && urgent_) {
    urgent_ = false;
    Send({{QStringLiteral("urgent"), false}});
  }
  return QObject::eventFilter(watched, event);
}

void DesktopProgress::Send(const QVariantMap& changed) {
  // With no connection the change is dropped, but the stored state still moves on.
  if (!bus_.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(QString::fromLatin1(kLauncherEntryPath),
                                                   QString::fromLatin1(kLauncherEntryInterface),
                                                   QStringLiteral("Update"));
  // The desktop file's id, as the launcher entries are named.
  update << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName())
         << changed;
  bus_.send(update);
}

}  // namespace vostrel
