// Carries out calls on the window thread for callers on any thread.
//
// A caller on another thread posts the call to the window thread and waits
// until it has run or the gate has closed. The window closes the gate before
// its widgets go away, so a waiting caller is released at once with the empty
// result, and a call that reaches the window thread after that never runs.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace vostrel {

class WindowThreadCaller {
 public:
  // `window` lives on the window thread and outlives every call that starts
  // before Close().
  explicit WindowThreadCaller(QObject* window) : window_(window), gate_(std::make_shared<Gate>()) {}

  // From now on every call gives its empty result; callers waiting for the
  // window thread return at once. Call on the window thread.
  void Close();

  // Runs `operation` on the window thread and returns its result, or `empty`
  // when the gate is (or gets) closed first.
  template <typename Result, typename Operation>
  Result Call(Result empty, Operation operation);

  // The same for an operation without a result.
  template <typename Operation>
  void Run(Operation operation) {
    Call(false, [operation = std::move(operation)]() mutable {
      operation();
      return true;
    });
  }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;  // written only on the window thread, under the mutex
  };

  QObject* window_;
  std::shared_ptr<Gate> gate_;
};

template <typename Result, typename Operation>
Result WindowThreadCaller::Call(Result empty, Operation operation) {
  if (QThread::currentThread() == window_->thread()) {
    return gate_->open ? operation() : empty;
  }
  struct Pending {
    Result result;
    bool done = false;
  };
  const std::shared_ptr<Gate> gate = gate_;
  const auto pending = std::make_shared<Pending>(Pending{empty});
  std::unique_lock lock(gate->mutex);
  if (!gate->open) return empty;
  // Posted under the lock, so the window cannot start closing meanwhile. The
  // task may outlive this call when the gate closes first; it checks the gate
  // first, so the operation runs only while this caller is still waiting and
  // may therefore use the caller's data by reference.
  QMetaObject::invokeMethod(
      window_,
      [gate, pending, operation = std::move(operation)]() mutable {
        if (!gate->open) return;
        Result result = operation();
        const std::lock_guard done_lock(gate->mutex);
        pending->result = std::move(result);
        pending->done = true;
        gate->changed.notify_all();
      },
      Qt::QueuedConnection);
  gate->changed.wait(lock, [&] { return pending->done || !gate->open; });
  return pending->done ? std::move(pending->result) : empty;
}

}  // namespace vostrel
