/*
 * Keeps a scan's page, failure and entry counts and a one-line progress display, all under one
 * mutex, because workers report from their own threads. Each Worker records its region and page,
 * updates the shared totals in PageStarting and PageDone, and then redraws the line through Show.
 * Print takes the line off the terminal before the caller writes, and the next page event draws it
 * again. Show and Clear expect the mutex to be held already.
 */
#include "cli/scan_progress.h"

namespace vostrel {
namespace {

// Back to the line's start, then erase to its end.
constexpr char kClearLine[] = "\r\033[K";

}  // namespace

// The page counters start again from zero for each new region. Nothing is drawn here, so the
// region first appears at the worker's next PageStarting.
void ScanProgress::Worker::RegionStarting(std::string region) {
  const std::lock_guard lock(progress_.mutex_);
  region_ = std::move(region);
  region_pages_done_ = 0;
  current_page_ = 0;
  running_ = true;
}

// With running_ false, the next Show leaves this worker out. The line is not redrawn until another
// page event.
void ScanProgress::Worker::RegionEnded() {
  const std::lock_guard lock(progress_.mutex_);
  running_ = false;
}

void ScanProgress::Worker::PageStarting(int page) {
  const std::lock_guard lock(progress_.mutex_);
  current_page_ = page;
  progress_.Show();
}

void ScanProgress::Worker::PageDone(int page, const PageReply& reply) {
  const std::lock_guard lock(progress_.mutex_);
  ++progress_.pages_done_;
  ++region_pages_done_;
  // reached() keeps only workers whose recorded page is above 0, so a worker with no page done is
  // left out of the summary.
  reached_ = {region_, page, region_pages_done_};
  // A failed page also counts in pages_done_.
  if (!PageSucceeded(reply.status)) ++progress_.pages_failed_;
  progress_.Show();
}

int ScanProgress::Worker::current_page() const {
  const std::lock_guard lock(progress_.mutex_);
  return current_page_;
}

ScanProgress::Worker& ScanProgress::AddWorker() {
  const std::lock_guard lock(mutex_);
  // A deque keeps earlier elements in place when it grows at the end, so Worker references handed
  // out before stay valid.
  return workers_.emplace_back(*this);
}

void ScanProgress::Print(const std::function<void()>& write, bool entry) {
  const std::lock_guard lock(mutex_);
  if (entry) ++entries_;
  // Clearing first makes the written text start on an empty line. The progress line comes back
  // only at the next Show.
  Clear();
  write();
}

int ScanProgress::pages_done() const {
  const std::lock_guard lock(mutex_);
  return pages_done_;
}

int ScanProgress::pages_failed() const {
  const std::lock_guard lock(mutex_);
  return pages_failed_;
}

long long ScanProgress::entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<RegionReached> ScanProgress::reached() const {
  const std::lock_guard lock(mutex_);
  std::vector<RegionReached> reached;
  for (const Worker& worker : workers_) {
    if (worker.reached_.page > 0) reached.push_back(worker.reached_);
  }
  return reached;
}

void ScanProgress::Finish() {
  const std::lock_guard lock(mutex_);
  Clear();
}

// One worker: "province city: page P of A-B (d/n done)"; several: each
// running one's "province city: page P (d/n)", then the totals.
void ScanProgress::Show() {
  if (terminal_ == nullptr) return;
  // For example, pages 3 to 7 give 5. With one worker on page 4 after one page, the line reads "R:
  // page 4 of 3-7 (1/5 done)".
  const int pages = pages_.last - pages_.first + 1;
  std::string cities;
  for (const Worker& worker : workers_) {
    if (!worker.running_) continue;
    if (!cities.empty()) cities += " | ";
    cities += worker.region_ + ": page " + std::to_string(worker.current_page_);
    if (workers_.size() == 1) {
      cities += " of " + std::to_string(pages_.first) + '-' + std::to_string(pages_.last) + " (" +
                std::to_string(worker.region_pages_done_) + '/' + std::to_string(pages) + " done)";
    } else {
      cities +=
          " (" + std::to_string(worker.region_pages_done_) + '/' + std::to_string(pages) + ')';
    }
  }
  // The leading clear sequence with no newline makes each redraw overwrite the last one in place.
  std::fprintf(terminal_, "%s%s, %lld entries, %d failed", kClearLine, cities.c_str(), entries_,
               pages_failed_);
  std::fflush(terminal_);
  shown_ = true;
}

void ScanProgress::Clear() {
  // shown_ becomes true only in Show after it wrote to a non-null terminal_, so terminal_ is
  // non-null past this point.
  if (!shown_) return;
  std::fputs(kClearLine, terminal_);
  std::fflush(terminal_);
  shown_ = false;
}

}  // namespace vostrel
