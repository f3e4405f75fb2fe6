// How far the window's scan has come, for a window that shows it.
#pragma once

namespace vostrel {

enum class ScanPhase {
  kIdle,     // no scan since the start, or back at the start after one was done
  kRunning,  // a worker walks the pages
  kStopped,  // stopped by the button (or by full lists) before its last page
  kDone,     // passed its last page; the button still reads "停止扫描"
};

// Why the last failed page failed.
enum class PageFailure {
  kNone,
  kNoConnection,  // nothing accepted the connection, or the host has no address
  kNoAnswer,      // the exchange timed out
  kStatus,        // a reply whose status is outside 2xx
  kOther,         // any other failed exchange
};

struct ScanState {
  ScanPhase phase = ScanPhase::kIdle;
  int last_page = 0;
  // Pages whose exchange has ended, failed ones included; the last of them.
  int pages_done = 0;
  int page_reached = 0;
  int pages_failed = 0;
  // Failed pages since the last good one.
  int failed_in_row = 0;
  PageFailure last_failure = PageFailure::kNone;
  int last_failed_status = 0;  // with kStatus
};

}  // namespace vostrel
