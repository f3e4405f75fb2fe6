// What the window says about a scan and a city lookup beyond its designed
// texts, read from the real window wired by BindEvents: the fill behind the
// button's caption, the words of its tooltip and accessible description, the
// hint when pages fail, the city box's placeholder and the lists' counts.
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QToolTip>
#include <vector>

#include "app/progress_button.h"
#include "loopback_port.h"
#include "loopback_service.h"
#include "scan/scan_worker.h"
#include "scan_window_fixture.h"

namespace vostrel {
namespace {

using std::chrono::seconds;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// One row of the button's face below its caption, where only the face and
// the fill are drawn.
std::vector<QRgb> FaceRow(QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  const QRect face =
      button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  const QImage image = button->grab().toImage();
  const qreal scale = image.devicePixelRatio();
  const int y = static_cast<int>((face.bottom() - 1) * scale);
  std::vector<QRgb> row;
  for (int x = static_cast<int>(face.left() * scale); x < static_cast<int>(face.right() * scale);
       ++x) {
    row.push_back(image.pixel(x, y));
  }
  return row;
}

class ScanStateWindowTest : public ScanWindowTest {
 protected:
  ProgressButton* Button() { return Find<ProgressButton>("按钮_开始"); }
  QString Words() { return Button()->toolTip(); }

  // The button's image without the focus and the pointer that a press left.
  QImage Unfocused() {
    Button()->clearFocus();
    QTest::mouseMove(window_.get(), QPoint(1, 1));
    return Button()->grab().toImage();
  }

  // The button's face row as a plain button with the same caption shows it.
  std::vector<QRgb> PlainFaceRow() {
    QPushButton plain(Button()->text(), Button()->parentWidget());
    plain.setGeometry(Button()->geometry());
    plain.show();
    return FaceRow(&plain);
  }
};

TEST_F(ScanStateWindowTest, TheButtonFillsAndSaysHowFarUntilTheScanIsDone) {
  // Every fourth page is answered with 500 or 503.
  ASSERT_NO_FATAL_FAILURE(Open({"--fail-rate", "0.25"}));
  const QImage at_rest = Unfocused();
  const std::vector<QRgb> plain = PlainFaceRow();
  EXPECT_TRUE(Words().isEmpty());
  int told = 0;
  QObject::connect(Button(), &ProgressButton::announced, [&] { ++told; });

  Press();
  const QRegularExpression running(
      Utf8(R"(^第 (\d+) / 1000 页 · 号池 ([\d,]+) 条 · 失败 (\d+) 页( · HTTP 50[03])?$)"));
  QRegularExpressionMatch match;
  ASSERT_TRUE(SpinUntil([&] {
    match = running.match(Words());
    return match.hasMatch() && match.captured(1).toInt() >= 40;
  })) << Words().toStdString();
  EXPECT_GT(match.captured(3).toInt(), 0);
  EXPECT_FALSE(match.captured(4).isEmpty());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Button());
  EXPECT_EQ(accessible->text(QAccessible::Name), Utf8("停止扫描"));
  EXPECT_TRUE(running.match(accessible->text(QAccessible::Description)).hasMatch());

  ASSERT_TRUE(SpinUntil([&] { return Words().startsWith(Utf8("已扫完")); }, seconds(600)));
  EXPECT_EQ(Caption(), StopCaption());
  const QRegularExpression done(
      Utf8(R"(^已扫完 1000 页，再按一次回到开始 · 失败 250 页 · HTTP 50[03]$)"));
  EXPECT_TRUE(done.match(Words()).hasMatch()) << Words().toStdString();
  // Told at the start, at the first failed page and at the end, not per
  // page; the start and the first failure may fall in one frame.
  EXPECT_GE(told, 2);
  EXPECT_LE(told, 3);

