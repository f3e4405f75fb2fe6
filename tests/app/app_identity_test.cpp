// The window program's identity as the desktop sees it: the names Qt hands to
// the window system agree with the installed desktop entry, and the shown
// window carries the project's icon.
#include "app/app_identity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QTextStream>
#include <QWindow>
#include <string>

#include "app/main_window.h"

namespace vostrel {
namespace {

// The value of `key` in the desktop entry's main group, or "" when missing.
std::string DesktopEntryValue(const QString& key) {
  QFile file(QStringLiteral(VOSTREL_DESKTOP_FILE));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&file);
  const QString prefix = key + u'=';
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(prefix)) return line.mid(prefix.size()).toStdString();
  }
  return {};
}

class AppIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApplicationIdentity(); }
};

TEST_F(AppIdentityTest, NamesMatchTheDesktopEntry) {
  // Wayland matches the window to its entry by the desktop file name, X11 by
  // the window class, which Qt takes from the application name.
  EXPECT_EQ((QApplication::desktopFileName() + QStringLiteral(".desktop")).toStdString(),
            QFileInfo(QStringLiteral(VOSTREL_DESKTOP_FILE)).fileName().toStdString());
  const std::string name = QApplication::applicationName().toStdString();
  EXPECT_EQ(name, DesktopEntryValue(QStringLiteral("StartupWMClass")));
  EXPECT_EQ(name, DesktopEntryValue(QStringLiteral("Exec")));
  EXPECT_EQ(QApplication::desktopFileName().toStdString(),
            DesktopEntryValue(QStringLiteral("Icon")));
  EXPECT_FALSE(QApplication::applicationVersion().isEmpty());
  // A display name would be appended to the window's caption.
  EXPECT_TRUE(QApplication::applicationDisplayName() == QApplication::applicationName());
}

TEST_F(AppIdentityTest, ShownWindowCarriesTheProjectIcon) {
  MainWindow window;
  window.show();
  const QIcon icon = window.windowHandle()->icon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {48, 128, 256}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
  }
  const QImage rendered(QStringLiteral(VOSTREL_ICON_48));
  ASSERT_FALSE(rendered.isNull());
  // Compared premultiplied, as a pixmap holds it.
  constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;
  EXPECT_TRUE(icon.pixmap(QSize(48, 48), 1.0).toImage().convertToFormat(kFormat) ==
              rendered.convertToFormat(kFormat));
}

}  // namespace
}  // namespace vostrel
