// Which routine handles which event of the window: the one place that wires
// them.
#pragma once

#include "app/main_window.h"
#include "scan/scan_control.h"

namespace vostrel {

// Window created: the provinces and the first province's cities; the
// province list closed: that province's cities again (the window stays live
// while the service is asked); the button: start or stop a scan; the window
// closing: the scans and a city lookup under way are abandoned; the lists
// full: the scan stops as when the button is pressed. The cities are asked
// of `endpoint`.
void BindEvents(MainWindow& window, ScanControl& scans, const Text& endpoint);

}  // namespace vostrel
