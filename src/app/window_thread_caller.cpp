/*
 * Closes the gate that Call waits on, which releases every waiting caller.
 */
#include "app/window_thread_caller.h"

namespace vostrel {

void WindowThreadCaller::Close() {
  const std::lock_guard lock(gate_->mutex);
  gate_->open = false;
  gate_->changed.notify_all();
}

}  // namespace vostrel
