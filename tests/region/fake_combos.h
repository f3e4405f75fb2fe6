// In-memory controls for the region tests: two combo boxes that behave as
// WindowControls says; the button and the result lists are inert. Every
// operation takes a lock, so a loopback server thread may look at the combo
// boxes while the code under test waits for its reply.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "scan/window_controls.h"

namespace vostrel::testing {

struct ComboItem {
  Text text;
  std::int32_t value;
  bool operator==(const ComboItem&) const = default;
};

class FakeCombos : public WindowControls {
 public:
  std::vector<ComboItem> Items(Combo combo) {
    std::lock_guard lock(mutex_);
    return At(combo).items;
  }

  Text ButtonCaption() override { return {}; }
  void SetButtonCaption(const Text&) override {}

  int ComboSelection(Combo combo) override {
    std::lock_guard lock(mutex_);
    return At(combo).selection;
  }
  void SetComboSelection(Combo combo, int index) override {
    std::lock_guard lock(mutex_);
    Box& box = At(combo);
    const int last = static_cast<int>(box.items.size()) - 1;
    box.selection = index < 0 ? -1 : std::min(index, last);
  }
  Text ComboItemText(Combo combo, int index) override {
    std::lock_guard lock(mutex_);
    const Box& box = At(combo);
    return InRange(box, index) ? box.items[index].text : Text{};
  }
  std::int32_t ComboItemValue(Combo combo, int index) override {
    std::lock_guard lock(mutex_);
    const Box& box = At(combo);
    return InRange(box, index) ? box.items[index].value : -1;
  }
  int AddComboItem(Combo combo, const Text& text, std::int32_t value) override {
    std::lock_guard lock(mutex_);
    Box& box = At(combo);
    box.items.push_back({text, value});
    return static_cast<int>(box.items.size()) - 1;
  }
  void ClearCombo(Combo combo) override {
    std::lock_guard lock(mutex_);
    At(combo) = Box{};
  }

  int AddListItem(ResultList, const Text&) override { return -1; }
  int ListItemCount(ResultList) override { return 0; }
  void SetListSelection(ResultList, int) override {}

 private:
  struct Box {
    std::vector<ComboItem> items;
    int selection = -1;
  };

  Box& At(Combo combo) { return boxes_[static_cast<std::size_t>(combo)]; }
  static bool InRange(const Box& box, int index) {
    return index >= 0 && index < static_cast<int>(box.items.size());
  }

  std::mutex mutex_;
  std::array<Box, 2> boxes_;
};

}  // namespace vostrel::testing
