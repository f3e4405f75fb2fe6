// The request that a followed redirect leads to.
#pragma once

#include "web/curl_exchange.h"

namespace vostrel {

// 301, 302, 303, 307 and 308 are followed; any other status, 3xx or not, is
// the result as it came.
bool IsFollowedRedirect(int status);

// The request that a redirect with `status` to the absolute, escaped `target`
// leads to, after the request `hop` of the exchange that began with `first`.
Exchange NextHop(const Exchange& first, const Exchange& hop, int status, const Text& target);

}  // namespace vostrel
