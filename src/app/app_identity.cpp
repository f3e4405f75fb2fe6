#include "app/app_identity.h"

#include <QApplication>

#include "vostrel_version.h"

namespace vostrel {

std::string VersionLine() { return std::string(kApplicationName) + ' ' + kVostrelVersion; }

void SetApplicationIdentity() {
  QApplication::setApplicationName(kApplicationName);
  QApplication::setApplicationVersion(kVostrelVersion);
  // No display name: Qt would append it to the window's title.
  QApplication::setDesktopFileName(kVostrelAppId);
}

}  // namespace vostrel
