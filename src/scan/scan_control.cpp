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

// One started scan: its own stop signal.
struct ScanControl::Scan {
  std::atomic<bool> stopped{false};
};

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
    return;
  }
  shared_->scan_running = 1;
  current_ = std::make_shared<Scan>();
  StartWorker();
  controls_.SetButtonCaption(StopCaption());
}

void ScanControl::StartWorker() {
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->active_workers;
  }
  try {
    std::thread([shared = shared_, scan = current_, &controls = controls_, endpoint = endpoint_] {
      ScanWorker(controls, endpoint, {shared->scan_running, scan->stopped, shared->shutdown});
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
