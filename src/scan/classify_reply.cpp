/*
 * Runs each pass's pattern over the whole reply in kPasses order and collects every match text per
 * list, then hands all five sets to the controls in one call; a number matched by several passes
 * goes into each of their lists.
 */
#include "scan/classify_reply.h"

#include <array>

namespace vostrel {
namespace {

constexpr std::array<NumberPass, 5> kPasses{{
    {ResultList::列表_号池, R"(1\d{10})"},
    {ResultList::列表_全段3A, R"(1\d*(\d)\1\1\d*)"},
    {ResultList::列表_全段AABB, R"(1\d*(\d)\1(\d)\2\d*)"},
    {ResultList::列表_全段ABC,
     R"(1\d*(123|234|345|456|567|678|789|987|876|765|654|543|432|321)\d*)"},
    {ResultList::列表_全段ABAB, R"(1\d*(\d)(\d)\1\2\d*)"},
}};

}  // namespace

std::span<const NumberPass> NumberPasses() { return kPasses; }

void ClassifyReply(RegexObject& regex, const Text& reply, const RegionNames& names,
                   WindowControls& controls) {
  std::array<ListMatches, kPasses.size()> passes;
  for (std::size_t i = 0; i < kPasses.size(); ++i) {
    regex.Create(kPasses[i].pattern, reply);
    const int count = regex.MatchCount();
    passes[i].list = kPasses[i].list;
    // The count is known before any match is stored, so the vector never grows past its reserve.
    passes[i].matches.reserve(static_cast<std::size_t>(count));
    for (int match = 1; match <= count; ++match)
      passes[i].matches.push_back(regex.MatchText(match));
  }
  // The controls select each list's last entry after its pass, also after a
  // pass that found nothing.
  controls.AppendEntries(passes, names);
}

}  // namespace vostrel
