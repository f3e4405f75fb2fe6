// One headless scan: each region chosen as in the window, then the window's
// own page loop over the in-memory controls, every entry printed at once.
// With "all" for the province or the city it walks every one of them in turn,
// up to --jobs cities at once.
#pragma once

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/scan_progress.h"
#include "cli/stop_signals.h"
#include "textutil/text.h"

namespace vostrel {

struct ScanSummary {
  int pages_done = 0;  // over every region
  int pages_failed = 0;
  long long entries = 0;
  bool output_failed = false;  // the scan stopped because `out` took no more
  // For each worker, where its last page done was; empty before the first.
  std::vector<RegionReached> reached;
  // Provinces that a walk over all of them passed by, and why.
  std::vector<Failure> skipped;
};

// Prints to `out`; shows progress on `terminal` unless it is null.
std::variant<ScanSummary, Failure> RunScan(const CommandLine& line, const Text& endpoint,
                                           const StopSignals& stop, std::FILE* out,
                                           std::FILE* terminal);

// Writes the whole line and flushes it; false when either failed.
bool WriteLine(std::FILE* out, const std::string& line);

}  // namespace vostrel
