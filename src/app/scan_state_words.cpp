/*
 * Turns a ScanState into the status words shown for a scan. ScanStateWords builds a line for the
 * phase from the page counts and the pool size, then appends FailureWords' reason whenever any
 * page failed. FailingBadly judges from the same counts whether failures should be raised without
 * being asked.
 */
#include "app/scan_state_words.h"

#include "app/count_text.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

// A scan whose pages have all failed counts as failing badly once at least this many are done.
constexpr int kFirstPagesFailing = 3;
constexpr int kPagesFailingInRow = 10;

QString Words(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

QString FailureWords(const ScanState& state, const QString& service) {
  switch (state.last_failure) {
    case PageFailure::kNone:
      return {};
    case PageFailure::kNoConnection:
      return Words("无法连接 %1").arg(service);
    case PageFailure::kNoAnswer:
      return Words("%1 秒无应答").arg(kDefaultTimeoutSeconds);
    case PageFailure::kStatus:
      return QStringLiteral("HTTP %1").arg(state.last_failed_status);
    case PageFailure::kOther:
      break;
  }
  // kOther ends here, and so does any value that none of the named cases matches, with the generic
  // reason.
  return Words("应答无法读取");
}

QString ScanStateWords(const ScanState& state, long long pool_entries, const QString& service) {
  const QString pool = Words("号池 %1 条").arg(CountText(pool_entries));
  const QString failed = Words("失败 %1 页").arg(CountText(state.pages_failed));
  const QString separator = Words(" · ");
  QString words;
  switch (state.phase) {
    case ScanPhase::kIdle:
      return {};
    // The running line always shows the failure count, even 0. The stopped and done lines show it
    // only when some page failed.
    case ScanPhase::kRunning:
      words = Words("第 %1 / %2 页").arg(state.pages_done).arg(state.last_page) + separator + pool +
              separator + failed;
      break;
    case ScanPhase::kStopped:
      words = Words("停在第 %1 页").arg(state.page_reached) + separator + pool;
      if (state.pages_failed > 0) words += separator + failed;
      break;
    case ScanPhase::kDone:
      words = Words("已扫完 %1 页，再按一次回到开始").arg(state.last_page);
      if (state.pages_failed > 0) words += separator + failed;
      break;
  }
  // Every phase that reaches this line gets the reason after its count, so the reason always
  // follows "failed N pages".
  if (state.pages_failed > 0) words += separator + FailureWords(state, service);
  return words;
}

bool FailingBadly(const ScanState& state) {
  // Example: 3 pages done and all 3 failed gives true. 3 done with 2 failed gives false unless
  // failed_in_row is 10 or more.
  const bool first_pages_failed =
      state.pages_failed >= kFirstPagesFailing && state.pages_failed == state.pages_done;
  return first_pages_failed || state.failed_in_row >= kPagesFailingInRow;
}

}  // namespace vostrel
