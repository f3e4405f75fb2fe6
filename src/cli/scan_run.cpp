#include "cli/scan_run.h"

#include <atomic>
#include <cstdint>

#include "cli/entry_format.h"
#include "cli/memory_controls.h"
#include "cli/region_choice.h"
#include "cli/scan_progress.h"
#include "region/province_table.h"
#include "scan/scan_worker.h"

namespace vostrel {

bool WriteLine(std::FILE* out, const std::string& line) {
  const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  return std::fflush(out) == 0 && written;
}

std::variant<ScanSummary, Failure> RunScan(const CommandLine& line, const Text& endpoint,
                                           const StopSignals& stop, std::FILE* out,
                                           std::FILE* terminal) {
  ScanProgress progress(line.pages, terminal);
  // Cleared like the stop button when the output takes no more.
  std::atomic<std::int32_t> scan_running{1};
  MemoryControls controls([&](ResultList list, const Text& entry) {
    if (scan_running.load() == 0) return;  // the rest of a page after a failed write
    progress.BeforeEntry();
    const std::string text = line.format == OutputFormat::kJsonl
                                 ? JsonLine(list, entry, progress.current_page())
                                 : TsvLine(list, entry);
    if (!WriteLine(out, text)) scan_running.store(0);
  });
  FillProvinces(controls);
  if (auto failure = ChooseProvince(controls, line.province, endpoint)) return *failure;
  if (auto failure = ChooseCity(controls, line.city)) return *failure;

  ScanWorker(controls, endpoint, {scan_running, stop.stopped(), stop.shutdown()}, line.pages,
             &progress);
  progress.Finish();
  return ScanSummary{progress.pages_done(), progress.pages_failed(), progress.entries(),
                     scan_running.load() == 0};
}

}  // namespace vostrel
