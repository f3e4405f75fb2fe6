#include "controls/window_controls.h"

#include <algorithm>
#include <limits>

namespace vostrel {

RegionCodes WindowControls::CurrentRegionCodes() {
  return {ComboItemValue(Combo::组合_省, ComboSelection(Combo::组合_省)),
          ComboItemValue(Combo::组合_市, ComboSelection(Combo::组合_市))};
}

void WindowControls::AppendEntries(std::span<const ListMatches> passes) {
  AppendSomeEntries(passes, {}, std::numeric_limits<std::size_t>::max());
}

WindowControls::EntryCursor WindowControls::AppendSomeEntries(std::span<const ListMatches> passes,
                                                              EntryCursor from, std::size_t limit) {
  EntryCursor at = from;
  for (; at.pass < passes.size(); at = {at.pass + 1, 0}) {
    const ListMatches& pass = passes[at.pass];
    const std::size_t count = std::min(pass.matches.size() - at.match, limit);
    AddPassEntries(pass, at.match, at.match + count);
    at.match += count;
    limit -= count;
    if (at.match < pass.matches.size()) return at;
    SetListSelection(pass.list, ListItemCount(pass.list));
  }
  return at;
}

void WindowControls::AddPassEntries(const ListMatches& pass, std::size_t first, std::size_t last) {
  for (std::size_t match = first; match < last; ++match) {
    const Text province = ComboItemText(Combo::组合_省, ComboSelection(Combo::组合_省));
    const Text city = ComboItemText(Combo::组合_市, ComboSelection(Combo::组合_市));
    AddListItem(pass.list, ConcatText(pass.matches[match], "|", province, "|", city));
  }
}

}  // namespace vostrel
