#include "app/off_window_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <thread>

namespace vostrel {
namespace {

// Holds back the user's input (keys, pointer, wheel, touch, context menus)
// from every object while it is installed on the application. Everything
// else goes through: painting, the window system's moves and close
// requests, and the calls that the work and the scan workers post.
class UserInputHold final : public QObject {
 public:
  UserInputHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~UserInputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->isInputEvent(); }
};

}  // namespace

void RunOffWindowThread(const std::function<void()>& work) {
  QEventLoop loop;
  std::thread thread([&] {
    work();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  {
    // Not QEventLoop::ExcludeUserInputEvents: a window system may count the
    // close request as user input (X11 does), and the window must close.
    const UserInputHold hold;
    // The loop also ends when the application quits; the work then ends
    // soon, since the window's closing has told it to.
    loop.exec();
  }
  thread.join();
}

}  // namespace vostrel
