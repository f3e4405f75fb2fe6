// What a scan has done so far: pages, failed pages, entries, over every
// province and city it walks and every worker that walks them; and, when
// standard error is a terminal, a progress line kept up to date on it, with
// every city under way. Workers report from their own threads: every count,
// the line and the entries printed go under one lock.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "scan/scan_worker.h"

namespace vostrel {

// How far one worker got in the last city where it did a page.
struct RegionReached {
  std::string region;  // "province city" (UTF-8)
  int page = 0;
  int pages_done = 0;  // of that region
};

class ScanProgress {
 public:
  // The pages of one worker, one city after another.
  class Worker final : public PageObserver {
   public:
    explicit Worker(ScanProgress& progress) : progress_(progress) {}
    // The province and city (UTF-8) whose pages come next, as the line shows them.
    void RegionStarting(std::string region);
    // The region's pages are over: the line no longer shows it.
    void RegionEnded();
    void PageStarting(int page) override;
    // A page fails unless its final status is 2xx: when no reply came (status
    // 0), an error status came, or a redirect that was not followed.
    void PageDone(int page, const PageReply& reply) override;
    // The page under way; its entries carry it.
    int current_page() const;

   private:
    friend class ScanProgress;
    ScanProgress& progress_;
    bool running_ = false;
    std::string region_;
    int current_page_ = 0;
    int region_pages_done_ = 0;
    RegionReached reached_;
  };

  // `terminal`: where the progress line goes; null shows none.
  ScanProgress(PageRange pages, std::FILE* terminal) : pages_(pages), terminal_(terminal) {}

  // A new worker's observer, kept as long as the progress.
  Worker& AddWorker();
  // Runs `write` with the progress line off the terminal, so that what it
  // prints does not land behind the line; `entry`: it prints an entry.
  void Print(const std::function<void()>& write, bool entry = true);

  // Over all regions and workers.
  int pages_done() const;
  int pages_failed() const;
  long long entries() const;
  // For each worker that did a page, where its last one was, in the order
  // the workers were added.
  std::vector<RegionReached> reached() const;
  // Takes the progress line off for good.
  void Finish();

 private:
  void Show();   // with mutex_ held
  void Clear();  // likewise

  PageRange pages_;
  std::FILE* terminal_;
  mutable std::mutex mutex_;
  std::deque<Worker> workers_;
  bool shown_ = false;
  int pages_done_ = 0;
  int pages_failed_ = 0;
  long long entries_ = 0;
};

}  // namespace vostrel
