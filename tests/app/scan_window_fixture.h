// A real MainWindow wired by the program's own BindEvents, against the
// simulator run as a child process: the provinces and the first province's
// cities loaded from it when the window comes up, the province list's
// close-up asking for the cities again, and the button starting and stopping
// scans through a ScanControl.
#pragma once

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/bindings.h"
#include "scan/scan_control.h"
#include "service_log.h"
#include "window_fixture.h"

namespace vostrel {

class ScanWindowTest : public WindowTest {
 protected:
  void TearDown() override {
    if (scans_) StopWorkers();
  }

  // Starts the simulator with `options` and shows the window; returns once
  // the start-up city lookup is done.
  void Open(const QStringList& options) {
    service_ = std::make_unique<LoggedSimulator>(options);
    scans_ = std::make_unique<ScanControl>(*window_, service_->endpoint());
    BindEvents(*window_, *scans_, service_->endpoint());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The creation handler fills 组合_省 and asks for the cities in one go
    // on this thread, so a filled province box means it is done.
    ASSERT_TRUE(SpinUntil([&] { return window_->ComboSelection(Combo::组合_省) >= 0; }));
  }

  // A click on 按钮_开始, as the user makes it.
  void Press() { QTest::mouseClick(Find<QPushButton>("按钮_开始"), Qt::LeftButton); }

  Text Caption() { return window_->ButtonCaption(); }

  // The page queries that the simulator has finished with so far.
  std::vector<LoggedRequest> Pages() const {
    return PageQueries(ReadServiceLog(service_->log_path()));
  }

  // The size of the simulator's log: it grows by a line per finished request.
  qint64 LogSize() const { return QFileInfo(service_->log_path()).size(); }

  // Handles events until neither the simulator's log nor the pool has changed
  // for `quiet`, so that the pages in flight have ended and been sorted.
  bool SpinUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    qint64 log = LogSize();
    int pool = window_->ListItemCount(ResultList::列表_号池);
    Clock::time_point changed = Clock::now();
    return SpinUntil(
        [&] {
          const qint64 log_now = LogSize();
          const int pool_now = window_->ListItemCount(ResultList::列表_号池);
          if (log_now != log || pool_now != pool) {
            log = log_now;
            pool = pool_now;
            changed = Clock::now();
          }
          return Clock::now() - changed >= quiet;
        },
        limit);
  }

  // Ends the scans as the program does when its window closes: the window
  // first (its control operations answer at once from then on), then the
  // workers, whose requests in flight are abandoned. Returns how long the
  // workers took to end.
  std::chrono::milliseconds StopWorkers() {
    const auto start = std::chrono::steady_clock::now();
    window_->close();
    if (!scans_->Shutdown(kHangLimit)) {
      ADD_FAILURE() << "a worker did not end";
      // It still holds this test's window: the program cannot go on.
      std::fflush(nullptr);
      std::quick_exit(1);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    scans_.reset();
    return std::chrono::duration_cast<std::chrono::milliseconds>(took);
  }

  std::unique_ptr<LoggedSimulator> service_;
  std::unique_ptr<ScanControl> scans_;
};

}  // namespace vostrel