  // Full: three quarters in one colour, the failed quarter in another, both
  // unlike the plain face.
  Unfocused();
  const std::vector<QRgb> filled = FaceRow(Button());
  ASSERT_EQ(filled.size(), plain.size());
  // Every column of the face is covered (its first and last are the frame's
  // shading), three quarters in one colour and the failed quarter in another.
  const std::size_t good = filled.size() * 750 / 1000;
  ASSERT_GT(good, 4u);
  for (std::size_t x = 1; x + 1 < filled.size(); ++x) {
    SCOPED_TRACE(x);
    EXPECT_NE(filled[x], plain[x]);
  }
  const std::size_t in_good = good / 2;
  const std::size_t in_failed = (good + filled.size()) / 2;
  EXPECT_EQ(plain[in_good], plain[in_failed]);
  EXPECT_NE(filled[in_good], filled[in_failed]);

  // Back at the start the button is as it was before the scan.
  Press();
  ASSERT_TRUE(SpinUntil([&] { return Words().isEmpty(); }));
  EXPECT_EQ(Unfocused(), at_rest);
}

TEST_F(ScanStateWindowTest, AStopSaysWhereTheScanStopped) {
  ASSERT_NO_FATAL_FAILURE(Open({}));
  Press();
  ASSERT_TRUE(SpinUntil([&] { return Pages().size() >= 30; }));
  Press();
  ASSERT_TRUE(SpinUntilQuiet(seconds(1), seconds(30)));
  ASSERT_TRUE(SpinUntil([&] { return Words().startsWith(Utf8("停在")); }));

  const int pages = static_cast<int>(Pages().size());
  const int pool = window_->ListItemCount(ResultList::列表_号池);
  EXPECT_EQ(Words(), Utf8("停在第 %1 页 · 号池 %2 条").arg(pages).arg(pool));
  // The fill covers the pages done and no more.
  Unfocused();
  const std::vector<QRgb> filled = FaceRow(Button());
  const std::vector<QRgb> plain = PlainFaceRow();
  const std::size_t share = filled.size() * pages / kLastPage;
  ASSERT_GT(share, 1u);
  for (std::size_t x = 0; x < filled.size(); ++x) {
    SCOPED_TRACE(x);
    if (x < share) {
      EXPECT_NE(filled[x], plain[x]);
    } else if (x > share) {
      EXPECT_EQ(filled[x], plain[x]);
    }
  }
}

// The fill in every style that Qt offers here: the shares cover what they
// stand for, and a button without a fill is a plain push button.
TEST(ProgressButtonTest, TheSharesHoldInEveryStyle) {
  const QStringList styles = QStyleFactory::keys();
  ASSERT_FALSE(styles.isEmpty());
  for (const QString& name : styles) {
    SCOPED_TRACE(name.toStdString());
    std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    QWidget parent;
    parent.resize(200, 60);
    ProgressButton button(Utf8("停止扫描"), &parent);
    QPushButton plain(Utf8("停止扫描"), &parent);
    for (QWidget* widget : {static_cast<QWidget*>(&button), static_cast<QWidget*>(&plain)}) {
      widget->setStyle(style.get());
      widget->setGeometry(23, 16, 113, 32);
    }
    parent.show();
    EXPECT_EQ(button.grab().toImage(), plain.grab().toImage());

    button.SetFill(500, 250, 1000);  // half done, half of that failed
    const std::vector<QRgb> filled = FaceRow(&button);
    const std::vector<QRgb> bare = FaceRow(&plain);
    ASSERT_EQ(filled.size(), bare.size());
    const std::size_t quarter = filled.size() / 4;
    const std::size_t in_good = quarter / 2;
    const std::size_t in_failed = quarter + quarter / 2;
    const std::size_t beyond = 3 * quarter;
    EXPECT_NE(filled[in_good], bare[in_good]);
    EXPECT_NE(filled[in_failed], bare[in_failed]);
    EXPECT_NE(filled[in_good], filled[in_failed]);
    EXPECT_EQ(filled[beyond], bare[beyond]);

    button.SetFill(0, 0, 0);
    EXPECT_EQ(button.grab().toImage(), plain.grab().toImage());
  }
}

// Nothing listens at the service's address.
class DeadServiceTest : public WindowTest {
 protected:
  void Open() {
    endpoint_ = ConcatText("http://127.0.0.1:", ToText(port_.port), "/service");
    scans_ = std::make_unique<ScanControl>(*window_, endpoint_);
    BindEvents(*window_, *scans_, endpoint_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    window_->close();
    if (scans_) {
      EXPECT_TRUE(scans_->Shutdown(kHangLimit));
    }
  }

  test::RefusingPort port_ = test::HoldRefusingPort();
  Text endpoint_;
  std::unique_ptr<ScanControl> scans_;
};

TEST_F(DeadServiceTest, TheCityBoxAndTheHintSayWhatFailedAndWhere) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const QString host = QStringLiteral("127.0.0.1:%1").arg(port_.port);
  auto* city = Find<QComboBox>("组合_市");
  ASSERT_TRUE(SpinUntil([&] { return !city->placeholderText().isEmpty(); }));
  EXPECT_EQ(city->placeholderText(), Utf8("无应答"));
  EXPECT_TRUE(city->toolTip().contains(host)) << city->toolTip().toStdString();
  EXPECT_EQ(city->count(), 0);
  EXPECT_EQ(window_->ComboSelection(Combo::组合_市), -1);

