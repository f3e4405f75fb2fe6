// The control operations without a window: two combo boxes and the button
// caption kept in memory, and result lists that hand every appended entry to
// a sink at once instead of keeping it. For front ends that print what a scan
// finds; everything runs on the calling thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/window_controls.h"

namespace vostrel {

class MemoryControls final : public WindowControls {
 public:
  using EntrySink = std::function<void(ResultList list, const Text& entry)>;

  explicit MemoryControls(EntrySink sink) : sink_(std::move(sink)) {}

  Text ButtonCaption() override { return caption_; }
  void SetButtonCaption(const Text& caption) override { caption_ = caption; }

  int ComboSelection(Combo combo) override { return At(combo).selection; }
  void SetComboSelection(Combo combo, int index) override;
  Text ComboItemText(Combo combo, int index) override;
  std::int32_t ComboItemValue(Combo combo, int index) override;
  int AddComboItem(Combo combo, const Text& text, std::int32_t value) override;
  void ClearCombo(Combo combo) override { At(combo) = Box{}; }
  int ComboItemCount(Combo combo) { return static_cast<int>(At(combo).items.size()); }

  // The entry goes to the sink; the list keeps only its count and selection.
  int AddListItem(ResultList list, const Text& text) override;
  int ListItemCount(ResultList list) override { return At(list).count; }
  void SetListSelection(ResultList list, int index) override;
  int ListSelection(ResultList list) { return At(list).selection; }

 private:
  struct Item {
    Text text;
    std::int32_t value;
  };
  struct Box {
    std::vector<Item> items;
    int selection = -1;
  };
  struct List {
    int count = 0;
    int selection = -1;
  };

  Box& At(Combo combo) { return boxes_[static_cast<std::size_t>(combo)]; }
  List& At(ResultList list) { return lists_[static_cast<std::size_t>(list)]; }
  const Item* ItemAt(Combo combo, int index);

  EntrySink sink_;
  Text caption_;
  std::array<Box, 2> boxes_;
  std::array<List, 5> lists_;
};

}  // namespace vostrel
