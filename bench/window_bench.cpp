// The real window under load (offscreen): the classification of a page into
// it from a worker thread and on the window thread; appending a page's
// entries to a list that holds 1,000 and 100,000 entries already, with the
// select-last step and the repaint that follow; the memory each entry costs;
// copying a long list and exporting all five.
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/result_list_export.h"
#include "number-service/inventory.h"
#include "scan/classify_reply.h"
#include "textutil/codepage.h"

namespace vostrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 500;
constexpr int kWarmUpPages = 20;
constexpr int kSmall = 1'000;
constexpr int kFilled = 100'000;
constexpr int kAppended = 20'000;
constexpr int kBatch = 10;  // entries of a page, between two select-last steps
constexpr int kRssEnd = 300'000;
// In the order of ResultList.
constexpr const char* kListNames[] = {"列表_号池", "列表_全段3A", "列表_全段AABB", "列表_全段ABC",
                                      "列表_全段ABAB"};

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A shown window with one province and one city current, as during a scan.
std::unique_ptr<MainWindow> ScanReadyWindow() {
  auto window = std::make_unique<MainWindow>();
  window->show();
  window->AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  window->SetComboSelection(Combo::组合_省, 0);
  window->AddComboItem(Combo::组合_市, Utf8ToAnsi("深圳市"), 755);
  window->SetComboSelection(Combo::组合_市, 0);
  QApplication::processEvents();
  return window;
}

std::vector<Text> Replies() {
  std::vector<Text> replies;
  for (int page = 1; page <= kWarmUpPages + kPages; ++page)
    replies.push_back(sim::PageReply("600101", "755", page));
  return replies;
}

// Microseconds per page over the replies after the warm-up ones; each page
// reads the region once, as a scan worker does.
double ClassifyPages(const std::vector<Text>& replies, WindowControls& controls) {
  RegexObject regex;
  const auto classify = [&](int page) {
    ClassifyReply(regex, replies[page], controls.CurrentRegion().names, controls);
  };
  for (int page = 0; page < kWarmUpPages; ++page) classify(page);
  const auto start = Clock::now();
  for (int page = kWarmUpPages; page < kWarmUpPages + kPages; ++page) classify(page);
  return MicrosecondsSince(start) / kPages;
}

