#include "app/off_window_thread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <thread>

namespace vostrel {

void RunOffWindowThread(const std::function<void()>& work) {
  QEventLoop loop;
  std::thread thread([&] {
    work();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The loop also ends when the application quits; the work then ends soon,
  // since the window's closing has told it to.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  thread.join();
}

}  // namespace vostrel
