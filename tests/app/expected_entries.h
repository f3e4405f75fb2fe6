// What the result lists must hold after the pages whose replies arrived,
// worked out without the program's regex engine (ReferenceNumberMatches).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/window_controls.h"
#include "reference_numbers.h"
#include "service_log.h"
#include "textutil/text.h"

namespace vostrel {

// Per list, in the order of ResultList.
using ListTexts = NumberMatches;

// How a fault of the simulator changes a page reply body.
using ReplyShape = std::function<std::string(std::string)>;

// The entries that the pages whose bodies arrived whole add, page after page
// in the order given: each match, "|", `province`, "|", `city`.
ListTexts ExpectedEntries(const std::vector<LoggedRequest>& pages, const ReplyShape& shape,
                          const Text& province, const Text& city);

// Whether `shown` is made of the sequences of `parts`, each used once and kept
// in its own order, interleaved in any way. Parts that are equal are
// interchangeable; an entry must not occur in two parts that differ, and
// gives the reason in `why` when it does (or when `shown` is no such
// interleaving).
bool IsInterleaving(const std::vector<Text>& shown, const std::vector<std::vector<Text>>& parts,
                    std::string& why);

}  // namespace vostrel
