// The service endpoint that the window asks, chosen when the program starts.
#pragma once

#include <QWidget>

#include "config/service_host.h"

namespace vostrel {

// The endpoint at the configured host. A refused setting is shown in a
// message box that names it and says that the build's default host is asked
// instead, which is then the endpoint.
Text ChooseServiceEndpoint(const HostSources& sources, QWidget* parent = nullptr);

}  // namespace vostrel
