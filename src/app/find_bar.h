// The find bar: one field for number shapes that narrows the five result
// lists as the user types, with each list's count of matching entries and,
// for a text that is no shape list, where it goes wrong. Ctrl+F (or the
// action in each list's menu) opens it over the notice; Escape or its close
// button closes it, and every list shows all its entries again.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include <QTimer>
#include <array>

class QAction;
class QLabel;
class QLineEdit;

namespace vostrel {

class ShapeFilterModel;
struct ShapeRefusal;

// A refusal in the bar's words, with the 1-based character position.
QString ShapeRefusalText(const ShapeRefusal& refusal);

class FindBar final : public QGroupBox {
 public:
  // `lists` in the order of ResultList; they outlive the bar, a child of
  // `window`, which gets the open action's shortcut.
  FindBar(QWidget* window, const std::array<ShapeFilterModel*, 5>& lists);

  // "查找号码…": opens the bar with the focus in its field.
  QAction* OpenAction() const { return open_; }

  void Open();
  void Close();

 private:
  // Narrows the lists to the shapes in `text`; a refused text leaves them as
  // they were and says why.
  void Apply(const QString& text);
  void ShowCounts();

  std::array<ShapeFilterModel*, 5> lists_;
  QAction* open_;
  QLineEdit* field_;
  QLabel* counts_;
  QLabel* problem_;
  QTimer counts_frame_;  // entries arriving show in the counts at the lists' pace
  // Where the focus was before the bar took it, and goes back to.
  QPointer<QWidget> focus_before_;
};

}  // namespace vostrel
