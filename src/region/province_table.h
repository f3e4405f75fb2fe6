// The built-in table of the provinces that the number service knows, and the
// filling of the province combo box from it.
#pragma once

#include <atomic>

#include "controls/window_controls.h"
#include "textutil/text.h"

namespace vostrel {

// The table as one code-page-936 text: A=<name>,B=<code> per province, the
// rows joined by "},{" and the whole closed by "}].
const Text& ProvinceTable();

// Fills 组合_省 from the table in its order (item value: the province code)
// and selects the first province.
void FillProvinces(WindowControls& controls);

// FillProvinces, then the cities of the first province from `endpoint`;
// `status` and `abort` as in LoadCities.
void LoadProvinces(WindowControls& controls, const Text& endpoint, int* status = nullptr,
                   const std::atomic<bool>* abort = nullptr);

}  // namespace vostrel
