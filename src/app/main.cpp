#include <QApplication>

#include "app/bindings.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  vostrel::MainWindow window;
  vostrel::BindEvents(window);
  window.show();
  // Closing the window, the last one, ends the loop and with it the process.
  return app.exec();
}
