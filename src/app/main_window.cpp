#include "app/main_window.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "app/close_up_combo_box.h"
#include "app/desktop_progress.h"
#include "app/done_notice.h"
#include "app/find_bar.h"
#include "app/result_list_accessible.h"
#include "app/result_list_menu.h"
#include "app/result_list_view.h"
#include "app/window_design.h"

namespace vostrel {

MainWindow::MainWindow(std::size_t max_entries)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      caller_(this),
      max_entries_(max_entries) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromUtf8(kWindowCaption));
  InstallResultListAccessibility();
  BuildResultLists();
  BuildRegionGroup();
  WatchRegion();
  BuildNoticeGroup();
  ShowCountsOnCaptions();
  scan_state_frame_.setSingleShot(true);
  scan_state_frame_.setInterval(FrameClock::kFrameMs);
  connect(&scan_state_frame_, &QTimer::timeout, this, &MainWindow::RefreshScanState);
  desktop_progress_ = new DesktopProgress(this);
  done_notice_ = new DoneNotice(this);
  setFixedSize(kOuterSize);  // the frame is unknown until the window is shown
  // Made after the notice board, which it covers while it is open.
  auto* find_bar = new FindBar(
      this, {lists_[0].shown, lists_[1].shown, lists_[2].shown, lists_[3].shown, lists_[4].shown});
  new ResultListMenu(
      this, {lists_[0].view, lists_[1].view, lists_[2].view, lists_[3].view, lists_[4].view},
      find_bar->OpenAction());

  // Queued: when a pick closes the list, the picked item becomes current only
  // after the close-up.
  connect(
      province_combo_, &CloseUpComboBox::closedUp, this,
      [this] { RaiseEvent(handlers_.province_list_closed); }, Qt::QueuedConnection);
  connect(start_button_, &QPushButton::clicked, this,
          [this] { RaiseEvent(handlers_.start_clicked); });
}

MainWindow::~MainWindow() { caller_.Close(); }

void MainWindow::SetEventHandlers(EventHandlers handlers) { handlers_ = std::move(handlers); }

void MainWindow::RaiseEvent(const std::function<void()>& handler) const {
  if (handler && !closed_) handler();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_before_) return;
  shown_before_ = true;
  FitToFrame();
  CenterOnScreen();
  windowHandle()->installEventFilter(this);
  // After the show has been carried out, so the window is up while the
  // handler runs.
  QTimer::singleShot(0, this, [this] { RaiseEvent(handlers_.created); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window system's frame is known once the framed window is exposed.
  if (watched == windowHandle() && event->type() == QEvent::Expose && FitToFrame()) {
    CenterOnScreen();
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  closed_ = true;
  caller_.Close();
  if (handlers_.closing) handlers_.closing();
  QWidget::closeEvent(event);
}

QMargins MainWindow::FrameMargins() const {
  return windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
}

bool MainWindow::FitToFrame() {
  const QSize client = kOuterSize.shrunkBy(FrameMargins()).expandedTo(kControlsBounds);
  if (client == minimumSize()) return false;
  setFixedSize(client);
  return true;
}

void MainWindow::CenterOnScreen() {
  // From the size just set: the window system may not have applied it yet.
  const QMargins frame = FrameMargins();
  const QSize client = minimumSize();
  const QRect outer = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client.grownBy(frame),
                                          screen()->availableGeometry());
  setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
}

}  // namespace vostrel
