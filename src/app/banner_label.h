// 图片框1: the banner, scaled down from its full-size image at the screen's
// device pixel ratio, so it stays crisp on high-density screens and after
// the window moves to a screen of another density.
#pragma once

#include <QImage>
#include <QLabel>

namespace vostrel {

class BannerLabel final : public QLabel {
 public:
  BannerLabel(const QString& image_path, const QRect& geometry, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Render();

  QImage image_;
};

}  // namespace vostrel
