// Which routine handles which event of the window: the one place that wires
// them.
#pragma once

#include "app/main_window.h"

namespace vostrel {

void BindEvents(MainWindow& window);

}  // namespace vostrel
