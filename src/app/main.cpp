#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_identity.h"
#include "app/bindings.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/service_choice.h"
#include "scan/scan_control.h"

int main(int argc, char* argv[]) {
  // Answered before QApplication, which would need a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", vostrel::VersionLine().c_str());
    return EXIT_SUCCESS;
  }
  QApplication app(argc, argv);
  vostrel::LoadQtTranslations(app);
  vostrel::SetApplicationIdentity();
  vostrel::MainWindow window;
  const vostrel::Text endpoint = vostrel::ChooseServiceEndpoint(vostrel::ProcessHostSources());
  vostrel::ScanControl scans(window, endpoint);
  vostrel::BindEvents(window, scans, endpoint);
  window.show();
  // Closing the window, the last one, ends the loop; the closed window
  // already answers every control call of a worker at once.
  const int status = app.exec();
  // Workers abandon their requests and end. One that cannot end in time
  // must not outlive the window it reads: leave without tearing down.
  if (!scans.Shutdown(std::chrono::milliseconds(700))) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
