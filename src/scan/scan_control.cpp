#include "scan/scan_control.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "scan/scan_worker.h"
#include "textutil/codepage.h"

namespace vostrel {

// State that the workers share with the control; they keep it alive.
struct ScanControl::Shared {
  std::atomic<std::int32_t> scan_running{0};
  std::atomic<bool> shutdown{false};
  std::mutex mutex;
  std::condition_variable workers_done;
  int active_workers = 0;
};

// One started scan: its own stop signal, and how far it has come.
struct ScanControl::Scan {
  std::atomic<bool> stopped{false};
  std::mutex mutex;
  ScanState state{.phase = ScanPhase::kRunning, .last_page = kLastPage};
};

namespace {

PageFailure FailureOf(ExchangeFailure failure) {
  switch (failure) {
    case ExchangeFailure::kNoConnection:
      return PageFailure::kNoConnection;
    case ExchangeFailure::kNoAnswer:
      return PageFailure::kNoAnswer;
    case ExchangeFailure::kNone:
    case ExchangeFailure::kOther:
      break;
  }
  return PageFailure::kOther;
}

// Keeps a scan's state as its worker walks the pages and shows every change.
class ScanStateKeeper final : public PageObserver {
 public:
  ScanStateKeeper(WindowControls& controls, ScanState& state, std::mutex& mutex)
      : controls_(controls), state_(state), mutex_(mutex) {}

  void PageStarting(int) override {}

  void PageDone(int page, const PageReply& reply) override {
    Update([&](ScanState& state) {
      ++state.pages_done;
      state.page_reached = page;
      if (PageSucceeded(reply.status)) {
        state.failed_in_row = 0;
        return;
      }
      ++state.pages_failed;
      ++state.failed_in_row;
      state.last_failure = reply.status != 0 ? PageFailure::kStatus : FailureOf(reply.failure);
      state.last_failed_status = reply.status;
    });
  }

  // After the worker's last page: a scan that was not stopped is done.
  void WorkerEnded() {
    Update([](ScanState& state) {
      if (state.phase == ScanPhase::kRunning && state.page_reached == state.last_page) {
        state.phase = ScanPhase::kDone;
      }
    });
  }

 private:
  template <typename Change>
  void Update(Change change) {
    ScanState shown;
    {
      const std::lock_guard lock(mutex_);
      change(state_);
      shown = state_;
    }
    controls_.ShowScanState(shown);
  }

  WindowControls& controls_;
  ScanState& state_;
  std::mutex& mutex_;
};

}  // namespace

const Text& StartCaption() {
  static const Text caption = Utf8ToAnsi("开始扫描");
  return caption;
}

const Text& StopCaption() {
  static const Text caption = Utf8ToAnsi("停止扫描");
  return caption;
}

ScanControl::ScanControl(WindowControls& controls, Text endpoint)
    : controls_(controls), endpoint_(std::move(endpoint)), shared_(std::make_shared<Shared>()) {}

ScanControl::~ScanControl() { Shutdown(std::chrono::milliseconds{1000}); }

std::int32_t ScanControl::scan_running() const { return shared_->scan_running.load(); }

void ScanControl::ToggleScan() {
  if (current_) current_->stopped = true;
  if (CompareText(controls_.ButtonCaption(), StartCaption()) != 0) {
    shared_->scan_running = 0;
    controls_.SetButtonCaption(StartCaption());
    ShowStop();
    return;
  }
  shared_->scan_running = 1;
  current_ = std::make_shared<Scan>();
  controls_.ShowScanState(current_->state);
  StartWorker();
  controls_.SetButtonCaption(StopCaption());
}

void ScanControl::ShowStop() {
  if (!current_) return;
  ScanState shown;
  {
    const std::lock_guard lock(current_->mutex);
    ScanState& state = current_->state;
    // A press in the done state goes back to the start; otherwise the scan
    // stops where its worker is.
    state.phase = state.phase == ScanPhase::kDone ? ScanPhase::kIdle : ScanPhase::kStopped;
    shown = state;
  }
  controls_.ShowScanState(shown);
}

void ScanControl::StartWorker() {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->active_workers;
  }
  try {
    std::thread([shared = shared_, scan = current_, &controls = controls_, endpoint = endpoint_] {
      ScanStateKeeper keeper(controls, scan->state, scan->mutex);
      ScanWorker(controls, endpoint, {shared->scan_running, scan->stopped, shared->shutdown}, {},
                 &keeper);
      keeper.WorkerEnded();
      std::lock_guard lock(shared->mutex);
      --shared->active_workers;
      shared->workers_done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the caption still says "停止扫描" and the next press
    // returns to idle, as with a worker that has finished.
    std::lock_guard lock(shared_->mutex);
    --shared_->active_workers;
  }
}

void ScanControl::Abandon() {
  shared_->shutdown = true;
  shared_->scan_running = 0;
}

bool ScanControl::Shutdown(std::chrono::milliseconds grace) {
  Abandon();
  std::unique_lock lock(shared_->mutex);
  return shared_->workers_done.wait_for(lock, grace, [&] { return shared_->active_workers == 0; });
}

}  // namespace vostrel
