/*
 * Batches range, step and value changes made between BeginChanges and EndChanges. It repaints only
 * when the thumb, the pages or the end states differ from what the last paintEvent recorded, or
 * when the style makes the bar transient.
 */
#include "app/steady_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace vostrel {

void SteadyScrollBar::EndChanges() {
  // Nested pairs count down, and only the outermost EndChanges can repaint, and then only if a
  // change arrived meanwhile.
  if (--changing_ > 0 || !changed_) return;
  changed_ = false;
  if (ShowsChange()) update();
}

void SteadyScrollBar::sliderChange(SliderChange change) {
  if (changing_ > 0 && change != SliderOrientationChange) {
    changed_ = true;
    return;
  }
  // Orientation changes always pass through, even inside a batch. Other changes reach QScrollBar
  // only when they show.
  if (change == SliderOrientationChange || ShowsChange()) QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
  // Recorded at paint time, so ShowsChange compares against what is actually on screen.
  painted_ = LookNow();
  QScrollBar::paintEvent(event);
}

bool SteadyScrollBar::ShowsChange() const {
  // A transient bar shows itself at a change, whatever it then looks like.
  return LookNow() != painted_ ||
         style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) != 0;
}

SteadyScrollBar::Look SteadyScrollBar::LookNow() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const auto part = [&](QStyle::SubControl control) {
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
  };
  return {part(QStyle::SC_ScrollBarSlider), part(QStyle::SC_ScrollBarSubPage),
          part(QStyle::SC_ScrollBarAddPage), value() == minimum(), value() == maximum()};
}

}  // namespace vostrel
