// The window's service host: a refused setting comes up in a message box
// that names it, and the window then scans the build's default host.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/bindings.h"
#include "app/service_choice.h"
#include "scan/scan_control.h"
#include "service/service.h"
#include "service_log.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

// Closes every message box that comes up, as the user does with its OK
// button, and keeps their texts.
class MessageBoxWatch {
 public:
  // Polls for a modal message box every 10 ms from the thread that creates the watch; a box shown
  // with exec() runs its own event loop, which still delivers this timer, so the box is read and
  // closed from inside that loop and the call that showed it can return.
  MessageBoxWatch() {
    timer_.callOnTimeout([this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A tick with no modal widget, or with a modal widget that is not a QMessageBox, does
      // nothing.
      if (box == nullptr) return;
      // The text is kept before the click, because the click ends the box's loop.
      texts_.push_back(box->text().toStdString());
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    timer_.start(10);
  }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  QTimer timer_;
  std::vector<std::string> texts_;
};

// A loopback address other than the build's default where the service's own
// port is free at the moment.
std::string FreeServiceHost() {
  for (int last = 3; last < 64; ++last) {
    const std::string host = "127.0.0." + std::to_string(last);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    // SO_REUSEADDR lets the bind succeed while old connections on that port linger in TIME_WAIT,
    // so only a live listener makes the address count as taken.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kServicePort);
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    // The probe socket is closed at once, so the port is free only at the moment of the check.
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (free) return host;
  }
  // Records the failure but still returns an address so that the caller can go on.
  ADD_FAILURE() << "the service's port is taken on every loopback address tried";
  return "127.0.0.3";
}

TEST(WindowServiceHostTest, ShowsARefusedSettingAndNothingElse) {
  const std::filesystem::path folder = ::testing::TempDir() + "window_service_host";
  std::filesystem::create_directories(folder);
  const std::filesystem::path broken = folder / "broken.conf";
  // An unclosed section header: the file exists but does not parse.
  std::ofstream(broken) << "[service\n";
  // Appended to the message of each refused case, after the part that names the setting.
  const std::string rest = ".\n\nThe window asks the build's default host, 127.0.0.9, instead.";
  // Where the host comes from, the one message box text expected, and the host the chosen endpoint
  // must name.
  struct Case {
    HostSources sources;
    std::string message;  // empty: no message box
    std::string host;
  };
  // Two refusals that fall back to the build default with one box each, a bare host name from the
  // environment taken without a box, and a config file that does not exist, which is no refusal:
  // no box, the default host.
  const Case cases[] = {
      {.sources = {.environment = "numbers.example.net:9092", .build_default = "127.0.0.9"},
       .message = "Service host \"numbers.example.net:9092\" from VOSTREL_SERVICE_HOST is not a "
                  "host name, an IPv4 address or an IPv6 address in brackets (scheme, port 9092 "
                  "and path are fixed)" +
                  rest,
       .host = "127.0.0.9"},
      {.sources = {.config_file = broken, .build_default = "127.0.0.9"},
       .message = "Configuration file " + broken.string() + " is not a valid INI file" + rest,
       .host = "127.0.0.9"},
      {.sources = {.environment = "numbers.example.net", .build_default = "127.0.0.9"},
       .message = "",
       .host = "numbers.example.net"},
      {.sources = {.config_file = folder / "missing.conf", .build_default = "127.0.0.9"},
       .message = "",
       .host = "127.0.0.9"},
  };
  // A new watch per case, so each case's texts are only its own.
  for (const Case& c : cases) {
    const MessageBoxWatch watch;
    // The box comes up and is closed within this call, which is why the watch must already be
    // running.
    const Text endpoint = ChooseServiceEndpoint(c.sources);
    EXPECT_EQ(endpoint, ServiceEndpoint(c.host)) << c.host;
    EXPECT_EQ(watch.texts(),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
  }
}

// The window fixture under a suite name of its own.
class WindowServiceHostScanTest : public WindowTest {};

TEST_F(WindowServiceHostScanTest, ScansTheDefaultHostAfterARefusal) {
  // The simulator listens on the service's own port, since the message shows the port is fixed and
  // only the host can be chosen.
  const std::string host = FreeServiceHost();
  LoggedSimulator service(
      {"--host", QString::fromStdString(host), "--port", QString::number(kServicePort)});
  const MessageBoxWatch watch;
  // Wired as the program wires it, with this simulator's host as the default.
  const Text endpoint =
      ChooseServiceEndpoint({.environment = "http://" + host, .build_default = host});
  // An assertion, because front() below needs a text.
  ASSERT_EQ(watch.texts().size(), 1u);
  EXPECT_TRUE(watch.texts().front().starts_with("Service host \"http://" + host +
                                                "\" from VOSTREL_SERVICE_HOST"))
      << watch.texts().front();
  ScanControl scans(*window_, endpoint);
  BindEvents(*window_, scans, endpoint);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  ASSERT_TRUE(SpinUntil([&] { return Find<QComboBox>("组合_市")->count() > 0; }));

  QTest::mouseClick(Find<QPushButton>("按钮_开始"), Qt::LeftButton);
  // Three page queries in this simulator's log show the scan runs against this host, and a pool
  // entry shows its replies reached the window.
  EXPECT_TRUE(
      SpinUntil([&] { return PageQueries(ReadServiceLog(service.log_path())).size() >= 3; }));
  EXPECT_TRUE(SpinUntil([&] { return window_->ListItemCount(ResultList::列表_号池) > 0; }));
  // The window first, then the workers; a worker that does not end still holds the window, so the
  // process exits instead of going on.
  window_->close();
  if (!scans.Shutdown(kHangLimit)) {
    ADD_FAILURE() << "a worker did not end";
    std::fflush(nullptr);
    std::quick_exit(1);
  }
}

}  // namespace
}  // namespace vostrel
