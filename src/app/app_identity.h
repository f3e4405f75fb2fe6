// Who the window program is to the desktop: its name, version, desktop entry
// and icon.
#pragma once

#include <string>

namespace vostrel {

// The executable's name, also the X11 window class (the desktop entry's
// StartupWMClass) and the per-user folder names Qt derives from it.
inline constexpr char kApplicationName[] = "vostrel";

// "vostrel 0.1.0", as `vostrel --version` prints it.
std::string VersionLine();

// Sets the application name, version, desktop file name and window icon;
// call once the QApplication exists and before the first window.
void SetApplicationIdentity();

}  // namespace vostrel
