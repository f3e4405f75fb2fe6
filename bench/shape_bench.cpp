// A shape list over 100,000 entries, as the window narrows its lists on a
// keystroke: processor time per entry.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "shape/shape_list.h"

namespace vostrel::bench {
namespace {

constexpr int kEntries = 100'000;

// Digits, "?", stars at either end and between, letters, an exclusion.
constexpr char kMixedShapes[] = "*8888 *AABB 138* *0815* ABAB 1?9*A*A -*4*";

// "1" and ten random digits, with the province and city an entry carries.
const std::vector<std::string>& Entries() {
  static const std::vector<std::string> entries = [] {
    std::mt19937 random(17);
    std::vector<std::string> made;
    for (int i = 0; i < kEntries; ++i) {
      std::string entry = "1";
      for (int d = 0; d < 10; ++d) entry += static_cast<char>('0' + random() % 10);
      made.push_back(entry + "|\xB9\xE3\xB6\xAB\xCA\xA1|\xC9\xEE\xDB\xDA");
    }
    return made;
  }();
  return entries;
}

double g_ns_per_entry = 0;

void BM_ShapeListOverEntries(benchmark::State& state) {
  const auto compiled = ShapeList::Compile(kMixedShapes);
  const ShapeList& list = std::get<ShapeList>(compiled);
  int matching = 0;
  for (auto _ : state) {
    matching = 0;
    for (const std::string& entry : Entries()) matching += list.MatchesEntry(entry);
    benchmark::DoNotOptimize(matching);
  }
  state.counters["matching"] = matching;
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_ShapeListOverEntries)->Unit(benchmark::kMillisecond);

// Keeps the processor time per entry of the run.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      g_ns_per_entry = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                       1e9 / kEntries;
    }
  }
};

}  // namespace
}  // namespace vostrel::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vostrel::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (vostrel::bench::g_ns_per_entry <= 0) return 1;
  std::printf("\nShapes \"%s\" over %d entries.\n", vostrel::bench::kMixedShapes,
              vostrel::bench::kEntries);
  std::printf("shape_match_ns: %.1f\n", vostrel::bench::g_ns_per_entry);
  return 0;
}
