// The program's one window: the five result lists, the region choice with the
// start button, and the notice. It carries out the control operations for the
// scan and region code from any thread, and raises the window's three events.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

#include "app/progress_button.h"
#include "app/window_thread_caller.h"
#include "controls/window_controls.h"

class QComboBox;

namespace vostrel {

class CloseUpComboBox;
class DesktopProgress;
class DoneNotice;
class EntryListModel;
class FrameClock;
class ResultListView;
class ShapeFilterModel;

class MainWindow final : public QWidget, public WindowControls {
 public:
  // Run on the window thread; an unset handler does nothing.
  struct EventHandlers {
    std::function<void()> created;               // once, after the window is first shown
    std::function<void()> province_list_closed;  // the drop-down list of 组合_省 closed
    std::function<void()> start_clicked;         // 按钮_开始 clicked
    // The window is closing and the program with it: no handler of the
    // three events runs after this, and no control call reaches a widget.
    std::function<void()> closing;
    // A page's entries passed the lists' bound: those past it were dropped.
    std::function<void()> lists_full;
  };

  // The five lists together hold at most this many entries, so that a
  // hostile service cannot fill memory (a whole scan brings about 10,000).
  static constexpr std::size_t kMaxEntries = 5'000'000;

  explicit MainWindow(std::size_t max_entries = kMaxEntries);
  ~MainWindow() override;

  void SetEventHandlers(EventHandlers handlers);

  Text ButtonCaption() override;
  void SetButtonCaption(const Text& caption) override;
  int ComboSelection(Combo combo) override;
  void SetComboSelection(Combo combo, int index) override;
  Text ComboItemText(Combo combo, int index) override;
  std::int32_t ComboItemValue(Combo combo, int index) override;
  int AddComboItem(Combo combo, const Text& text, std::int32_t value) override;
  void ClearCombo(Combo combo) override;
  // Without a visit to the window thread: the region is kept up to date on
  // it at every change of either combo box.
  Region CurrentRegion() override;
  int AddListItem(ResultList list, const Text& text) override;
  int ListItemCount(ResultList list) override;
  void SetListSelection(ResultList list, int index) override;
  // The batch in visits to the window thread of up to 2000 entries each.
  void AppendEntries(std::span<const ListMatches> passes, const RegionNames& names) override;
  // Shown on the button at the lists' next frame: the fill, the words, and a
  // hint beside it when pages fail badly.
  void ShowScanState(const ScanState& state) override;

  // The host (and port) of the service, as the window names it when
  // something fails.
  void SetServiceName(const QString& service);
  // After a city lookup: a box left without cities shows why in grey, with
  // the host and the reason in its tooltip; one with cities shows them.
  // `status` is the lookup's HTTP status, 0 when no reply came; none while a
  // lookup is under way, which shows no reason.
  void ShowCityLookup(std::optional<int> status);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct ResultListControl {
    ResultListView* view = nullptr;
    EntryListModel* model = nullptr;    // every entry, as the control operations see them
    ShapeFilterModel* shown = nullptr;  // the entries the view shows
  };

  void BuildResultLists();
  void BuildRegionGroup();
  void BuildNoticeGroup();
  // Sizes the client area so that the window, frame included, comes as close
  // to the designed outer size as the controls allow. Whether it changed.
  bool FitToFrame();
  QMargins FrameMargins() const;
  void CenterOnScreen();
  void RaiseEvent(const std::function<void()>& handler) const;

  // On the window thread: inserts a pass's entries in one step, those that
  // the bound leaves room for.
  void AddPassEntries(const ListMatches& pass, const RegionNames& names, std::size_t first,
                      std::size_t last) override;
  // Entries the bound still leaves room for.
  std::size_t RoomForEntries() const;

  QComboBox* ComboBoxOf(Combo combo) const;
  // Keeps region_ equal to the values and texts of the boxes' current items.
  void WatchRegion();
  void StoreRegion();
  const ResultListControl& ListOf(ResultList list) const;
  // On the window thread: shows the latest scan state.
  void RefreshScanState();
  // When a scan has just passed its last page while the user works
  // elsewhere: the task bar asks for attention and a notice says so.
  void AnnounceDone(const ScanState& state, ScanPhase before);
  // Group box captions that name their list's count in a tooltip.
  void ShowCountsOnCaptions();

  WindowThreadCaller caller_;
  EventHandlers handlers_;
  bool shown_before_ = false;
  bool closed_ = false;
  FrameClock* frame_clock_ = nullptr;       // paces what the lists show
  std::array<ResultListControl, 5> lists_;  // in the order of ResultList
  CloseUpComboBox* province_combo_ = nullptr;
  QComboBox* city_combo_ = nullptr;
  ProgressButton* start_button_ = nullptr;
  // What CurrentRegion() reads: stored on the window thread after every
  // change of either box, except between the steps of one control operation.
  std::mutex region_mutex_;
  Region region_;
  bool holding_region_ = false;
  // The context of the connections that store region_; as a member it goes
  // before the boxes do, and the connections with it.
  QObject region_watch_;
  const std::size_t max_entries_;
  // Set when entries of the visit under way passed the bound.
  bool dropped_entries_ = false;
  // The latest scan state, stored by any thread, shown at a frame.
  std::mutex scan_state_mutex_;
  ScanState scan_state_;
  std::atomic<bool> scan_state_waiting_{false};
  QTimer scan_state_frame_;
  // What the button shows, and whether the hint was given for this scan.
  ScanState shown_scan_state_;
  bool hint_given_ = false;
  QString service_name_;
  DesktopProgress* desktop_progress_ = nullptr;
  DoneNotice* done_notice_ = nullptr;
};

}  // namespace vostrel
