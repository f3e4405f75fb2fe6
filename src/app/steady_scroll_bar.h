// A scroll bar that paints again only when what it shows changes.
//
// A list that follows its newest entry grows its range and moves to its end
// at every frame, yet once the list is long the thumb stays at its least
// length at the bottom. The standard bar paints itself at every change all
// the same, and the group box beneath it with it: most of the window's work
// during a scan.
#pragma once

#include <QRect>
#include <QScrollBar>

namespace vostrel {

class SteadyScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  // Range, step and value changes made between these two paint at most once,
  // at EndChanges() and only if the bar then looks different: a range that
  // grows before the value follows it shows nothing in between.
  void BeginChanges() { ++changing_; }
  void EndChanges();

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the thumb and the pages beside it stand, and whether the arrows
  // can move it: all that a range, step or value change alters in a bar.
  struct Look {
    QRect thumb;
    QRect sub_page;
    QRect add_page;
    bool at_minimum = false;
    bool at_maximum = false;
    bool operator==(const Look&) const = default;
  };

  Look LookNow() const;
  bool ShowsChange() const;

  Look painted_;
  int changing_ = 0;
  bool changed_ = false;
};

}  // namespace vostrel
