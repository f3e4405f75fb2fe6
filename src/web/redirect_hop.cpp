#include "web/redirect_hop.h"

#include <algorithm>

#include "web/url_text.h"

namespace vostrel {
namespace {

bool IsNamed(const HeaderField& field, const char* upper_case_name) {
  return ToUpperCase(field.name) == upper_case_name;
}

bool IsCredentialField(const HeaderField& field) {
  return IsNamed(field, "COOKIE") || IsNamed(field, "AUTHORIZATION") ||
         IsNamed(field, "PROXY-AUTHORIZATION");
}

}  // namespace

bool IsFollowedRedirect(int status) {
  constexpr int kFollowed[] = {301, 302, 303, 307, 308};
  return std::find(std::begin(kFollowed), std::end(kFollowed), status) != std::end(kFollowed);
}

// As libcurl would make it: a 303, and a 301 or 302 after a body, turn into a
// GET without one (a HEAD stays a HEAD). The caller's cookies and credentials
// go to the first origin alone. A Referer crossing to another origin is cut,
// as browsers cut it, to the origin it comes from; within an origin it stays
// as it was.
Exchange NextHop(const Exchange& first, const Exchange& hop, int status, const Text& target) {
  Exchange next = hop;
  next.url = target;
  const bool sends_body =
      hop.method == HttpMethod::kPost || (hop.method == HttpMethod::kGet && !hop.body.empty());
  const bool to_get = (status == 303 && hop.method != HttpMethod::kHead) ||
                      ((status == 301 || status == 302) && sends_body);
  if (to_get) {
    next.method = HttpMethod::kGet;
    next.body = {};
  }
  if (!SameOrigin(first.url, target)) std::erase_if(next.fields, IsCredentialField);
  if (!SameOrigin(hop.url, target)) {
    const Text origin = OriginRefererOf(hop.url);
    for (HeaderField& field : next.fields) {
      if (IsNamed(field, "REFERER")) field.value = origin;
    }
  }
  return next;
}

}  // namespace vostrel
