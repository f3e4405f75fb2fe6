// A real MainWindow per test, its controls found by their object names, and
// helpers that drive it from a worker thread while this thread runs the
// window's events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "wait_for.h"

namespace vostrel {

// Bounds a wait that would otherwise hang a failing test.
inline constexpr std::chrono::seconds kHangLimit{30};

// Handles the window thread's events until `done` holds or the limit passes.
template <typename Predicate>
bool SpinUntil(Predicate done, std::chrono::milliseconds limit = kHangLimit) {
  return test::WaitFor(std::move(done), limit, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
}

// Starts `operation` on a thread of its own and hands back its future. The
// thread is detached, so a test whose worker hangs fails instead of hanging
// in turn.
template <typename Operation>
auto StartWorker(Operation operation) -> std::future<decltype(operation())> {
  std::packaged_task<decltype(operation())()> task(std::move(operation));
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

template <typename Result>
bool IsReady(const std::future<Result>& result) {
  return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Runs `operation` on a worker while this thread handles events, and returns
// its result. A worker that does not finish fails the test.
template <typename Operation>
auto OnWorker(Operation operation) -> decltype(operation()) {
  auto result = StartWorker(std::move(operation));
  if (!SpinUntil([&] { return IsReady(result); })) {
    ADD_FAILURE() << "the worker's call did not return";
    // The worker still uses this test's window: the program cannot go on.
    std::fflush(nullptr);
    std::quick_exit(1);
  }
  return result.get();
}

class WindowTest : public ::testing::Test {
 protected:
  // The named control of that kind, or null.
  template <typename Widget>
  Widget* Find(const char* name) const {
    return window_->findChild<Widget*>(QString::fromUtf8(name));
  }

  // The list box of `list`, by its name.
  QAbstractItemView* ListView(ResultList list) const {
    static const char* const kNames[] = {"列表_号池", "列表_全段3A", "列表_全段AABB",
                                         "列表_全段ABC", "列表_全段ABAB"};
    return Find<QAbstractItemView>(kNames[static_cast<int>(list)]);
  }

  // What the list box shows, top to bottom, in code page 936.
  std::vector<Text> Shown(ResultList list) const {
    const QAbstractItemModel* model = ListView(list)->model();
    std::vector<Text> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.push_back(FromQString(model->index(row, 0).data().toString()));
    }
    return rows;
  }

  // The selected row of the list box, -1 when none is.
  int SelectedRow(ResultList list) const {
    const QModelIndexList selected = ListView(list)->selectionModel()->selectedIndexes();
    return selected.size() == 1 ? selected.front().row() : -1;
  }

  std::unique_ptr<MainWindow> window_ = std::make_unique<MainWindow>();
};

}  // namespace vostrel
