/*
 * Builds the endpoint text once, on the first call, and returns that same text on every later
 * call.
 */
#include "scan/service.h"

namespace vostrel {

const Text& ServiceEndpoint() {
  static const Text endpoint =
      ConcatText("http://", VOSTREL_SERVICE_HOST, ":", ToText(kServicePort), kServicePath);
  return endpoint;
}

}  // namespace vostrel
