// vostrel-scan: the window's scan without the window, for terminals, scripts
// and cron. Lists the provinces and the cities of one, or scans the pages of
// one province and city and prints every entry as soon as it is found.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/entry_format.h"
#include "cli/exit_codes.h"
#include "cli/region_choice.h"
#include "cli/scan_run.h"
#include "cli/stop_signals.h"
#include "controls/memory_controls.h"
#include "region/province_table.h"
#include "vostrel_version.h"

namespace vostrel {
namespace {

int Fail(const Failure& failure) {
  std::fprintf(stderr, "vostrel-scan: %s\n", failure.message.c_str());
  if (failure.code == ExitCode::kUsage) {
    std::fputs("Try 'vostrel-scan --help'.\n", stderr);
  }
  return static_cast<int>(failure.code);
}

// "code<TAB>name" for every item of the combo box.
int PrintItems(MemoryControls& controls, Combo combo) {
  for (int i = 0; i < controls.ComboItemCount(combo); ++i) {
    const std::string line = std::to_string(controls.ComboItemValue(combo, i)) + '\t' +
                             PlainUtf8(controls.ComboItemText(combo, i)) + '\n';
    if (!WriteLine(stdout, line)) {
      return Fail({ExitCode::kOutputFailed, "cannot write to standard output"});
    }
  }
  return static_cast<int>(ExitCode::kOk);
}

int ListProvinces() {
  MemoryControls controls([](ResultList, const Text&) {});
  FillProvinces(controls);
  return PrintItems(controls, Combo::组合_省);
}

// The message and exit status of a run that `signal` stopped; `when` tells
// how far it got.
int Stopped(int signal, const std::string& when) {
  std::fprintf(stderr, "vostrel-scan: stopped by %s %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM",
               when.c_str());
  return static_cast<int>(signal == SIGINT ? ExitCode::kInterrupted : ExitCode::kTerminated);
}

int ListCities(const CommandLine& line, const Text& endpoint) {
  // Before the lookup, so that no thread of libcurl takes the signals.
  const StopSignals stop;
  MemoryControls controls([](ResultList, const Text&) {});
  FillProvinces(controls);
  const auto failure = ChooseProvince(controls, line.province, endpoint, &stop.stopped());
  if (const int signal = stop.received(); signal != 0) {
    return Stopped(signal, "before the city list came");
  }
  if (failure) return Fail(*failure);
  return PrintItems(controls, Combo::组合_市);
}

int Scan(const CommandLine& line, const Text& endpoint) {
  // Before the first request, so that no thread of libcurl takes the signals.
  const StopSignals stop;
  std::FILE* terminal = isatty(STDERR_FILENO) ? stderr : nullptr;
  const auto result = RunScan(line, endpoint, stop, stdout, terminal);
  if (const auto* failure = std::get_if<Failure>(&result)) return Fail(*failure);
  const ScanSummary& summary = std::get<ScanSummary>(result);
  for (const Failure& skipped : summary.skipped) {
    std::fprintf(stderr, "vostrel-scan: skipped: %s\n", skipped.message.c_str());
  }
  if (summary.pages_failed > 0) {
    std::fprintf(stderr, "vostrel-scan: %d of %d pages failed (no reply, or HTTP status not 2xx)\n",
                 summary.pages_failed, summary.pages_done);
  }
  if (summary.output_failed) {
    return Fail({ExitCode::kOutputFailed, "cannot write to standard output; scan stopped"});
  }
  if (const int signal = stop.received(); signal != 0) {
    std::string reached;
    for (const RegionReached& region : summary.reached) {
      reached += (reached.empty() ? "after " : "; after ") + std::to_string(region.pages_done) +
                 " of " + std::to_string(line.pages.last - line.pages.first + 1) + " pages of " +
                 region.region + ", at page " + std::to_string(region.page);
    }
    if (reached.empty()) reached = "before the first page";
    return Stopped(signal,
                   reached + " (pages done in all: " + std::to_string(summary.pages_done) + ")");
  }
  if (!summary.skipped.empty()) return static_cast<int>(summary.skipped.front().code);
  return static_cast<int>(summary.pages_failed > 0 ? ExitCode::kPagesFailed : ExitCode::kOk);
}

int Run(const std::vector<std::string>& args) {
  const auto parsed = ParseCommandLine(args);
  if (const auto* failure = std::get_if<Failure>(&parsed)) return Fail(*failure);
  const CommandLine& line = std::get<CommandLine>(parsed);
  switch (line.command) {
    case Command::kHelp:
      std::fputs(UsageText(), stdout);
      return static_cast<int>(ExitCode::kOk);
    case Command::kVersion:
      std::printf("vostrel-scan %s\n", kVostrelVersion);
      return static_cast<int>(ExitCode::kOk);
    case Command::kListProvinces:
      return ListProvinces();
    case Command::kListCities:
    case Command::kScan: {
      // Only the commands that ask the service read its host.
      const auto endpoint = ServiceUrl(line);
      if (const auto* failure = std::get_if<Failure>(&endpoint)) return Fail(*failure);
      const Text& url = std::get<Text>(endpoint);
      return line.command == Command::kScan ? Scan(line, url) : ListCities(line, url);
    }
  }
  return static_cast<int>(ExitCode::kUsage);
}

}  // namespace
}  // namespace vostrel

int main(int argc, char** argv) {
  return vostrel::Run(std::vector<std::string>(argv + 1, argv + argc));
}
