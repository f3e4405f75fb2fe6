#include "service/service.h"

namespace vostrel {

Text ServiceEndpoint(std::string_view host) {
  return ConcatText("http://", Text(host), ":", ToText(kServicePort), kServicePath);
}

const Text& ServiceEndpoint() {
  static const Text endpoint = ServiceEndpoint(VOSTREL_SERVICE_HOST);
  return endpoint;
}

}  // namespace vostrel
