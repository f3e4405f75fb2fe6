// The window during a slow city lookup, wired by the program's BindEvents:
// it goes on painting and carrying out control operations, and closing it
// abandons the lookup at once.
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <optional>

#include "app/bindings.h"
#include "loopback_service.h"
#include "scan/scan_control.h"
#include "wait_for.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Counts the paint events of the watched widget.
class PaintCounter final : public QObject {
 public:
  int paints() const { return paints_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return QObject::eventFilter(watched, event);
  }

 private:
  int paints_ = 0;
};

TEST(LiveCityLookupTest, TheWindowStaysLiveAndClosingItEndsTheLookupAtOnce) {
  MainWindow window;
  test::LoopbackService service;
  // The service holds the city reply for far longer than the test waits.
  std::atomic<bool> asked{false};
  std::atomic<bool> released{false};
  service.SetOnRequest([&] {
    asked = true;
    test::WaitFor([&] { return released.load(); }, std::chrono::seconds(60));
  });
  ScanControl scans(window, service.endpoint());
  BindEvents(window, scans, service.endpoint());

  PaintCounter counter;
  window.installEventFilter(&counter);
  int paints_during_lookup = -1;
  int provinces_during_lookup = -1;
  std::optional<Clock::time_point> closed_at;
  // Runs on the window thread while the lookup is under way.
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!asked || closed_at) return;
    if (paints_during_lookup < 0) {
      paints_during_lookup = counter.paints();
      window.update();
      return;
    }
    if (counter.paints() == paints_during_lookup) return;  // the paint is still to come
    paints_during_lookup = counter.paints();
    provinces_during_lookup = window.ComboSelection(Combo::组合_省);
    closed_at = Clock::now();
    window.close();
  });
  probe.start();
  window.show();
  ASSERT_TRUE(SpinUntil([&] { return closed_at.has_value(); }));
  // Back here once the creation handler, and with it the lookup, has returned.
  const auto ended = std::chrono::duration_cast<milliseconds>(Clock::now() - *closed_at);
  released = true;

  EXPECT_GT(paints_during_lookup, 0);
  EXPECT_EQ(provinces_during_lookup, 0);  // the provinces went in before the lookup
  EXPECT_LT(ended, milliseconds(1000));
  EXPECT_TRUE(scans.Shutdown(milliseconds(1000)));
}

}  // namespace
}  // namespace vostrel
