// Response cookies: collecting the "Set-Cookie" lines of a response into one
// cookie string ("name=value; name=value") and merging it with the cookies
// that were sent.
#pragma once

#include <optional>

#include "textutil/text.h"

namespace vostrel {

// The header text with "Set-Cookie" in every capitalisation written as
// "Set-Cookie", which CollectSetCookies relies on.
Text NormalizeSetCookieNames(const Text& response_headers);

// The first name=value pair of every "Set-Cookie" line of the header text
// (lines separated by CR LF, "Set-Cookie" already in that capitalisation),
// joined by "; ".
Text CollectSetCookies(const Text& response_headers);

// The returned cookies first, then the sent cookies whose names the response
// did not set; "=deleted" items and repeated items dropped, spaces removed.
// Leaves `returned` without spaces and the merged string in `sent`.
Text MergeCookies(Text& sent, Text& returned);

// The text between the first start marker (searched from `start`) and the
// next end marker; empty when either is missing. "#引号" in a marker stands
// for a double quote.
Text TextBetween(const Text& text, const Text& start_marker, const Text& end_marker,
                 std::optional<int> start = std::nullopt,
                 std::optional<bool> ignore_case = std::nullopt);

// The part of a cookie item left of its first "=" (the whole item when it has
// none), trimmed at both ends.
Text CookieName(const Text& item);

bool HasCookieName(const TextArray& items, const Text& name);

// The text with every repeated item (between separators) left out.
Text RemoveDuplicateItems(const Text& text, const Text& separator);

// The 1-based index of the first element equal to `text`, or -1.
int FindItem(const TextArray& items, const Text& text);

}  // namespace vostrel
