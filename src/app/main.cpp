#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/bindings.h"
#include "app/main_window.h"
#include "scan/scan_control.h"
#include "scan/service.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  vostrel::MainWindow window;
  vostrel::ScanControl scans(window, vostrel::ServiceEndpoint());
  vostrel::BindEvents(window, scans);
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
