// A push button that can show how far a task has come as a fill behind its
// caption: one share for the work done, a second, warning-coloured share for
// the part of it that failed; and say it in words, as its tooltip and its
// accessible description. Without a fill and words it is a plain push button.
#pragma once

#include <QPushButton>

namespace vostrel {

class ProgressButton final : public QPushButton {
  Q_OBJECT

 public:
  ProgressButton(const QString& text, QWidget* parent);

  // `done` of `total` steps, `failed` of them failed; a total of 0 or less
  // takes the fill away.
  void SetFill(int done, int failed, int total);
  bool HasFill() const { return total_ > 0; }

  // The state in words; empty takes them away. Assistive technology reads
  // them as the button's description whenever it asks, and is told of them
  // only when `announce` is set, so that a change it should hear is not lost
  // among many small ones.
  void SetWords(const QString& words, bool announce);
  const QString& words() const { return words_; }

 signals:
  // Assistive technology was told of the words.
  void announced();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int done_ = 0;
  int failed_ = 0;
  int total_ = 0;
  QString words_;
};

}  // namespace vostrel
