#include "cli/scan_progress.h"

namespace vostrel {
namespace {

// The statuses of a reply that delivered its page.
constexpr int kFirstGoodStatus = 200;
constexpr int kLastGoodStatus = 299;
// Back to the line's start, then erase to its end.
constexpr char kClearLine[] = "\r\033[K";

}  // namespace

void ScanProgress::RegionStarting(std::string region) {
  region_ = std::move(region);
  region_pages_done_ = 0;
}

void ScanProgress::PageStarting(int page) {
  current_page_ = page;
  Show();
}

void ScanProgress::PageDone(int page, int status, ExchangeFailure) {
  ++pages_done_;
  ++region_pages_done_;
  reached_region_ = region_;
  reached_page_ = page;
  reached_region_pages_done_ = region_pages_done_;
  if (status < kFirstGoodStatus || status > kLastGoodStatus) ++pages_failed_;
  Show();
}

void ScanProgress::BeforeEntry() {
  ++entries_;
  Clear();
}

void ScanProgress::Show() {
  if (terminal_ == nullptr) return;
  std::fprintf(terminal_, "%s%s: page %d of %d-%d (%d/%d done), %lld entries, %d failed",
               kClearLine, region_.c_str(), current_page_, pages_.first, pages_.last,
               region_pages_done_, pages_.last - pages_.first + 1, entries_, pages_failed_);
  std::fflush(terminal_);
  shown_ = true;
}

void ScanProgress::Clear() {
  if (!shown_) return;
  std::fputs(kClearLine, terminal_);
  std::fflush(terminal_);
  shown_ = false;
}

}  // namespace vostrel
