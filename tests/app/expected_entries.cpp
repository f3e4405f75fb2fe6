/*
 * Builds the lists a scan should show and checks a shown list against per-page parts.
 * ExpectedEntries runs each page whose body arrived whole through the reply shape and the
 * reference matcher. IsInterleaving first maps each entry to its part. It then walks the shown
 * rows, checking that every part's entries come in their own order, although parts may mix with
 * one another.
 */
#include "expected_entries.h"

#include <map>

#include "number-service/inventory.h"

namespace vostrel {

ListTexts ExpectedEntries(const std::vector<LoggedRequest>& pages, const ReplyShape& shape,
                          const Text& province, const Text& city) {
  ListTexts entries;
  for (const LoggedRequest& page : pages) {
    if (!BodyArrivedWhole(page)) continue;
    const ListTexts matches =
        ReferenceNumberMatches(shape(sim::PageReply(page.province, page.area, page.page)));
    // Each match becomes "match|province|city" in its own list, in page order.
    for (std::size_t list = 0; list < entries.size(); ++list) {
      for (const Text& match : matches[list]) {
        entries[list].push_back(ConcatText(match, "|", province, "|", city));
      }
    }
  }
  return entries;
}

bool IsInterleaving(const std::vector<Text>& shown, const std::vector<std::vector<Text>>& parts,
                    std::string& why) {
  // Equal parts form one group; `copies` counts them.
  std::map<std::vector<Text>, int> copies;
  // Identical parts, such as two pages that listed the same entries, form one group whose copies
  // may claim the same rows.
  for (const std::vector<Text>& part : parts) ++copies[part];
  struct Place {
    const std::vector<Text>* group;
    std::size_t position;
  };
  std::map<Text, Place> places;
  for (const auto& [group, count] : copies) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      // An entry found in two different groups is refused, because its row could not be assigned
      // to either one.
      const auto [at, added] = places.try_emplace(group[i], Place{&group, i});
      if (!added && at->second.group != &group) {
        why = "the entry " + group[i] + " stands in two different parts";
        return false;
      }
    }
  }
  // taken[group][i]: how many copies of the group have shown their i-th entry.
  std::map<const std::vector<Text>*, std::vector<int>> taken;
  for (std::size_t row = 0; row < shown.size(); ++row) {
    const auto place = places.find(shown[row]);
    if (place == places.end()) {
      why = "row " + std::to_string(row) + " (" + shown[row] + ") belongs to no part";
      return false;
    }
    const auto& [group, i] = place->second;
    std::vector<int>& counts = taken[group];
    counts.resize(group->size());
    ++counts[i];
    // A copy shows its i-th entry only after its (i-1)-th.
    if ((i > 0 && counts[i] > counts[i - 1]) || counts[i] > copies[*group]) {
      why = "row " + std::to_string(row) + " (" + shown[row] + ") is out of its part's order";
      return false;
    }
  }
  for (const auto& [group, count] : copies) {
    const std::vector<int>& counts = taken[&group];
    // Every copy must show its last entry, so the final count must equal the number of copies. A
    // group that never appeared has no counts and fails unless it is empty.
    if (counts.empty() ? !group.empty() : counts.back() != count) {
      why = "a part is missing entries, starting with " + group.front();
      return false;
    }
  }
  return true;
}

}  // namespace vostrel
