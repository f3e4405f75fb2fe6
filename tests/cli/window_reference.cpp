/*
 * Runs the scan worker against a simulator endpoint in two ways so tests can compare them: on
 * recording in-memory controls, returning each appended entry in order, and on a real MainWindow,
 * returning what its five list boxes show. Both first pick the region as a user would, by loading
 * provinces, selecting the province by name, loading cities and, when one is given, selecting a
 * city. The window path runs the worker on a separate thread while this thread pumps Qt events,
 * because the window carries out the worker's control operations through those events.
 */
#include "window_reference.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "fake_controls.h"
#include "region/city_lookup.h"
#include "region/province_table.h"
#include "textutil/codepage.h"
#include "wait_for.h"

namespace vostrel::test {
namespace {

constexpr std::chrono::seconds kHangLimit{120};

// Compares in the controls' ANSI text and walks indices until an empty item text ends the list; on
// no match it records a test failure and returns -1.
int IndexNamed(WindowControls& controls, Combo combo, const std::string& name) {
  const Text wanted = Utf8ToAnsi(name);
  for (int i = 0; !controls.ComboItemText(combo, i).empty(); ++i) {
    if (controls.ComboItemText(combo, i) == wanted) return i;
  }
  ADD_FAILURE() << "no item named " << name;
  return -1;
}

void ChooseRegion(WindowControls& controls, const std::string& endpoint, const Region& region) {
  LoadProvinces(controls, endpoint);
  controls.SetComboSelection(Combo::组合_省, IndexNamed(controls, Combo::组合_省, region.province));
  LoadCities(controls, endpoint);
  // An empty city leaves the selection that LoadCities made.
  if (!region.city.empty()) {
    controls.SetComboSelection(Combo::组合_市, IndexNamed(controls, Combo::组合_市, region.city));
  }
}

// FakeControls that also note every append across the lists.
class RecordingControls final : public FakeControls {
 public:
  // Records the UTF-8 entry before delegating, so one vector keeps the order of appends across all
  // lists.
  int AddListItem(ResultList list, const Text& text) override {
    appended.push_back({list, AnsiToUtf8(text)});
    return FakeControls::AddListItem(list, text);
  }
  std::vector<ListedEntry> appended;
};

// Initial values handed to ScanWorker; only shutdown is changed here, and only when the window
// scan hangs.
struct Signals {
  std::atomic<std::int32_t> scan_running{1};
  std::atomic<bool> stopped{false};
  std::atomic<bool> shutdown{false};
};

}  // namespace

std::vector<ListedEntry> AppendedEntries(const std::string& endpoint, const Region& region,
                                         PageRange pages) {
  RecordingControls controls;
  ChooseRegion(controls, endpoint, region);
  Signals flags;
  ScanWorker(controls, endpoint, {flags.scan_running, flags.stopped, flags.shutdown}, pages);
  return controls.appended;
}

std::array<std::vector<std::string>, 5> WindowLists(const std::string& endpoint,
                                                    const Region& region, PageRange pages,
                                                    const std::string& shapes) {
  MainWindow window;
  if (!shapes.empty()) {
    // As Ctrl+F and typing do, before the scan: entries are narrowed as they come.
    auto* find = window.findChild<QAction*>(QString::fromUtf8("动作_查找"));
    auto* field = window.findChild<QLineEdit*>(QString::fromUtf8("编辑_查找"));
    if (find == nullptr || field == nullptr) {
      ADD_FAILURE() << "no find bar";
    } else {
      find->trigger();
      field->setText(QString::fromStdString(shapes));
    }
  }
  // On the window thread the control operations run directly.
  ChooseRegion(window, endpoint, region);
  Signals flags;
  std::atomic<bool> done{false};
  // The worker's control operations are carried out by this thread's events.
  std::thread worker([&] {
    ScanWorker(window, endpoint, {flags.scan_running, flags.stopped, flags.shutdown}, pages);
    done.store(true);
  });
  // Pumps events in 5 ms slices for up to kHangLimit; on timeout it sets shutdown and keeps
  // pumping until the worker returns, since a worker waiting on this thread's events would
  // otherwise leave join blocked.
  if (!WaitFor([&] { return done.load(); }, kHangLimit,
               [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); })) {
    ADD_FAILURE() << "the scan on the window did not end";
    flags.shutdown.store(true);
    while (!done.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  worker.join();

  // Listed in ResultList order, so lists[i] matches the order the header promises.
  static const char* const kListNames[] = {"列表_号池", "列表_全段3A", "列表_全段AABB",
                                           "列表_全段ABC", "列表_全段ABAB"};
  std::array<std::vector<std::string>, 5> lists;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const auto* view = window.findChild<QAbstractItemView*>(QString::fromUtf8(kListNames[i]));
    if (view == nullptr) {
      ADD_FAILURE() << "no list box " << kListNames[i];
      continue;
    }
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      // Only column 0 is read, as the displayed text of each row.
      lists[i].push_back(model->index(row, 0).data().toString().toStdString());
    }
  }
  return lists;
}

}  // namespace vostrel::test
