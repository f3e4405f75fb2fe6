// Request header lines: the default lines appended to a caller's header block
// and the name/value pairs that applying the block sets.
#pragma once

#include <vector>

#include "textutil/text.h"

namespace vostrel {

// The part of a header line left of its first ":", trimmed; empty when the
// line has no ":".
Text HeaderName(const Text& line);

// The part of a header line right of its first ":", trimmed; empty when the
// line has no ":". Later colons belong to the value.
Text HeaderValue(const Text& line);

// Appends, each after CR LF, the default lines whose "Name:" the block does
// not hold anywhere (case-sensitive): Accept, Referer (`referer`),
// Accept-Language, User-Agent and Content-Type. An empty block becomes the
// Accept line alone, with no CR LF before it.
void AppendDefaultHeaders(Text& headers, const Text& referer);

struct HeaderField {
  Text name;
  Text value;
};

// The fields that applying the block sets, in its order: one per non-empty
// line between CR LFs. A line without ":" yields an empty name.
std::vector<HeaderField> HeaderFields(const Text& headers);

}  // namespace vostrel
