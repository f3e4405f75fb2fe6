// The in-memory controls for tests of code that reaches the window only
// through WindowControls: MemoryControls behind a lock, so workers and
// loopback-server threads may use them at the same time, keeping every
// appended entry for the test to read.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "controls/memory_controls.h"

namespace vostrel::test {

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
    std::vector<ComboItem> items;
    for (int i = 0; i < memory_.ComboItemCount(combo); ++i) {
      items.push_back({memory_.ComboItemText(combo, i), memory_.ComboItemValue(combo, i)});
    }
    return items;
  }
  std::vector<Text> Entries(ResultList list) {
    std::lock_guard lock(mutex_);
    return entries_[static_cast<std::size_t>(list)];
  }
  int ListSelection(ResultList list) {
    std::lock_guard lock(mutex_);
    return memory_.ListSelection(list);
  }
  // Every scan state shown, in order.
  std::vector<ScanState> ScanStates() {
    std::lock_guard lock(mutex_);
    return scan_states_;
  }
  // Fills a combo box and makes `selection` current.
  void SetItems(Combo combo, const std::vector<ComboItem>& items, int selection) {
    std::lock_guard lock(mutex_);
    memory_.ClearCombo(combo);
    for (const ComboItem& item : items) memory_.AddComboItem(combo, item.text, item.value);
    memory_.SetComboSelection(combo, selection);
  }

  Text ButtonCaption() override {
    return Locked([&] { return memory_.ButtonCaption(); });
  }
  void SetButtonCaption(const Text& caption) override {
    return Locked([&] { return memory_.SetButtonCaption(caption); });
  }
  int ComboSelection(Combo combo) override {
    return Locked([&] { return memory_.ComboSelection(combo); });
  }
  void SetComboSelection(Combo combo, int index) override {
    return Locked([&] { return memory_.SetComboSelection(combo, index); });
  }
  Text ComboItemText(Combo combo, int index) override {
    return Locked([&] { return memory_.ComboItemText(combo, index); });
  }
  std::int32_t ComboItemValue(Combo combo, int index) override {
    return Locked([&] { return memory_.ComboItemValue(combo, index); });
  }
  int AddComboItem(Combo combo, const Text& text, std::int32_t value) override {
    return Locked([&] { return memory_.AddComboItem(combo, text, value); });
  }
  void ClearCombo(Combo combo) override {
    return Locked([&] { return memory_.ClearCombo(combo); });
  }
  int AddListItem(ResultList list, const Text& text) override {
    return Locked([&] { return memory_.AddListItem(list, text); });
  }
  int ListItemCount(ResultList list) override {
    return Locked([&] { return memory_.ListItemCount(list); });
  }
  void SetListSelection(ResultList list, int index) override {
    return Locked([&] { return memory_.SetListSelection(list, index); });
  }

  void ShowScanState(const ScanState& state) override {
    Locked([&] { scan_states_.push_back(state); });
  }

 private:
  // Runs `call` on memory_ under the lock.
  template <typename Call>
  auto Locked(Call call) -> decltype(call()) {
    std::lock_guard lock(mutex_);
    return call();
  }

  std::mutex mutex_;
  // Filled by memory_'s sink, which runs under the lock of AddListItem.
  std::array<std::vector<Text>, 5> entries_;
  std::vector<ScanState> scan_states_;
  MemoryControls memory_{[this](ResultList list, const Text& entry) {
    entries_[static_cast<std::size_t>(list)].push_back(entry);
  }};
};

}  // namespace vostrel::test
