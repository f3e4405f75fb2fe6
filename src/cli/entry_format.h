// One result-list entry as a line of vostrel-scan's output, in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "controls/window_controls.h"
#include "textutil/text.h"

namespace vostrel {

// The text in UTF-8 with every control character shown as "?", so that an
// entry stays one line and a name from the service cannot drive a terminal.
std::string PlainUtf8(const Text& text);

// "pool<TAB>number|province|city\n", as PlainUtf8 shows it.
std::string TsvLine(ResultList list, const Text& entry);

// {"list":"pool","number":"…","province":"…","city":"…","page":7}, one line.
std::string JsonLine(ResultList list, const Text& entry, int page);

// The UTF-8 text as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace vostrel
