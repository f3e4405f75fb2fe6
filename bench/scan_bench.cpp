// A whole scan of 1000 pages into the real window (offscreen) against the
// simulator with zero latency: how close the wall time comes to the 1000
// pauses of 10 ms, and how much of the processor the scan takes (the pauses
// must block, not spin). For scale, the same 1000 pauses as plain sleeps,
// taken in the same run, show how late this machine wakes a thread: the
// floor that no scan can beat here.
#include <sys/resource.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/main_window.h"
#include "number-service/simulator_launch.h"
#include "scan/scan_worker.h"
#include "textutil/codepage.h"

namespace vostrel::bench {
namespace {

double SleepOnlySeconds() {
  const auto start = std::chrono::steady_clock::now();
  for (int page = kFirstPage; page <= kLastPage; ++page) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPagePauseMs));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace
}  // namespace vostrel::bench

int main(int argc, char** argv) {
  using namespace vostrel;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::optional<sim::SimulatorProcess> simulator;
  try {
    simulator.emplace();
  } catch (const sim::SimulatorNotStarted& failed) {
    std::fprintf(stderr, "%s\n", failed.what());
    return 1;
  }
  MainWindow window;
  window.show();
  window.AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  window.SetComboSelection(Combo::组合_省, 0);
  window.AddComboItem(Combo::组合_市, Utf8ToAnsi("深圳市"), 755);
  window.SetComboSelection(Combo::组合_市, 0);
  std::atomic<std::int32_t> running{1};
  std::atomic<bool> stopped{false};
  std::atomic<bool> shutdown{false};

  int entries = 0;
  const double cpu_before = bench::CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([&] {
    ScanWorker(window, simulator->endpoint(), {running, stopped, shutdown});
    // Counted before the quit, which closes the window.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          entries = window.ListItemCount(ResultList::列表_号池);
          QCoreApplication::quit();
        },
        Qt::QueuedConnection);
  });
  QApplication::exec();
  worker.join();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = bench::CpuSeconds() - cpu_before;

  const double floor = kLastPage * kPagePauseMs / 1000.0;
  const double sleeps = bench::SleepOnlySeconds();
  std::printf(
      "scan: %d pages into the window (offscreen), %d pool entries, %.3f s wall, "
      "%.3f s cpu; %d plain sleeps %.3f s\n",
      kLastPage, entries, wall, cpu, kLastPage, sleeps);
  std::printf("scan_wall_s: %.3f\n", wall);
  std::printf("scan_floor_ratio: %.4f\n", wall / floor);
  std::printf("scan_vs_sleep_floor: %.4f\n", wall / sleeps);
  std::printf("scan_cpu_percent: %.2f\n", 100.0 * cpu / wall);
  std::printf("sleep_only_floor_ratio: %.4f\n", sleeps / floor);
  return entries > 0 ? 0 : 1;
}
