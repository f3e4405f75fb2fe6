// In-memory controls for tests of code that reaches the window only through
// WindowControls: two combo boxes, the button caption and the five result
// lists, each behaving as the interface says. Every operation takes a lock,
// so workers and loopback-server threads may use it at the same time.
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

class FakeControls : public WindowControls {
 public:
  // Test-side views.
  std::vector<ComboItem> Items(Combo combo) {
    std::lock_guard lock(mutex_);
    return At(combo).items;
  }
  std::vector<Text> Entries(ResultList list) {
    std::lock_guard lock(mutex_);
    return At(list).entries;
  }
  int ListSelection(ResultList list) {
    std::lock_guard lock(mutex_);
    return At(list).selection;
  }
  // Fills a combo box and makes `selection` current.
  void SetItems(Combo combo, std::vector<ComboItem> items, int selection) {
    std::lock_guard lock(mutex_);
    At(combo) = Box{std::move(items), selection};
  }

  Text ButtonCaption() override {
    std::lock_guard lock(mutex_);
    return caption_;
  }
  void SetButtonCaption(const Text& caption) override {
    std::lock_guard lock(mutex_);
    caption_ = caption;
  }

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
    return InRange(box.items, index) ? box.items[index].text : Text{};
  }
  std::int32_t ComboItemValue(Combo combo, int index) override {
    std::lock_guard lock(mutex_);
    const Box& box = At(combo);
    return InRange(box.items, index) ? box.items[index].value : -1;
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

  int AddListItem(ResultList list, const Text& text) override {
    std::lock_guard lock(mutex_);
    List& target = At(list);
    target.entries.push_back(text);
    return static_cast<int>(target.entries.size()) - 1;
  }
  int ListItemCount(ResultList list) override {
    std::lock_guard lock(mutex_);
    return static_cast<int>(At(list).entries.size());
  }
  void SetListSelection(ResultList list, int index) override {
    std::lock_guard lock(mutex_);
    List& target = At(list);
    const int last = static_cast<int>(target.entries.size()) - 1;
    target.selection = index < 0 ? -1 : std::min(index, last);
  }

 private:
  struct Box {
    std::vector<ComboItem> items;
    int selection = -1;
  };
  struct List {
    std::vector<Text> entries;
    int selection = -1;
  };

  Box& At(Combo combo) { return boxes_[static_cast<std::size_t>(combo)]; }
  List& At(ResultList list) { return lists_[static_cast<std::size_t>(list)]; }
  template <typename T>
  static bool InRange(const std::vector<T>& items, int index) {
    return index >= 0 && index < static_cast<int>(items.size());
  }

  std::mutex mutex_;
  Text caption_;
  std::array<Box, 2> boxes_;
  std::array<List, 5> lists_;
};

}  // namespace vostrel::testing
