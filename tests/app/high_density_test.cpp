// The window on a screen of device pixel ratio 2.
#include <QLabel>
#include <QTest>

#include "window_fixture.h"

namespace vostrel {
namespace {

// Read when the test program's QApplication is made, which comes later.
[[maybe_unused]] const bool kScaledScreen = qputenv("QT_SCALE_FACTOR", "2");

using HighDensityTest = WindowTest;

TEST_F(HighDensityTest, BannerIsDrawnAtTheScreensPixelRatio) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const auto* picture = Find<QLabel>("图片框1");
  ASSERT_EQ(picture->devicePixelRatioF(), 2.0);
  const QPixmap shown = picture->pixmap();
  EXPECT_EQ(shown.devicePixelRatio(), 2.0);
  // Device pixels: twice the 144 x 72 box along the side that fills it.
  EXPECT_TRUE(shown.width() == 288 || shown.height() == 144)
      << shown.width() << "x" << shown.height();
  EXPECT_TRUE(QRect(QPoint(0, 0), picture->size() * 2).contains(shown.rect()));
}

}  // namespace
}  // namespace vostrel
