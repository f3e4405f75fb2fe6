/*
 * Builds a new endpoint text from the given host on every call.
 */
#include "service/service.h"

namespace vostrel {

Text ServiceEndpoint(std::string_view host) {
  return ConcatText("http://", Text(host), ":", ToText(kServicePort), kServicePath);
}

}  // namespace vostrel
