// What a scan has done so far: pages, failed pages, entries, over every
// province and city it walks; and, when standard error is a terminal, a
// progress line kept up to date on it.
#pragma once

#include <cstdio>
#include <string>

#include "scan/scan_worker.h"

namespace vostrel {

class ScanProgress final : public PageObserver {
 public:
  // `terminal`: where the progress line goes; null shows none.
  ScanProgress(PageRange pages, std::FILE* terminal) : pages_(pages), terminal_(terminal) {}

  // The province and city (UTF-8) whose pages come next, as the line shows them.
  void RegionStarting(std::string region);
  void PageStarting(int page) override;
  // A page fails unless its final status is 2xx: when no reply came (status
  // 0), an error status came, or a redirect that was not followed.
  void PageDone(int page, int status, ExchangeFailure failure) override;
  // Call before an entry is printed: takes the progress line off the
  // terminal, so the entry does not land behind it.
  void BeforeEntry();

  int current_page() const { return current_page_; }
  // Over all regions.
  int pages_done() const { return pages_done_; }
  int pages_failed() const { return pages_failed_; }
  long long entries() const { return entries_; }
  // Where the last page done was, and how many pages of that region were done.
  const std::string& reached_region() const { return reached_region_; }
  int reached_page() const { return reached_page_; }
  int reached_region_pages_done() const { return reached_region_pages_done_; }
  // Takes the progress line off for good.
  void Finish() { Clear(); }

 private:
  void Show();
  void Clear();

  PageRange pages_;
  std::FILE* terminal_;
  bool shown_ = false;
  std::string region_;
  int region_pages_done_ = 0;
  std::string reached_region_;
  int reached_page_ = 0;
  int reached_region_pages_done_ = 0;
  int current_page_ = 0;
  int pages_done_ = 0;
  int pages_failed_ = 0;
  long long entries_ = 0;
};

}  // namespace vostrel
