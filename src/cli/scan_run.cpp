#include "cli/scan_run.h"

#include <atomic>
#include <cstdint>

#include "cli/entry_format.h"
#include "cli/region_choice.h"
#include "cli/scan_progress.h"
#include "controls/memory_controls.h"
#include "region/province_table.h"
#include "scan/entry_csv.h"
#include "scan/scan_worker.h"

namespace vostrel {
namespace {

// The scan over the regions that a command line names, on one set of controls.
class RegionWalk {
 public:
  RegionWalk(const CommandLine& line, const Text& endpoint, const StopSignals& stop, std::FILE* out,
             std::FILE* terminal)
      : line_(line),
        endpoint_(endpoint),
        stop_(stop),
        out_(out),
        progress_(line.pages, terminal),
        controls_([this](ResultList list, const Text& entry) { Print(list, entry); }) {
    FillProvinces(controls_);
  }

  std::variant<ScanSummary, Failure> Run() {
    // A stop abandons a city lookup at once: its lack of cities is no failure
    // then, and the walk ends as it does after a page.
    if (line_.province != kEveryRegion) {
      if (auto failure = ChooseProvince(controls_, line_.province, endpoint_, &stop_.stopped())) {
        if (!stop_.stopped().load()) return *failure;
      } else if (auto failure = ScanProvince()) {
        return *failure;
      }
    } else {
      for (int i = 0; i < controls_.ComboItemCount(Combo::组合_省) && Going(); ++i) {
        if (auto failure = SelectProvince(controls_, i, endpoint_, &stop_.stopped())) {
          if (!stop_.stopped().load()) skipped_.push_back(*failure);
          continue;
        }
        if (auto failure = ScanProvince()) return *failure;
      }
    }
    progress_.Finish();
    return ScanSummary{.pages_done = progress_.pages_done(),
                       .pages_failed = progress_.pages_failed(),
                       .entries = progress_.entries(),
                       .output_failed = scan_running_.load() == 0,
                       .reached_region = progress_.reached_region(),
                       .reached_page = progress_.reached_page(),
                       .reached_region_pages_done = progress_.reached_region_pages_done(),
                       .skipped = skipped_};
  }

 private:
  // The current province's cities loaded: the city or cities that --city names.
  std::optional<Failure> ScanProvince() {
    if (line_.city != kEveryRegion) {
      if (auto failure = ChooseCity(controls_, line_.city)) return failure;
      ScanCity();
      return std::nullopt;
    }
    for (int i = 0; i < controls_.ComboItemCount(Combo::组合_市) && Going(); ++i) {
      controls_.SetComboSelection(Combo::组合_市, i);
      ScanCity();
    }
    return std::nullopt;
  }

  void ScanCity() {
    if (!header_written_ && line_.format == OutputFormat::kCsv) {
      header_written_ = true;
      Write(EntryCsvHeader(ByteOrderMark::kOmit));
    }
    progress_.RegionStarting(Current(Combo::组合_省) + ' ' + Current(Combo::组合_市));
    ScanWorker(controls_, endpoint_, {scan_running_, stop_.stopped(), stop_.shutdown()},
               line_.pages, &progress_);
  }

  std::string Current(Combo combo) {
    return PlainUtf8(controls_.ComboItemText(combo, controls_.ComboSelection(combo)));
  }

  // Neither stopped by a signal nor by output that failed.
  bool Going() const { return scan_running_.load() != 0 && !stop_.stopped().load(); }

  void Print(ResultList list, const Text& entry) {
    if (scan_running_.load() == 0) return;  // the rest of a page after a failed write
    if (!line_.match.MatchesEntry(entry)) return;
    progress_.BeforeEntry();
    switch (line_.format) {
      case OutputFormat::kTsv:
        return Write(TsvLine(list, entry));
      case OutputFormat::kJsonl:
        return Write(JsonLine(list, entry, progress_.current_page()));
      case OutputFormat::kCsv:
        return Write(EntryCsvRecord(list, entry));
    }
  }

  // Cleared like the stop button when the output takes no more.
  void Write(const std::string& text) {
    if (!WriteLine(out_, text)) scan_running_.store(0);
  }

  const CommandLine& line_;
  const Text& endpoint_;
  const StopSignals& stop_;
  std::FILE* out_;
  std::atomic<std::int32_t> scan_running_{1};
  ScanProgress progress_;
  MemoryControls controls_;
  bool header_written_ = false;
  std::vector<Failure> skipped_;
};

}  // namespace

bool WriteLine(std::FILE* out, const std::string& line) {
  const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  return std::fflush(out) == 0 && written;
}

std::variant<ScanSummary, Failure> RunScan(const CommandLine& line, const Text& endpoint,
                                           const StopSignals& stop, std::FILE* out,
                                           std::FILE* terminal) {
  return RegionWalk(line, endpoint, stop, out, terminal).Run();
}

}  // namespace vostrel
