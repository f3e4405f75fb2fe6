/*
 * Keeps the full-size image and turns it into a pixmap scaled to the label's size times the
 * screen's device pixel ratio; painting renders again whenever that ratio has changed.
 */
#include "app/banner_label.h"

#include <QPixmap>

namespace vostrel {

BannerLabel::BannerLabel(const QString& image_path, const QRect& geometry, QWidget* parent)
    : QLabel(parent), image_(image_path) {
  setGeometry(geometry);
  setAlignment(Qt::AlignCenter);
  Render();
}

void BannerLabel::Render() {
  const qreal ratio = devicePixelRatioF();
  QPixmap pixmap = QPixmap::fromImage(
      image_.scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(ratio);
  setPixmap(pixmap);
}

void BannerLabel::paintEvent(QPaintEvent* event) {
  if (pixmap().isNull() || pixmap().devicePixelRatio() != devicePixelRatioF()) Render();
  QLabel::paintEvent(event);
}

}  // namespace vostrel
