// How soon the real window shows what a scan finds: a real MainWindow, its
// provinces and cities loaded from the service, a worker scanning the service
// at full speed, and the window thread painting on whatever display Qt is
// given (gui_scan_bench.py runs it under Xvfb with openbox).
//
// An entry has arrived when it is in its list's model; it is shown by the
// first paint of that list's rows at which the list's newest entry, that one
// or a later one, is selected and wholly in view. The worst wait over the run, over every entry
// of every list, is list_visible_latency_ms; an entry never shown counts
// until the end of the run. window_longest_gap_ms is the longest time the
// window thread went without handling its events (a timer ticking every 10 ms).
//
// Usage: vostrel-bench-gui-latency ENDPOINT [SECONDS]
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "region/province_table.h"
#include "scan/scan_worker.h"

namespace vostrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kListNames[] = {"列表_号池", "列表_全段3A", "列表_全段AABB", "列表_全段ABC",
                                      "列表_全段ABAB"};

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Watches one list: the row and arrival time of every entry not yet shown,
// and the paints of its rows.
class ListProbe final : public QObject {
 public:
  explicit ListProbe(QAbstractItemView* view) : view_(view) {
    connect(view->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
              for (int row = first; row <= last; ++row) waiting_.push_back({row, Clock::now()});
            });
    view->viewport()->installEventFilter(this);
  }

  // The worst wait so far, counting the entries still waiting until `now`.
  double WorstMs(Clock::time_point now) const {
    return waiting_.empty() ? worst_ms_
                            : std::max(worst_ms_, MillisecondsBetween(waiting_.front().when, now));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const int shown = ShownSelectedRow();
      const Clock::time_point now = Clock::now();
      for (; !waiting_.empty() && waiting_.front().row <= shown; waiting_.pop_front()) {
        worst_ms_ = std::max(worst_ms_, MillisecondsBetween(waiting_.front().when, now));
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  struct Arrival {
    int row;
    Clock::time_point when;
  };

  // The row that this paint shows selected and wholly in view; -1 for none.
  int ShownSelectedRow() const {
    const QModelIndex current = view_->currentIndex();
    const bool shown = current.isValid() && view_->selectionModel()->isSelected(current) &&
                       view_->viewport()->rect().contains(view_->visualRect(current));
    return shown ? current.row() : -1;
  }

  QAbstractItemView* view_;
  std::deque<Arrival> waiting_;
  double worst_ms_ = 0;
};

}  // namespace
}  // namespace vostrel::bench

int main(int argc, char** argv) {
  using namespace vostrel;
  using namespace vostrel::bench;
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vostrel-bench-gui-latency ENDPOINT [SECONDS]\n");
    return 2;
  }
  const Text endpoint = argv[1];
  const int seconds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;

  MainWindow window;
  window.show();
  LoadProvinces(window, endpoint);
  std::vector<std::unique_ptr<ListProbe>> probes;
  for (const char* name : kListNames) {
    probes.push_back(
        std::make_unique<ListProbe>(window.findChild<QAbstractItemView*>(QString::fromUtf8(name))));
  }

  Clock::time_point last_tick = Clock::now();
  Clock::duration longest_gap{};
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
  });
  ticker.start(10);

  std::atomic<std::int32_t> running{1};
  std::atomic<bool> stopped{false};
  std::atomic<bool> shutdown{false};
  std::thread worker([&] { ScanWorker(window, endpoint, {running, stopped, shutdown}); });

  double worst_ms = 0;
  int entries = 0;
  QTimer::singleShot(seconds * 1000, [&] {
    const Clock::time_point end = Clock::now();
    for (const auto& probe : probes) worst_ms = std::max(worst_ms, probe->WorstMs(end));
    entries = window.ListItemCount(ResultList::列表_号池);
    running = 0;
    shutdown = true;
    window.close();  // releases a worker waiting for the window thread
    QApplication::quit();
  });
  QApplication::exec();
  worker.join();

  std::printf("gui latency: %d s of a scan, %d pool entries, on %s\n", seconds, entries,
              qPrintable(QGuiApplication::platformName()));
  std::printf("list_visible_latency_ms: %.1f\n", worst_ms);
  std::printf("window_longest_gap_ms: %.1f\n",
              std::chrono::duration<double, std::milli>(longest_gap).count());
  return entries > 0 ? 0 : 1;
}
