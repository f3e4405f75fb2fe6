// A whole scan of 1000 pages against the simulator with zero latency: how
// close the wall time comes to the 1000 pauses of 10 ms, and how much of the
// processor the scan takes (the pauses must block, not spin). For scale, the
// same 1000 pauses as plain sleeps show how late this machine wakes a thread.
#include <sys/resource.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "scan/scan_worker.h"
#include "simulator_process.h"

namespace vostrel::bench {
namespace {

// One province and one city; the lists only count their entries.
class CountingControls : public WindowControls {
 public:
  Text ButtonCaption() override { return {}; }
  void SetButtonCaption(const Text&) override {}
  int ComboSelection(Combo) override { return 0; }
  void SetComboSelection(Combo, int) override {}
  Text ComboItemText(Combo combo, int) override { return combo == Combo::组合_省 ? "GD" : "SZ"; }
  std::int32_t ComboItemValue(Combo combo, int) override {
    return combo == Combo::组合_省 ? 600101 : 755;
  }
  int AddComboItem(Combo, const Text&, std::int32_t) override { return 0; }
  void ClearCombo(Combo) override {}
  int AddListItem(ResultList, const Text&) override { return entries++; }
  int ListItemCount(ResultList) override { return entries; }
  void SetListSelection(ResultList, int) override {}

  int entries = 0;
};

// The same pauses without the scan: 1000 plain sleeps of 10 ms, as long as
// this machine takes to wake a thread after each. The scan cannot beat it.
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
  QCoreApplication app(argc, argv);  // the worker's pauses dispatch its events
  bench::SimulatorProcess simulator(VOSTREL_SIMULATOR, {});
  if (simulator.endpoint().empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  bench::CountingControls controls;
  std::atomic<std::int32_t> running{1};
  std::atomic<bool> stopped{false};
  std::atomic<bool> shutdown{false};

  const double cpu_before = bench::CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  ScanWorker(controls, simulator.endpoint(), {running, stopped, shutdown});
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = bench::CpuSeconds() - cpu_before;

  const double floor = kLastPage * kPagePauseMs / 1000.0;
  const double sleeps = bench::SleepOnlySeconds();
  std::printf("scan: %d pages, %d entries, %.3f s wall, %.3f s cpu\n", kLastPage, controls.entries,
              wall, cpu);
  std::printf("scan_wall_s: %.3f\n", wall);
  std::printf("scan_floor_ratio: %.4f\n", wall / floor);
  std::printf("scan_cpu_percent: %.2f\n", 100.0 * cpu / wall);
  std::printf("sleep_only_floor_ratio: %.4f\n", sleeps / floor);
  return 0;
}
