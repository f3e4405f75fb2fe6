// Control operations from worker threads: one visit to the window thread per
// batch, and no hang or dead widget when the window closes or goes away while
// a worker is calling.
#include <atomic>
#include <functional>
#include <tuple>
#include <utility>

#include "fake_controls.h"
#include "loopback_service.h"
#include "scan/scan_worker.h"
#include "textutil/codepage.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

// Counts the calls posted to an object and, when told, keeps them from
// running.
class PostedCallWatch final : public QObject {
 public:
  explicit PostedCallWatch(bool swallow) : swallow_(swallow) {}
  int seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MetaCall) return QObject::eventFilter(watched, event);
    ++seen_;
    return swallow_;
  }

 private:
  const bool swallow_;
  int seen_ = 0;
};

// Waits for a worker without handling the window thread's events, so only a
// call that needs no help from the window thread can finish.
template <typename Result>
bool ReturnsWithoutTheWindowThread(std::future<Result>& result) {
  return result.wait_for(kHangLimit) == std::future_status::ready;
}

using WindowThreadsTest = WindowTest;

TEST_F(WindowThreadsTest, BatchOfPassesMatchesTheOneByOneVersionInOneVisit) {
  test::FakeControls reference;
  reference.SetItems(Combo::组合_省, {{Utf8ToAnsi("广东省"), 600101}}, 0);
  window_->AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  window_->SetComboSelection(Combo::组合_省, 0);
  // 组合_市 stays without a current item in both: entries end with a bar.
  window_->AddComboItem(Combo::组合_市, Utf8ToAnsi("广州"), 200);
  reference.SetItems(Combo::组合_市, {{Utf8ToAnsi("广州"), 200}}, -1);
  window_->AddListItem(ResultList::列表_全段3A, "earlier");
  reference.AddListItem(ResultList::列表_全段3A, "earlier");

  const std::vector<ListMatches> passes = {
      {ResultList::列表_号池, {"10000000000", "10123456789", "10000000000"}},
      {ResultList::列表_全段3A, {"10000000000"}},
      {ResultList::列表_全段AABB, {}},
      {ResultList::列表_全段ABC, {"10123456789"}},
      {ResultList::列表_全段ABAB, {"10000000000"}},
  };
  const RegionNames names = reference.CurrentRegion().names;
  reference.AppendEntries(passes, names);
  PostedCallWatch watch(/*swallow=*/false);
  window_->installEventFilter(&watch);
  OnWorker([&] { window_->AppendEntries(passes, names); });
  EXPECT_EQ(watch.seen(), 1);

  for (const ListMatches& pass : passes) {
    SCOPED_TRACE(static_cast<int>(pass.list));
    EXPECT_EQ(Shown(pass.list), reference.Entries(pass.list));
    EXPECT_EQ(SelectedRow(pass.list), reference.ListSelection(pass.list));
  }
  EXPECT_EQ(Shown(ResultList::列表_号池).front(), Utf8ToAnsi("10000000000|广东省|"));
}

// A region picked in the window while a page's request is under way goes out
// with the next page; the page's own entries carry the names of the region
// that it was asked for.
TEST_F(WindowThreadsTest, APageCarriesTheNamesOfTheRegionItWasAskedFor) {
  window_->AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  window_->AddComboItem(Combo::组合_省, Utf8ToAnsi("上海市"), 600102);
  window_->AddComboItem(Combo::组合_市, Utf8ToAnsi("深圳"), 755);
  window_->AddComboItem(Combo::组合_市, Utf8ToAnsi("珠海"), 756);
  window_->SetComboSelection(Combo::组合_省, 0);
  window_->SetComboSelection(Combo::组合_市, 0);
  test::LoopbackService service;
  service.SetResponder([&](const test::ReceivedRequest& request) {
    const int page = test::PageOf(request.body);
    if (page == 1) {  // the user picks while the reply is on its way
      window_->SetComboSelection(Combo::组合_省, 1);
      window_->SetComboSelection(Combo::组合_市, 1);
    }
    return "{\"n\":\"1000000000" + std::to_string(page) + "\"}";
  });
  std::atomic<std::int32_t> running{1};
  std::atomic<bool> stopped{false};
  std::atomic<bool> shutdown{false};
  OnWorker([&] {
    ScanWorker(*window_, service.endpoint(), {running, stopped, shutdown}, {1, 2});
    return true;
  });
  EXPECT_EQ(Shown(ResultList::列表_号池),
            (std::vector<Text>{Utf8ToAnsi("10000000001|广东省|深圳"),
                               Utf8ToAnsi("10000000002|上海市|珠海")}));
}

// Runs `action` once, on the window thread, when the first call posted to
// the watched object arrives, before that call runs.
class OnFirstPostedCall final : public QObject {
 public:
  explicit OnFirstPostedCall(std::function<void()> action) : action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall && action_) std::exchange(action_, nullptr)();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