// A worker classifies while the window thread runs its event loop.
double ClassifyFromWorker(const std::vector<Text>& replies) {
  const auto window = ScanReadyWindow();
  double page_us = 0;
  std::thread worker([&] {
    page_us = ClassifyPages(replies, *window);
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QApplication::exec();
  worker.join();
  return page_us;
}

double ClassifyOnWindowThread(const std::vector<Text>& replies) {
  const auto window = ScanReadyWindow();
  return ClassifyPages(replies, *window);
}

// A number of the shape the service offers, in the entry form of 列表_号池.
Text EntryText(int serial) {
  static const Text region = Utf8ToAnsi("|广东省|深圳市");
  char number[12];
  std::snprintf(number, sizeof number, "138%08d", serial);
  return number + region;
}

void Append(MainWindow& window, int& serial, int count) {
  for (int i = 0; i < count; ++i) window.AddListItem(ResultList::列表_号池, EntryText(serial++));
}

long RssBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// What a page's worth of entries costs in a list that already holds many:
// the appends with the select-last step of the pass, per entry, and the
// window thread's repaint of the change that follows, per page.
struct PageCosts {
  double append_us = 0;
  double frame_us = 0;
};

PageCosts TimedPages(MainWindow& window, int& serial) {
  Clock::duration appending{};
  Clock::duration painting{};
  for (int done = 0; done < kAppended; done += kBatch) {
    const auto start = Clock::now();
    Append(window, serial, kBatch);
    window.SetListSelection(ResultList::列表_号池, window.ListItemCount(ResultList::列表_号池));
    const auto appended = Clock::now();
    QApplication::processEvents();
    painting += Clock::now() - appended;
    appending += appended - start;
  }
  const auto us = [](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  return {us(appending) / kAppended, us(painting) / (kAppended / kBatch)};
}

struct ListFigures {
  PageCosts at_1k;
  PageCosts at_100k;
  double rss_per_entry = 0;
};

ListFigures MeasureList() {
  const auto window = ScanReadyWindow();
  ListFigures figures;
  int serial = 0;
  Append(*window, serial, kSmall);
  QApplication::processEvents();
  figures.at_1k = TimedPages(*window, serial);
  Append(*window, serial, kFilled - serial);
  QApplication::processEvents();
  const long rss_at_filled = RssBytes();
  const int entries_at_filled = serial;
  figures.at_100k = TimedPages(*window, serial);
  Append(*window, serial, kRssEnd - serial);
  QApplication::processEvents();
  figures.rss_per_entry = static_cast<double>(RssBytes() - rss_at_filled) /
                          static_cast<double>(kRssEnd - entries_at_filled);
  return figures;
}

// Milliseconds of the window thread, median of five runs: "复制全部" on a
// list of 100,000 entries, and writing the five lists, 20,000 entries each,
// to a CSV file.
struct OutputFigures {
  double copy_all_ms = 0;
  double export_ms = 0;
  double find_ms = 0;
};

template <typename Operation>
double MedianMilliseconds(Operation operation) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    operation();
    runs.push_back(MicrosecondsSince(start) / 1000);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

OutputFigures MeasureOutput() {
  const auto window = ScanReadyWindow();
  int serial = 0;
  for (int i = 0; i < kFilled; ++i) {
    window->AddListItem(static_cast<ResultList>(i % 5), EntryText(serial++));
  }
  ResultModels models;
  for (std::size_t i = 0; i < models.size(); ++i) {
    models[i] = window->findChild<QAbstractItemView*>(QString::fromUtf8(kListNames[i]))->model();
  }
  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("lists.csv"));
  OutputFigures figures;
  figures.export_ms = MedianMilliseconds([&] { WriteListsAsCsv(path, models); });

  Append(*window, serial, kFilled - window->ListItemCount(ResultList::列表_号池));
  auto* pool = window->findChild<QAbstractItemView*>(QString::fromUtf8(kListNames[0]));
  QAction* copy_all = nullptr;
  for (QAction* action : pool->actions()) {
    if (action->text() == QString::fromUtf8("复制全部")) copy_all = action;
  }
  figures.copy_all_ms = MedianMilliseconds([&] { copy_all->trigger(); });

  // The find bar narrowing the five lists, 100,000 entries in all, to a new
  // shape at each keystroke: the two shapes take turns.
  window->findChild<QAction*>(QString::fromUtf8("动作_查找"))->trigger();
  auto* field = window->findChild<QLineEdit*>(QString::fromUtf8("编辑_查找"));
  const QString shapes[] = {QStringLiteral("*AABB -*4*"), QStringLiteral("138* *8?8*")};
  int turn = 0;
  figures.find_ms = MedianMilliseconds([&] { field->setText(shapes[turn++ % 2]); });
  return figures;
}

}  // namespace
}  // namespace vostrel::bench

int main(int argc, char** argv) {
  using namespace vostrel::bench;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::vector<vostrel::Text> replies = Replies();

  const double from_worker = ClassifyFromWorker(replies);
  const double direct = ClassifyOnWindowThread(replies);
  const ListFigures list = MeasureList();
  const OutputFigures output = MeasureOutput();

  std::printf(
      "window: %d pages classified; %d entries appended in pages of %d at %d and at %d "
      "entries; %d entries held\n",
      kPages, kAppended, kBatch, kSmall, kFilled, kRssEnd);
  std::printf("classify_gui_page_us: %.2f\n", from_worker);
  std::printf("classify_gui_direct_page_us: %.2f\n", direct);
  std::printf("list_append_us_at_1k: %.3f\n", list.at_1k.append_us);
  std::printf("list_append_us_at_100k: %.3f\n", list.at_100k.append_us);
  std::printf("list_frame_us_at_1k: %.1f\n", list.at_1k.frame_us);
  std::printf("list_frame_us_at_100k: %.1f\n", list.at_100k.frame_us);
  std::printf("list_rss_bytes_per_entry: %.1f\n", list.rss_per_entry);
  std::printf("copy_all_ms_at_100k: %.1f\n", output.copy_all_ms);
  std::printf("export_ms_at_100k: %.1f\n", output.export_ms);
  std::printf("find_ms_at_100k: %.1f\n", output.find_ms);
  return 0;
}