  QTest::mouseClick(Find<QPushButton>("按钮_开始"), Qt::LeftButton);
  ASSERT_TRUE(SpinUntil([] { return QToolTip::isVisible(); }));
  EXPECT_TRUE(QToolTip::text().contains(Utf8("无法连接 ") + host))
      << QToolTip::text().toStdString();
  const QString words = Find<QPushButton>("按钮_开始")->toolTip();
  EXPECT_TRUE(words.endsWith(Utf8(" · 无法连接 ") + host)) << words.toStdString();
  // A hint, not a dialog: the focus stays where it was.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A service that lists no city at first, then the cities.
TEST_F(WindowTest, AnEmptyCityListIsSaidAndALaterListTakesItsPlace) {
  test::LoopbackService service;
  std::atomic<int> lookups{0};
  service.SetResponder([&](const test::ReceivedRequest&) -> std::string {
    return ++lookups == 1 ? R"({"list":[]})" : R"([{"areaName":"Shenzhen","areaCode":"755"}])";
  });
  ScanControl scans(*window_, service.endpoint());
  BindEvents(*window_, scans, service.endpoint());
  window_->show();
  auto* city = Find<QComboBox>("组合_市");
  ASSERT_TRUE(SpinUntil([&] { return !city->placeholderText().isEmpty(); }));
  EXPECT_EQ(city->placeholderText(), Utf8("服务未列出城市"));
  EXPECT_FALSE(city->toolTip().isEmpty());

  auto* province = Find<QComboBox>("组合_省");
  province->showPopup();
  ASSERT_TRUE(SpinUntil([&] { return province->view()->window()->isVisible(); }));
  province->hidePopup();
  ASSERT_TRUE(SpinUntil([&] { return city->count() == 1; }));
  EXPECT_TRUE(city->placeholderText().isEmpty());
  EXPECT_TRUE(city->toolTip().isEmpty());
  window_->close();
  EXPECT_TRUE(scans.Shutdown(kHangLimit));
}

TEST_F(WindowTest, EachListTellsItsCount) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  for (int i = 0; i < 1234; ++i) window_->AddListItem(ResultList::列表_号池, "13800001111|a|b");
  window_->AddListItem(ResultList::列表_全段3A, "13800001111|a|b");

  EXPECT_EQ(QAccessible::queryAccessibleInterface(ListView(ResultList::列表_号池))
                ->text(QAccessible::Description),
            Utf8("1,234 条"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(ListView(ResultList::列表_全段ABC))
                ->text(QAccessible::Description),
            Utf8("0 条"));

  // A tooltip on the caption of the group box, none elsewhere on its frame.
  auto* group = Find<QGroupBox>("分组_全段3A");
  const QPoint caption(16, 6);
  QHelpEvent on_caption(QEvent::ToolTip, caption, group->mapToGlobal(caption));
  QApplication::sendEvent(group, &on_caption);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), Utf8("全段3A 1 条"));
  QToolTip::hideText();
  SpinUntil([] { return !QToolTip::isVisible(); });
  const QPoint frame(2, group->height() - 1);
  QHelpEvent on_frame(QEvent::ToolTip, frame, group->mapToGlobal(frame));
  QApplication::sendEvent(group, &on_frame);
  EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
}  // namespace vostrel
