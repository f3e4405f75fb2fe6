// Base64 encoding, RFC 4648 section 4: standard alphabet, "=" padding, one line.
#pragma once

#include "text.h"

namespace vostrel {

Text Base64Encode(const Bytes& bytes);

}  // namespace vostrel
