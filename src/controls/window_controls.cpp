/*
 * Default versions of the window operations, built only on the pure virtual combo and list calls.
 * CurrentRegion reads both combo boxes. AppendEntries runs AppendSomeEntries without a limit; it
 * walks the passes with an EntryCursor and hands each range of matches to AddPassEntries.
 */
#include "controls/window_controls.h"

#include <algorithm>
#include <limits>

namespace vostrel {

Region WindowControls::CurrentRegion() {
  const int province = ComboSelection(Combo::组合_省);
  const int city = ComboSelection(Combo::组合_市);
  return {.codes = {ComboItemValue(Combo::组合_省, province), ComboItemValue(Combo::组合_市, city)},
          .names = {ComboItemText(Combo::组合_省, province), ComboItemText(Combo::组合_市, city)}};
}

void WindowControls::AppendEntries(std::span<const ListMatches> passes, const RegionNames& names) {
  AppendSomeEntries(passes, names, {}, std::numeric_limits<std::size_t>::max());
}

WindowControls::EntryCursor WindowControls::AppendSomeEntries(std::span<const ListMatches> passes,
                                                              const RegionNames& names,
                                                              EntryCursor from, std::size_t limit) {
  EntryCursor at = from;
  for (; at.pass < passes.size(); at = {at.pass + 1, 0}) {
    const ListMatches& pass = passes[at.pass];
    // Example: a pass of 10 matches resumed at match 4 with a limit of 3 adds matches 4 to 6,
    // leaves the limit at 0 and returns the cursor {pass, 7}.
    const std::size_t count = std::min(pass.matches.size() - at.match, limit);
    AddPassEntries(pass, names, at.match, at.match + count);
    at.match += count;
    limit -= count;
    if (at.match < pass.matches.size()) return at;
    // Reached only once the pass is complete. The item count lies past the last index, so
    // SetListSelection selects the last item.
    SetListSelection(pass.list, ListItemCount(pass.list));
  }
  return at;
}

void WindowControls::ShowScanState(const ScanState&) {}

void WindowControls::AddPassEntries(const ListMatches& pass, const RegionNames& names,
                                    std::size_t first, std::size_t last) {
  for (std::size_t match = first; match < last; ++match) {
    AddListItem(pass.list, ConcatText(pass.matches[match], "|", names.province, "|", names.city));
  }
}

}  // namespace vostrel
