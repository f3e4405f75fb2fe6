#include "app/bindings.h"

namespace vostrel {

void BindEvents(MainWindow& window) { window.SetEventHandlers({}); }

}  // namespace vostrel
