// The window without a session bus, its address pointing where nothing
// listens or not set at all: a scan ends as it does with a bus, nothing
// raises the window, and the program prints nothing on standard error from
// its start to its end.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <cstring>

#include "scan_window_fixture.h"

namespace vostrel {
namespace {

using std::chrono::seconds;

class NoBusTest : public ScanWindowTest {
 protected:
  QWidget elsewhere_;
};

TEST_F(NoBusTest, AScanEndsInTheBackgroundAsItDoesWithABus) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  elsewhere_.show();
  elsewhere_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere_));
  auto* button = Find<QPushButton>("按钮_开始");
  button->click();
  ASSERT_TRUE(SpinUntil([&] { return button->toolTip().startsWith(QString::fromUtf8("已扫完")); },
                        seconds(600)));
  ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));
  EXPECT_EQ(Caption(), StopCaption());
  EXPECT_FALSE(window_->isActiveWindow());
  button->click();
  ASSERT_TRUE(SpinUntil([&] { return button->toolTip().isEmpty(); }));
  EXPECT_EQ(Caption(), StartCaption());
}

}  // namespace
}  // namespace vostrel

// With --unset-address the bus address is not set and no fallback finds a
// bus: an empty runtime folder, no display to start one for.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // A desktop session has a runtime folder; without one Qt says so.
  QTemporaryDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  if (argc == 2 && std::strcmp(argv[1], "--unset-address") == 0) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");
  }
  // The offscreen platform says this of every fixed-size window it shows.
  static const QtMessageHandler shown = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message != QStringLiteral("This plugin does not support propagateSizeHints()")) {
          shown(type, context, message);
        }
      });
  // Standard error goes to a file until the end; the test's report goes to
  // standard output.
  QTemporaryFile printed;
  if (!printed.open()) return 2;
  const int kept = dup(STDERR_FILENO);
  dup2(printed.handle(), STDERR_FILENO);
  int status = 0;
  {
    QApplication app(argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::fflush(stderr);
  dup2(kept, STDERR_FILENO);
  QFile written(printed.fileName());
  if (!written.open(QIODevice::ReadOnly)) return 2;
  const QByteArray text = written.readAll();
  if (!text.isEmpty()) {
    std::printf("printed on standard error:\n%s\n", text.constData());
    return 1;
  }
  return status;
}
