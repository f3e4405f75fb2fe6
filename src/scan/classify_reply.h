// Sorting one page's reply into the five result lists.
#pragma once

#include <span>

#include "controls/window_controls.h"
#include "regex/regex_object.h"
#include "textutil/text.h"

namespace vostrel {

// One classification pass: its number pattern and the list of its matches.
struct NumberPass {
  ResultList list;
  const char* pattern;
};

// The five passes, in the order in which they run.
std::span<const NumberPass> NumberPasses();

// Runs the five number patterns over `reply` on `regex` and appends every
// match, as "match|province|city", to its list of `controls`; `names` are
// those of the region that the reply's request was for.
void ClassifyReply(RegexObject& regex, const Text& reply, const RegionNames& names,
                   WindowControls& controls);

}  // namespace vostrel
