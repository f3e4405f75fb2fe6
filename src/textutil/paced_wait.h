// A wait that keeps the calling thread's own events flowing.
#pragma once

#include <cstdint>
#include <optional>

namespace vostrel {

// The due time of a wait in units of 100 ns, negative meaning "relative to
// now": interval x factor x -10000, in double precision, truncated toward
// zero and saturated to the 64-bit range. `unit` selects the factor (0 ms,
// 1 s, 2 min, 3 h, any other value: that many ms); with `interval` left out
// and a unit of 0, interval and factor are both 18000000.
std::int64_t PacedDueTime(std::optional<std::int32_t> interval, std::int32_t unit);

// Blocks for the due time while dispatching the events posted to the calling
// thread (never another thread's). A zero or positive due time (a moment
// already past) ends at once. Always returns true.
bool PacedWait(std::optional<std::int32_t> interval, std::optional<std::int32_t> unit);

}  // namespace vostrel
