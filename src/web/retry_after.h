// The wait that a reply's Retry-After header asks of the client before its
// next request: a number of seconds, or an HTTP date.
#pragma once

#include <chrono>
#include <optional>

#include "textutil/text.h"

namespace vostrel {

// From `headers` (a reply's header lines, CR LF between them), received at
// `now`: how long to wait; zero for a date already past, the longest
// duration for a number of seconds too large to count. Nothing when no
// Retry-After is there or its value is neither decimal digits nor a date.
std::optional<std::chrono::milliseconds> RetryAfterDelay(const Text& headers,
                                                         std::chrono::system_clock::time_point now);

}  // namespace vostrel
