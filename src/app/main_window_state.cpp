// What the window shows of a scan and of a city lookup beyond the designed
// controls' own texts: the button's fill and words, the hint when pages fail,
// the city box's placeholder, the lists' counts.
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QStyleOptionGroupBox>
#include <QToolTip>

#include "app/count_text.h"
#include "app/desktop_progress.h"
#include "app/done_notice.h"
#include "app/entry_list_model.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/result_list_view.h"
#include "app/scan_state_words.h"
#include "app/window_design.h"

namespace vostrel {
namespace {

// How long the hint stays beside the button.
constexpr int kHintMs = 10'000;

// A tooltip on a group box's caption alone, with its list's count; the rest
// of the box leaves tooltips to what lies in it.
class CaptionCountTip final : public QObject {
 public:
  CaptionCountTip(QGroupBox* box, const QAbstractItemModel* model)
      : QObject(box), box_(box), model_(model) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::ToolTip) return false;
    QStyleOptionGroupBox option;
    option.initFrom(box_);
    option.text = box_->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect caption =
        box_->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box_);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (!caption.contains(help->pos())) {
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(
        help->globalPos(),
        QString::fromUtf8("%1 %2 条").arg(box_->title(), CountText(model_->rowCount())), box_,
        caption);
    return true;
  }

 private:
  QGroupBox* box_;
  const QAbstractItemModel* model_;
};

}  // namespace

void MainWindow::ShowCountsOnCaptions() {
  for (const ResultListControl& list : lists_) {
    if (auto* box = qobject_cast<QGroupBox*>(list.view->parentWidget())) {
      new CaptionCountTip(box, list.model);
    }
  }
}

void MainWindow::SetServiceName(const QString& service) { service_name_ = service; }

void MainWindow::ShowScanState(const ScanState& state) {
  {
    const std::lock_guard lock(scan_state_mutex_);
    scan_state_ = state;
  }
  if (scan_state_waiting_.exchange(true)) return;
  // At the next frame, on the window thread; dropped if the window goes.
  QMetaObject::invokeMethod(
      this, [this] { scan_state_frame_.start(); }, Qt::QueuedConnection);
}

void MainWindow::RefreshScanState() {
  scan_state_waiting_ = false;
  ScanState state;
  {
    const std::lock_guard lock(scan_state_mutex_);
    state = scan_state_;
  }
  const ScanState before = shown_scan_state_;
  shown_scan_state_ = state;
  if (state.phase == ScanPhase::kRunning && before.phase != ScanPhase::kRunning) {
    hint_given_ = false;
  }

  // The share of the scan done: none at rest, all of it once done.
  const int total = state.phase == ScanPhase::kIdle ? 0 : state.last_page;
  const int done = state.phase == ScanPhase::kDone ? total : state.pages_done;
  start_button_->SetFill(done, state.pages_failed, total);
  // Assistive technology hears the start, the stop, the end, and the first
  // failure; not every page.
  const bool turn =
      state.phase != before.phase || (state.pages_failed > 0 && before.pages_failed == 0);
  const long long pool = lists_[0].model->rowCount();
  start_button_->SetWords(ScanStateWords(state, pool, service_name_), turn);

  if (state.phase == ScanPhase::kRunning && !hint_given_ && FailingBadly(state)) {
    hint_given_ = true;
    QString hint = QString::fromUtf8("扫描的页面失败：%1").arg(FailureWords(state, service_name_));
    if (state.last_failure != PageFailure::kNoConnection) {
      hint += QString::fromUtf8("（%1）").arg(service_name_);
    }
    const QPoint beside = start_button_->mapToGlobal(QPoint(start_button_->width() + 4, 0));
    QToolTip::showText(beside, hint, start_button_, QRect(), kHintMs);
  }
  desktop_progress_->Show(total > 0 ? static_cast<double>(done) / total : 0,
                          state.phase != ScanPhase::kIdle);
  AnnounceDone(state, before.phase);
}

void MainWindow::AnnounceDone(const ScanState& state, ScanPhase before) {
  if (state.phase != ScanPhase::kDone || before == ScanPhase::kDone || isActiveWindow()) return;

  desktop_progress_->CallForAttention();
  const Region region = CurrentRegion();
  QStringList counts;
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    counts << QString::fromUtf8("%1 %2 条")
                  .arg(QString::fromUtf8(kListShortNames[i]),
                       CountText(lists_[i].model->rowCount()));
  }
  done_notice_->Announce(QString::fromUtf8("已扫完 %1 页").arg(state.last_page),
                         QStringLiteral("%1 %2\n%3")
                             .arg(ToQString(region.names.province), ToQString(region.names.city),
                                  counts.join(QString::fromUtf8(" · "))));
}

void MainWindow::ShowCityLookup(std::optional<int> status) {
  QString placeholder;
  QString tip;
  if (status.has_value() && city_combo_->count() == 0) {
    placeholder = QString::fromUtf8(*status == 0 ? "无应答" : "服务未列出城市");
    tip = *status == 0 ? QString::fromUtf8("城市列表：%1 无应答").arg(service_name_)
                       : QString::fromUtf8("城市列表：%1 未列出这个省份的城市（HTTP %2）")
                             .arg(service_name_)
                             .arg(*status);
  }
  city_combo_->setPlaceholderText(placeholder);
  city_combo_->setToolTip(tip);
}

}  // namespace vostrel
