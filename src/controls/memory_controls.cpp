/*
 * Keeps combo boxes as item vectors with a clamped selection. List entries go straight to the
 * sink, and only a count and a selection are kept. Reads outside the items return an empty Text or
 * -1.
 */
#include "controls/memory_controls.h"

#include <algorithm>
#include <limits>

namespace vostrel {

const MemoryControls::Item* MemoryControls::ItemAt(Combo combo, int index) {
  const std::vector<Item>& items = At(combo).items;
  if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<std::size_t>(index)];
}

void MemoryControls::SetComboSelection(Combo combo, int index) {
  Box& box = At(combo);
  const int last = static_cast<int>(box.items.size()) - 1;
  // A negative index gives -1. A large one clamps to the last item, so 9 with 3 items gives 2, and
  // an empty box gives -1.
  box.selection = index < 0 ? -1 : std::min(index, last);
}

Text MemoryControls::ComboItemText(Combo combo, int index) {
  const Item* item = ItemAt(combo, index);
  return item != nullptr ? item->text : Text{};
}

std::int32_t MemoryControls::ComboItemValue(Combo combo, int index) {
  const Item* item = ItemAt(combo, index);
  return item != nullptr ? item->value : -1;
}

int MemoryControls::AddComboItem(Combo combo, const Text& text, std::int32_t value) {
  std::vector<Item>& items = At(combo).items;
  items.push_back({text, value});
  return static_cast<int>(items.size()) - 1;
}

int MemoryControls::AddListItem(ResultList list, const Text& text) {
  // The sink runs before the saturation check, so the entry still reaches it when -1 is returned.
  sink_(list, text);
  List& target = At(list);
  // A hostile service could send more matches than an int counts: saturate.
  if (target.count == std::numeric_limits<int>::max()) return -1;
  return target.count++;
}

void MemoryControls::SetListSelection(ResultList list, int index) {
  List& target = At(list);
  // With count 0, count - 1 is -1, so no index can select anything.
  target.selection = index < 0 ? -1 : std::min(index, target.count - 1);
}

}  // namespace vostrel
