#include "app/app_identity.h"

#include <QApplication>
#include <QIcon>

#include "vostrel_version.h"

namespace vostrel {

std::string VersionLine() { return std::string(kApplicationName) + ' ' + kVostrelVersion; }

void SetApplicationIdentity() {
  QApplication::setApplicationName(kApplicationName);
  QApplication::setApplicationVersion(kVostrelVersion);
  // No display name: Qt would append it to the window's title.
  QApplication::setDesktopFileName(kVostrelAppId);
  QIcon icon;
  for (const char* size : {"48", "128", "256"}) {
    icon.addFile(QStringLiteral(":/vostrel/icons/%1.png").arg(QLatin1String(size)));
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace vostrel
