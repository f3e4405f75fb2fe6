// What a user can do with the result lists beyond reading them, on request
// only: a context menu on each list with "复制" (the selected entry, Ctrl+C),
// "复制全部" (the list, one entry per line, Ctrl+Shift+C) and "导出全部列表…"
// (all five lists to one CSV file, Ctrl+S); the shortcuts work while a list
// has the focus. An action with nothing to act on is disabled. Each takes
// what the lists show, which the find bar may narrow; "查找号码…" opens it.
#pragma once

#include <QObject>
#include <array>

class QAbstractItemView;
class QAction;
class QPoint;
class QWidget;

namespace vostrel {

class ResultListMenu final : public QObject {
 public:
  // `views` in the order of ResultList; they and their models outlive this,
  // and so does `find`, which the menu offers last.
  ResultListMenu(QWidget* window, const std::array<QAbstractItemView*, 5>& views, QAction* find);

 private:
  struct ListActions {
    QAbstractItemView* view = nullptr;
    QAction* copy = nullptr;
    QAction* copy_all = nullptr;
  };

  void UpdateActions();
  void ShowMenu(const ListActions& list, const QPoint& at) const;
  void ExportAll();

  QWidget* window_;
  std::array<ListActions, 5> lists_;
  QAction* export_all_ = nullptr;  // shared by the five lists
  QAction* find_ = nullptr;
};

}  // namespace vostrel
