#include "cli/scan_run.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/entry_format.h"
#include "cli/polite_wait.h"
#include "cli/region_choice.h"
#include "cli/scan_progress.h"
#include "controls/memory_controls.h"
#include "region/province_table.h"
#include "scan/entry_csv.h"
#include "scan/scan_worker.h"

namespace vostrel {
namespace {

// One city to scan, as its two combo items.
struct CityJob {
  Text province;
  std::int32_t province_code;
  Text city;
  std::int32_t area_code;
};

// The scan over the regions that a command line names. The walk (and each
// city lookup) runs on the calling thread; with --jobs 1 the cities are
// scanned there too, on the walk's own controls, otherwise each on one of
// --jobs worker threads with controls of its own, taken as a worker is free.
class RegionWalk {
 public:
  RegionWalk(const CommandLine& line, const Text& endpoint, const StopSignals& stop, std::FILE* out,
             std::FILE* terminal)
      : line_(line),
        endpoint_(endpoint),
        stop_(stop),
        out_(out),
        progress_(line.pages, terminal),
        controls_([this](ResultList list, const Text& entry) {
          Print(list, entry, walker_->current_page());
        }) {
    FillProvinces(controls_);
    if (line_.jobs == 1) {
      walker_ = &progress_.AddWorker();
      polite_walker_.emplace(*walker_, Signals());
    }
    for (int i = 0; line_.jobs > 1 && i < line_.jobs; ++i) {
      ScanProgress::Worker& worker = progress_.AddWorker();
      workers_.emplace_back([this, &worker] { Work(worker); });
    }
  }

  ~RegionWalk() { EndWorkers(); }

  std::variant<ScanSummary, Failure> Run() {
    std::optional<Failure> failure = Walk();
    EndWorkers();
    if (failure) return *failure;
    progress_.Finish();
    return ScanSummary{.pages_done = progress_.pages_done(),
                       .pages_failed = progress_.pages_failed(),
                       .entries = progress_.entries(),
                       .output_failed = scan_running_.load() == 0,
                       .reached = progress_.reached(),
                       .skipped = skipped_};
  }

 private:
  std::optional<Failure> Walk() {
    // A stop abandons a city lookup at once: its lack of cities is no failure
    // then, and the walk ends as it does after a page.
    if (line_.province != kEveryRegion) {
      if (auto failure = ChooseProvince(controls_, line_.province, endpoint_, &stop_.stopped())) {
        if (!stop_.stopped().load()) return failure;
        return std::nullopt;
      }
      return ScanProvince();
    }
    for (int i = 0; i < controls_.ComboItemCount(Combo::组合_省) && Going(); ++i) {
      if (auto failure = SelectProvince(controls_, i, endpoint_, &stop_.stopped())) {
        if (!stop_.stopped().load()) skipped_.push_back(*failure);
        continue;
      }
      if (auto failure = ScanProvince()) return failure;
    }
    return std::nullopt;
  }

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
      progress_.Print([&] { Write(EntryCsvHeader(ByteOrderMark::kOmit)); }, false);
    }
    if (workers_.empty()) {
      walker_->RegionStarting(Current(Combo::组合_省) + ' ' + Current(Combo::组合_市));
      ScanWorker(controls_, endpoint_, Signals(), line_.pages, &*polite_walker_);
      return;
    }
    Hand(CityJob{Selected(Combo::组合_省).first, Selected(Combo::组合_省).second,
                 Selected(Combo::组合_市).first, Selected(Combo::组合_市).second});
  }

  std::pair<Text, std::int32_t> Selected(Combo combo) {
    const int index = controls_.ComboSelection(combo);
    return {controls_.ComboItemText(combo, index), controls_.ComboItemValue(combo, index)};
  }

  // Waits until a worker is free to take the city.
  void Hand(CityJob job) {
    std::unique_lock lock(jobs_mutex_);
    job_taken_.wait(lock, [this] { return !next_job_.has_value(); });
    next_job_ = std::move(job);
    job_ready_.notify_one();
  }

  void Work(ScanProgress::Worker& worker) {
    MemoryControls controls([this, &worker](ResultList list, const Text& entry) {
      Print(list, entry, worker.current_page());
    });
    PoliteObserver polite(worker, Signals());
    for (;;) {
      CityJob job;
      {
        std::unique_lock lock(jobs_mutex_);
        job_ready_.wait(lock, [this] { return next_job_.has_value() || walk_over_; });
        if (!next_job_.has_value()) return;
        job = std::move(*next_job_);
        next_job_.reset();
        job_taken_.notify_one();
      }
      if (!Going()) continue;  // handed over just before the stop
      controls.ClearCombo(Combo::组合_省);
      controls.ClearCombo(Combo::组合_市);
      controls.SetComboSelection(
          Combo::组合_省, controls.AddComboItem(Combo::组合_省, job.province, job.province_code));
      controls.SetComboSelection(Combo::组合_市,
                                 controls.AddComboItem(Combo::组合_市, job.city, job.area_code));
      worker.RegionStarting(PlainUtf8(job.province) + ' ' + PlainUtf8(job.city));
      ScanWorker(controls, endpoint_, Signals(), line_.pages, &polite);
      worker.RegionEnded();
    }
  }

  // Lets the workers finish the cities they have, then ends them.
  void EndWorkers() {
    {
      std::unique_lock lock(jobs_mutex_);
      job_taken_.wait(lock, [this] { return !next_job_.has_value(); });
      walk_over_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& worker : workers_) {
      if (worker.joinable()) worker.join();
    }
  }

  ScanSignals Signals() const { return {scan_running_, stop_.stopped(), stop_.shutdown()}; }

  std::string Current(Combo combo) {
    return PlainUtf8(controls_.ComboItemText(combo, controls_.ComboSelection(combo)));
  }

  // Neither stopped by a signal nor by output that failed.
  bool Going() const { return scan_running_.load() != 0 && !stop_.stopped().load(); }

  // Each line goes out whole under the progress's lock, whichever worker found it.
  void Print(ResultList list, const Text& entry, int page) {
    if (scan_running_.load() == 0) return;  // the rest of a page after a failed write
    if (!line_.match.MatchesEntry(entry)) return;
    std::string text;
    switch (line_.format) {
      case OutputFormat::kTsv:
        text = TsvLine(list, entry);
        break;
      case OutputFormat::kJsonl:
        text = JsonLine(list, entry, page);
        break;
      case OutputFormat::kCsv:
        text = EntryCsvRecord(list, entry);
        break;
    }
    progress_.Print([&] { Write(text); });
  }

  // Cleared like the stop button when the output takes no more.
  void Write(const std::string& text) {
    if (scan_running_.load() != 0 && !WriteLine(out_, text)) scan_running_.store(0);
  }

  const CommandLine& line_;
  const Text& endpoint_;
  const StopSignals& stop_;
  std::FILE* out_;
  std::atomic<std::int32_t> scan_running_{1};
  ScanProgress progress_;
  ScanProgress::Worker* walker_ = nullptr;
  std::optional<PoliteObserver> polite_walker_;  // the walker's pages, with --jobs 1
  MemoryControls controls_;
  bool header_written_ = false;
  std::vector<Failure> skipped_;
  std::mutex jobs_mutex_;
  std::condition_variable job_ready_;
  std::condition_variable job_taken_;
  std::optional<CityJob> next_job_;
  bool walk_over_ = false;
  std::vector<std::thread> workers_;  // last: they use everything above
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