// A hostile reply's tens of thousands of entries go to the window thread in
// slices: the window handles its own events between them, and every entry
// carries the names of the region its page was asked for, whatever the user
// picks meanwhile.
TEST_F(WindowThreadsTest, AHugeBatchGoesInSlicesBetweenWhichTheWindowRuns) {
  window_->AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  window_->SetComboSelection(Combo::组合_省, 0);
  window_->AddComboItem(Combo::组合_市, Utf8ToAnsi("广州"), 20);
  window_->AddComboItem(Combo::组合_市, Utf8ToAnsi("深圳"), 755);
  window_->SetComboSelection(Combo::组合_市, 0);
  std::vector<Text> numbers;
  for (int i = 0; i < 4500; ++i) numbers.push_back(ToText(10000000000LL + i));
  const std::vector<ListMatches> passes = {{ResultList::列表_号池, numbers},
                                           {ResultList::列表_全段3A, {}},
                                           {ResultList::列表_全段ABAB, {"10000000000"}}};

  // Between the first slice and the next the user picks the other city.
  int entries_at_the_pick = -1;
  OnFirstPostedCall pick([&] {
    QMetaObject::invokeMethod(
        window_.get(),
        [&] {
          entries_at_the_pick = window_->ListItemCount(ResultList::列表_号池);
          window_->SetComboSelection(Combo::组合_市, 1);
        },
        Qt::QueuedConnection);
  });
  window_->installEventFilter(&pick);
  const RegionNames names = window_->CurrentRegion().names;
  OnWorker([&] { window_->AppendEntries(passes, names); });

  ASSERT_GT(entries_at_the_pick, 0);
  ASSERT_LT(entries_at_the_pick, 4500);
  const std::vector<Text> shown = Shown(ResultList::列表_号池);
  ASSERT_EQ(shown.size(), numbers.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(shown[i], ConcatText(numbers[i], "|", Utf8ToAnsi("广东省"), "|", Utf8ToAnsi("广州")))
        << i;
  }
  EXPECT_EQ(SelectedRow(ResultList::列表_号池), 4499);
  EXPECT_EQ(SelectedRow(ResultList::列表_全段3A), -1);
  EXPECT_EQ(
      Shown(ResultList::列表_全段ABAB),
      std::vector<Text>{ConcatText("10000000000|", Utf8ToAnsi("广东省"), "|", Utf8ToAnsi("广州"))});
  EXPECT_EQ(SelectedRow(ResultList::列表_全段ABAB), 0);
}

TEST_F(WindowThreadsTest, CallsAfterClosingReturnEmptyResultsAtOnce) {
  window_->AddComboItem(Combo::组合_省, "p", 7);
  window_->SetComboSelection(Combo::组合_省, 0);
  window_->AddListItem(ResultList::列表_号池, "kept");
  window_->show();
  window_->close();

  auto results = StartWorker([&] {
    WindowControls& controls = *window_;
    controls.SetButtonCaption("x");
    controls.SetComboSelection(Combo::组合_省, 0);
    controls.ClearCombo(Combo::组合_省);
    controls.SetListSelection(ResultList::列表_号池, 0);
    controls.AppendEntries(std::vector<ListMatches>{{ResultList::列表_号池, {"1"}}}, {});
    return std::tuple(controls.ButtonCaption(), controls.ComboSelection(Combo::组合_省),
                      controls.ComboItemText(Combo::组合_省, 0),
                      controls.ComboItemValue(Combo::组合_省, 0),
                      controls.AddComboItem(Combo::组合_省, "q", 1),
                      controls.AddListItem(ResultList::列表_号池, "late"),
                      controls.ListItemCount(ResultList::列表_号池));
  });
  ASSERT_TRUE(ReturnsWithoutTheWindowThread(results));
  EXPECT_EQ(results.get(), std::tuple(Text(), -1, Text(), -1, -1, -1, 0));
  // Nothing reached the widgets.
  EXPECT_EQ(Shown(ResultList::列表_号池), std::vector<Text>{"kept"});
  EXPECT_EQ(window_->findChild<QWidget*>(QString::fromUtf8("按钮_开始"))->property("text"),
            QString::fromUtf8("开始扫描"));
  // The window thread gets the same answers.
  EXPECT_EQ(window_->ComboSelection(Combo::组合_省), -1);
  EXPECT_EQ(window_->AddListItem(ResultList::列表_号池, "late"), -1);
}

TEST_F(WindowThreadsTest, ClosingWhileAWorkerAppendsStopsItCleanly) {
  window_->show();
  std::atomic<int> appended{0};
  auto worker = StartWorker([&] {
    while (window_->AddListItem(ResultList::列表_全段3A, ToText(appended.load())) >= 0) {
      ++appended;
    }
  });
  ASSERT_TRUE(SpinUntil([&] { return appended.load() >= 50; }));
  window_->close();
  ASSERT_TRUE(SpinUntil(
      [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  // Every append that reported success is in the list, and nothing else.
  const std::vector<Text> shown = Shown(ResultList::列表_全段3A);
  ASSERT_EQ(static_cast<int>(shown.size()), appended.load());
  for (int i = 0; i < appended.load(); ++i) EXPECT_EQ(shown[i], ToText(i));
}

TEST_F(WindowThreadsTest, DestroyingTheWindowReleasesAWaitingWorker) {
  // The worker's call is posted but kept from running, so it is still waiting
  // when the window goes away.
  PostedCallWatch watch(/*swallow=*/true);
  window_->installEventFilter(&watch);
  auto caption = StartWorker([&] { return window_->ButtonCaption(); });
  ASSERT_TRUE(SpinUntil([&] { return watch.seen() == 1; }));
  window_.reset();
  ASSERT_TRUE(ReturnsWithoutTheWindowThread(caption));
  EXPECT_EQ(caption.get(), "");
}

}  // namespace
}  // namespace vostrel
