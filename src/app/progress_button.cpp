/*
 * Paints a ProgressButton's fill over the style's own bevel and beneath its caption, and gives the
 * button an accessible interface of its own through a factory that the first button made installs.
 * SetFill and SetWords only store what they are given. SetFill repaints only when a clamped value
 * changes. SetWords updates the tooltip and, when asked, tells assistive technology and emits
 * announced. The accessible interface reads the stored words back as the description whenever it
 * is queried.
 */
#include "app/progress_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace vostrel {
namespace {

// The shares are laid over the style's own face, translucent, so every style
// keeps its look and the caption stays on top.
constexpr int kFillAlpha = 96;

// The palette's highlight colour at the shared translucency, so the done share follows the palette
// in use.
QColor FillColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::Highlight);
  color.setAlpha(kFillAlpha);
  return color;
}

// A fixed orange, a little less translucent than the done share (alpha 128 against 96), so the
// failed part stands out on any palette.
QColor FailedColor() { return QColor(230, 120, 0, kFillAlpha + 32); }

// A button to assistive technology, named by its caption, that can be
// pressed, and whose description is the words of its state.
class ProgressButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ProgressButtonAccessible(ProgressButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  // The name falls back to the caption when no accessible name was set. The description is the
  // stored words, so a query at any time gets the current state.
  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return Button()->accessibleName().isEmpty() ? Button()->text() : Button()->accessibleName();
      case QAccessible::Description:
        return Button()->words();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  // The press action comes first, ahead of the widget's own actions.
  QStringList actionNames() const override {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
  }

  // A press from assistive technology goes through click, so it emits the same signals as a
  // pointer click.
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      Button()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  ProgressButton* Button() const { return static_cast<ProgressButton*>(widget()); }
};

// Answers only for ProgressButton's class name and returns null for any other class, so those are
// left to other factories.
QAccessibleInterface* ProgressButtonFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(ProgressButton::staticMetaObject.className())) return nullptr;
  return new ProgressButtonAccessible(static_cast<ProgressButton*>(object));
}

}  // namespace

ProgressButton::ProgressButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // The static local's initializer runs once per program, so only the first button made installs
  // the factory.
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(&ProgressButtonFactory);
    return true;
  }();
}

// The tooltip is reset only when the words differ, but the announcement does not depend on a
// change: the same words with `announce` set are announced again.
void ProgressButton::SetWords(const QString& words, bool announce) {
  if (words != words_) {
    words_ = words;
    setToolTip(words);
  }
  if (announce) {
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    emit announced();
  }
}

// Example: SetFill(12, 20, 10) stores done 10 and failed 10 of total 10. A negative total becomes
// 0, which also forces done and failed to 0 and removes the fill. Calls with unchanged values skip
// the repaint, so calling on every frame costs little.
void ProgressButton::SetFill(int done, int failed, int total) {
  total = std::max(total, 0);
  done = std::clamp(done, 0, total);
  failed = std::clamp(failed, 0, done);
  if (done == done_ && failed == failed_ && total == total_) return;
  done_ = done;
  failed_ = failed;
  total_ = total;
  update();
}

// Without a fill the stock painting is used. With one, the bevel is drawn first, then the two
// translucent shares, then the label and the focus frame, so the caption is never covered.
void ProgressButton::paintEvent(QPaintEvent* event) {
  if (!HasFill()) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  // The shares fill the part of the face that the caption sits in.
  const QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // Scaled in 64 bits; total_ is above zero here because HasFill held. Example: a face 200 wide,
  // 30 of 120 done, 6 failed: the done width is 50 and the good width 40, so the orange share
  // covers the 10 pixels from 40 to 50.
  const auto width_of = [&](int steps) {
    return static_cast<int>(static_cast<long long>(face.width()) * steps / total_);
  };
  const int done_width = width_of(done_);
  const int good_width = width_of(done_ - failed_);
  painter.fillRect(QRect(face.left(), face.top(), good_width, face.height()), FillColor(palette()));
  painter.fillRect(
      QRect(face.left() + good_width, face.top(), done_width - good_width, face.height()),
      FailedColor());

  // The label gets the contents rectangle, the same one the shares were measured against.
  QStyleOptionButton label = option;
  label.rect = face;
  painter.drawControl(QStyle::CE_PushButtonLabel, label);
  // Drawn last, and only while the button has the focus, in the style's own focus rectangle.
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace vostrel
