// The city list of the selected province, asked of the number service.
#pragma once

#include <atomic>

#include "controls/window_controls.h"
#include "textutil/text.h"

namespace vostrel {

// Empties 组合_市, asks `endpoint` for the cities of the current province of
// 组合_省 (-1 with none) and fills 组合_市 in reply order (item value: the
// area code), the first city selected. A failed request leaves it empty.
// `status`, when given, receives the HTTP status of the reply, 0 when none came.
// When `abort` becomes true the request is abandoned at once, as a failed one.
void LoadCities(WindowControls& controls, const Text& endpoint, int* status = nullptr,
                const std::atomic<bool>* abort = nullptr);

}  // namespace vostrel
