// Qt's own texts (standard context menus, the file dialog, message box
// buttons) in Chinese, the window's language.
#pragma once

class QCoreApplication;

namespace vostrel {

// Installs Qt's Chinese translations from Qt's translations folder; without
// them (not installed) Qt's texts stay English. Whether they were found.
bool LoadQtTranslations(QCoreApplication& app);

}  // namespace vostrel
