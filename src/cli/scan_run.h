// One headless scan: the region chosen as in the window, then the window's
// own page loop over the in-memory controls, every entry printed at once.
#pragma once

#include <cstdio>
#include <variant>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "textutil/text.h"

namespace vostrel {

struct ScanSummary {
  int pages_done = 0;
  int pages_failed = 0;
  long long entries = 0;
  bool output_failed = false;  // the scan stopped because `out` took no more
};

// Prints to `out`; shows progress on `terminal` unless it is null.
std::variant<ScanSummary, Failure> RunScan(const CommandLine& line, const Text& endpoint,
                                           const StopSignals& stop, std::FILE* out,
                                           std::FILE* terminal);

// Writes the whole line and flushes it; false when either failed.
bool WriteLine(std::FILE* out, const std::string& line);

}  // namespace vostrel
