// Blocking work of an event handler, such as a request to the number
// service, done without freezing the window.
#pragma once

#include <functional>

namespace vostrel {

// Runs `work` on a thread of its own and returns when it has returned. The
// calling window thread meanwhile goes on painting, answering the window
// system (a move, a close request) and carrying out the control operations
// that `work` and scan workers ask of it; the user's input to the window
// (keys, clicks) is dropped meanwhile, so no other handler runs. Work that a
// closing window must not wait for watches a flag that the window's closing
// sets.
void RunOffWindowThread(const std::function<void()>& work);

}  // namespace vostrel
