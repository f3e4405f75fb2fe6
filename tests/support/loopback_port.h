// A port on 127.0.0.1 for tests that need one where nothing listens.
#pragma once

namespace vostrel::test {

// A port that was free a moment ago: nothing listens there until someone
// takes it.
int UnusedLoopbackPort();

}  // namespace vostrel::test
