// What the window tells the desktop over the session bus, read on a private
// bus from the real window wired by BindEvents: the task bar's progress and
// call back, and the notification when a scan ends while the user works
// elsewhere, whose default action brings the window back.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_identity.h"
#include "app/count_text.h"
#include "private_session_bus.h"
#include "scan_window_fixture.h"

namespace vostrel {
namespace {

using std::chrono::seconds;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// One launcher-entry Update as it crossed the bus.
struct LauncherUpdate {
  QString app_uri;
  QVariantMap properties;
};

// Hears the launcher-entry signals of anyone on the bus.
class LauncherListener final : public QObject {
  Q_OBJECT

 public:
  explicit LauncherListener(QDBusConnection bus) {
    EXPECT_TRUE(bus.connect(QString(), QString(),
                            QStringLiteral("com.canonical.Unity.LauncherEntry"),
                            QStringLiteral("Update"), this, SLOT(Heard(QString, QVariantMap))));
  }

  std::vector<LauncherUpdate> updates;

  // The latest value of `property` that went out, if any did.
  std::optional<QVariant> Latest(const char* property) const {
    for (auto update = updates.rbegin(); update != updates.rend(); ++update) {
      const auto value = update->properties.constFind(QString::fromLatin1(property));
      if (value != update->properties.cend()) return *value;
    }
    return std::nullopt;
  }

 public slots:
  void Heard(const QString& app_uri, const QVariantMap& properties) {
    updates.push_back({app_uri, properties});
  }
};

// A notification server that keeps the notices it is sent.
class FakeNotificationServer final : public QDBusVirtualObject {
 public:
  struct Notice {
    uint id;
    QString summary;
    QString body;
    QStringList actions;
  };

  explicit FakeNotificationServer(QDBusConnection bus) : bus_(bus) {
    EXPECT_TRUE(bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this));
    EXPECT_TRUE(bus_.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }
  ~FakeNotificationServer() override {
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  }

  // The user picks `action` on the notice `id`.
  void Invoke(uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << action;
    EXPECT_TRUE(bus_.send(signal));
  }

  std::vector<Notice> notices;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Notify")) return false;
    const QList<QVariant> arguments = message.arguments();
    EXPECT_EQ(arguments.size(), 8);
    if (arguments.size() != 8) return false;
    const uint id = 40 + static_cast<uint>(notices.size());
    notices.push_back({.id = id,
                       .summary = arguments[3].toString(),
                       .body = arguments[4].toString(),
                       .actions = arguments[5].toStringList()});
    return connection.send(message.createReply(QVariant::fromValue(id)));
  }

 private:
  QDBusConnection bus_;
};

class DesktopBusTest : public ScanWindowTest {
 protected:
  // The listener and the server have a connection of their own, so that
  // what the window sends crosses the bus daemon.
  QDBusConnection bus_ =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop-test"));
  LauncherListener listener_{bus_};
  FakeNotificationServer server_{bus_};
  // Another window of the desktop, in front while a scan ends elsewhere.
  QWidget elsewhere_;

  void TearDown() override {
    ScanWindowTest::TearDown();
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop-test"));
  }

  // Runs a whole scan, with the window active or another window in front.
  void ScanToTheEnd(bool window_active) {
    ASSERT_NO_FATAL_FAILURE(Open({}));
    if (window_active) {
      window_->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    } else {
      elsewhere_.show();
      elsewhere_.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere_));
    }
    // A press that leaves the window in front where it is.
    Find<QPushButton>("按钮_开始")->click();
    ASSERT_TRUE(SpinUntil(
        [&] { return Find<QPushButton>("按钮_开始")->toolTip().startsWith(Utf8("已扫完")); },
        seconds(600)));
    // Time for anything sent late to arrive.
    ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));
    EXPECT_EQ(window_active, window_->isActiveWindow());
  }
};

TEST_F(DesktopBusTest, TheTaskBarFollowsTheScanAndTheNoticeBringsTheWindowBack) {
  ASSERT_NO_FATAL_FAILURE(ScanToTheEnd(false));

  ASSERT_FALSE(listener_.updates.empty());
  std::vector<double> progress;
  for (const LauncherUpdate& update : listener_.updates) {
    EXPECT_EQ(update.app_uri, QStringLiteral("application://" VOSTREL_APP_ID ".desktop"));
    const auto value = update.properties.constFind(QStringLiteral("progress"));
    if (value != update.properties.cend()) {
      EXPECT_EQ(value->metaType(), QMetaType::fromType<double>());
      progress.push_back(value->toDouble());
    }
  }
  // Rising in steps to the whole, at the window's pace and not per page.
  ASSERT_GE(progress.size(), 3u);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]) << i;
  EXPECT_GT(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_LE(listener_.updates.size(), 110u);
  EXPECT_EQ(listener_.updates.front().properties.value(QStringLiteral("progress-visible")),
            QVariant(true));
  EXPECT_EQ(listener_.Latest("urgent"), QVariant(true));

  // One notice, naming the region and each list's count.
  ASSERT_EQ(server_.notices.size(), 1u);
  const FakeNotificationServer::Notice& notice = server_.notices.front();
  EXPECT_EQ(notice.summary, Utf8("已扫完 1000 页"));
  const Region region = window_->CurrentRegion();
  ASSERT_FALSE(region.names.city.empty());
  QString counts;
  const char* const names[] = {"号池", "3A", "AABB", "ABC", "ABAB"};
  for (int list = 0; list < 5; ++list) {
    if (list > 0) counts += Utf8(" · ");
    counts += Utf8("%1 %2 条")
                  .arg(Utf8(names[list]),
                       CountText(window_->ListItemCount(static_cast<ResultList>(list))));
  }
  EXPECT_EQ(notice.body,
            ToQString(region.names.province) + ' ' + ToQString(region.names.city) + '\n' + counts);
  EXPECT_GT(window_->ListItemCount(ResultList::列表_号池), 1000);
  EXPECT_TRUE(notice.actions.contains(QStringLiteral("default")));

  // Another notice's action and another action of this one leave the
  // window where it is; its default action brings it back, and the task bar
  // stops calling.
  server_.Invoke(notice.id + 1, QStringLiteral("default"));
  server_.Invoke(notice.id, QStringLiteral("other"));
  SpinUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(window_->isActiveWindow());
  server_.Invoke(notice.id, QStringLiteral("default"));
  ASSERT_TRUE(SpinUntil([&] { return window_->isActiveWindow(); }));
  ASSERT_TRUE(SpinUntil([&] { return listener_.Latest("urgent") == QVariant(false); }));

  // Back at the start the task bar shows no progress.
  Press();
  ASSERT_TRUE(SpinUntil([&] { return listener_.Latest("progress-visible") == QVariant(false); }));
  EXPECT_EQ(server_.notices.size(), 1u);
}

TEST_F(DesktopBusTest, AScanThatEndsInFrontOfTheUserIsNotAnnounced) {
  ASSERT_NO_FATAL_FAILURE(ScanToTheEnd(true));
  EXPECT_EQ(listener_.Latest("progress"), QVariant(1.0));
  EXPECT_EQ(listener_.Latest("urgent"), std::nullopt);
  EXPECT_TRUE(server_.notices.empty());
}

}  // namespace
}  // namespace vostrel

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Before the QApplication, whose session bus is then this one.
  const vostrel::test::PrivateSessionBus bus;
  QApplication app(argc, argv);
  vostrel::SetApplicationIdentity();
  return RUN_ALL_TESTS();
}

#include "desktop_bus_test.moc"
