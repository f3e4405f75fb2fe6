// Starting and stopping scans from the one button of the window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "controls/window_controls.h"
#include "textutil/text.h"

namespace vostrel {

// The button's two captions, in code page 936: "开始扫描" and "停止扫描".
const Text& StartCaption();
const Text& StopCaption();

class ScanControl {
 public:
  // `controls` must outlive every worker: call Shutdown before it goes.
  ScanControl(WindowControls& controls, Text endpoint);
  ~ScanControl();
  ScanControl(const ScanControl&) = delete;
  ScanControl& operator=(const ScanControl&) = delete;

  // The click handler of 按钮_开始, on the window thread. It decides by the
  // caption alone: "开始扫描" starts a worker and shows "停止扫描"; any other
  // caption stops the current scan (after the page it is on) and shows
  // "开始扫描". Nothing waits for a worker here.
  void ToggleScan();

  // The flag that workers read once per page: 1 from a start to the next stop.
  std::int32_t scan_running() const;

  // For the end of the program: abandons the requests in flight and stops
  // every worker before its next page, without waiting for them.
  void Abandon();

  // Abandon, then wait up to `grace` for the workers to return. Returns
  // whether they all did; a worker still running afterwards must not outlive
  // the process.
  bool Shutdown(std::chrono::milliseconds grace);

 private:
  struct Shared;
  struct Scan;
  void StartWorker();
  // The current scan's state after a press that stops it.
  void ShowStop();
  WindowControls& controls_;
  const Text endpoint_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Scan> current_;  // the most recently started scan
};

}  // namespace vostrel
