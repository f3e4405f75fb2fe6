// Where the number service answers. Scheme, port and path are fixed; the
// host is chosen at start-up (config/service_host.h).
#pragma once

#include <string_view>

#include "textutil/text.h"

namespace vostrel {

inline constexpr int kServicePort = 9092;
inline constexpr char kServicePath[] = "/wapclient/douyuCard.do";
// The session identifier that the service expects in every request body.
inline constexpr char kSessionId[] = "7b52c09e4f61a3d8c2e07b95f4a16d2c";

// "http://<host>:9092/wapclient/douyuCard.do"
Text ServiceEndpoint(std::string_view host);

}  // namespace vostrel
