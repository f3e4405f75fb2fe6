// What a scan has done so far: pages, failed pages, entries; and, when
// standard error is a terminal, a progress line kept up to date on it.
#pragma once

#include <cstdio>

#include "scan/scan_worker.h"

namespace vostrel {

class ScanProgress final : public PageObserver {
 public:
  // `terminal`: where the progress line goes; null shows none.
  ScanProgress(PageRange pages, std::FILE* terminal) : pages_(pages), terminal_(terminal) {}

  void PageStarting(int page) override;
  // A page fails when no reply came (status 0) or its status is 400 or above.
  void PageDone(int page, int status) override;
  // Call before an entry is printed: takes the progress line off the
  // terminal, so the entry does not land behind it.
  void BeforeEntry();

  int current_page() const { return current_page_; }
  int pages_done() const { return pages_done_; }
  int pages_failed() const { return pages_failed_; }
  long long entries() const { return entries_; }
  // Takes the progress line off for good.
  void Finish() { Clear(); }

 private:
  void Show();
  void Clear();

  PageRange pages_;
  std::FILE* terminal_;
  bool shown_ = false;
  int current_page_ = 0;
  int pages_done_ = 0;
  int pages_failed_ = 0;
  long long entries_ = 0;
};

}  // namespace vostrel
