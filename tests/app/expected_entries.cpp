#include "expected_entries.h"

#include <map>

#include "number-service/inventory.h"

namespace vostrel {
namespace {

constexpr std::size_t kNumberLength = 11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AddPoolMatches(std::string_view text, std::vector<Text>& pool) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t digits = 0;
    while (at + digits < text.size() && digits < kNumberLength && IsDigit(text[at + digits])) {
      ++digits;
    }
    if (text[at] == '1' && digits == kNumberLength) {
      pool.emplace_back(text.substr(at, kNumberLength));
      at += kNumberLength;
    } else {
      ++at;
    }
  }
}

int Step(const char* at, int i) { return at[i + 1] - at[i]; }

// The cores, each tested at the start of a stretch with `left` digits from
// `at` on.
bool Triple(const char* at, std::size_t left) {
  return left >= 3 && at[0] == at[1] && at[1] == at[2];
}
bool DoublePairs(const char* at, std::size_t left) {
  return left >= 4 && at[0] == at[1] && at[2] == at[3];
}
// 123 … 789 up, 987 … 321 down: never through 0.
bool Straight(const char* at, std::size_t left) {
  if (left < 3 || Step(at, 0) != Step(at, 1)) return false;
  return (Step(at, 0) == 1 && at[0] >= '1') || (Step(at, 0) == -1 && at[2] >= '1');
}
bool RepeatedPair(const char* at, std::size_t left) {
  return left >= 4 && at[0] == at[2] && at[1] == at[3];
}

using Core = bool (*)(const char*, std::size_t);

void AddLuckyMatches(std::string_view run, ListTexts& lists) {
  static const std::array<std::pair<ResultList, Core>, 4> kPasses = {{
      {ResultList::列表_全段3A, Triple},
      {ResultList::列表_全段AABB, DoublePairs},
      {ResultList::列表_全段ABC, Straight},
      {ResultList::列表_全段ABAB, RepeatedPair},
  }};
  const std::size_t first_one = run.find('1');
  if (first_one == std::string_view::npos) return;
  for (const auto& [list, core] : kPasses) {
    for (std::size_t at = first_one + 1; at < run.size(); ++at) {
      if (core(run.data() + at, run.size() - at)) {
        lists[static_cast<int>(list)].emplace_back(run.substr(first_one));
        break;
      }
    }
  }
}

}  // namespace

ListTexts ReferenceMatches(std::string_view reply) {
  const std::string_view text = reply.substr(0, reply.find('\0'));
  ListTexts lists;
  AddPoolMatches(text, lists[static_cast<int>(ResultList::列表_号池)]);
  // The lucky passes go run by run; the passes are independent, so the order
  // within each list is still the order of the runs.
  for (std::size_t at = 0; at < text.size();) {
    if (!IsDigit(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end])) ++end;
    AddLuckyMatches(text.substr(at, end - at), lists);
    at = end;
  }
  return lists;
}

ListTexts ExpectedEntries(const std::vector<LoggedRequest>& pages, const ReplyShape& shape,
                          const Text& province, const Text& city) {
  ListTexts entries;
  for (const LoggedRequest& page : pages) {
    if (!BodyArrivedWhole(page)) continue;
    const ListTexts matches =
        ReferenceMatches(shape(sim::PageReply(page.province, page.area, page.page)));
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
  for (const std::vector<Text>& part : parts) ++copies[part];
  struct Place {
    const std::vector<Text>* group;
    std::size_t position;
  };
  std::map<Text, Place> places;
  for (const auto& [group, count] : copies) {
    for (std::size_t i = 0; i < group.size(); ++i) {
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
    if (counts.empty() ? !group.empty() : counts.back() != count) {
      why = "a part is missing entries, starting with " + group.front();
      return false;
    }
  }
  return true;
}

}  // namespace vostrel
