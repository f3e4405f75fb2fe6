// The province and city of a run, picked on the in-memory controls the way a
// user picks them in the window: the built-in table first, then the cities
// that the service lists for the chosen province.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "cli/exit_codes.h"
#include "controls/memory_controls.h"
#include "textutil/text.h"

namespace vostrel {

// The 0-based index of the item named `wanted` (UTF-8, compared in code page 936) or,
// when `wanted` is all digits, of the item with that code (leading zeros do
// not count, as they do not for the service's codes); -1 when there is none.
int ComboIndexOf(MemoryControls& controls, Combo combo, std::string_view wanted);

// Makes `province` current and loads its cities from `endpoint`, the first
// city current. Fails for an unknown province and when no city comes back;
// `abort` becoming true abandons the lookup at once, which then brought none.
std::optional<Failure> ChooseProvince(MemoryControls& controls, std::string_view province,
                                      const Text& endpoint, const std::atomic<bool>* abort);

// The same for the province at `index` of 组合_省.
std::optional<Failure> SelectProvince(MemoryControls& controls, int index, const Text& endpoint,
                                      const std::atomic<bool>* abort);

// Makes `city` current among the loaded cities; an empty `city` keeps the
// first.
std::optional<Failure> ChooseCity(MemoryControls& controls, std::string_view city);

}  // namespace vostrel
