/*
 * Builds the actions of the five result lists and keeps their enabled state current. The
 * constructor makes a copy and a copy-all action for each view, plus one export action that all
 * five share. It adds the actions to each view, so their widget-scoped shortcuts fire while that
 * view has the focus, and wires selection and model signals to UpdateActions. A right-click builds
 * a fresh menu of these actions plus the find action. ExportAll gathers the models in list order
 * for ExportListsAsCsv.
 */
#include "app/result_list_menu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>

#include "app/result_list_export.h"

namespace vostrel {
namespace {

// The action is owned by `owner`. Qt::WidgetShortcut limits its shortcut to the widget it is added
// to, so Ctrl+C acts only on the list that has the focus.
QAction* AddAction(QObject* owner, const char* text, const QKeySequence& shortcut) {
  auto* action = new QAction(QString::fromUtf8(text), owner);
  action->setShortcut(shortcut);
  action->setShortcutContext(Qt::WidgetShortcut);
  return action;
}

// The first selected index's display text, or an empty string when nothing is selected.
QString SelectedEntry(const QAbstractItemView& view) {
  const QModelIndexList selected = view.selectionModel()->selectedIndexes();
  return selected.isEmpty() ? QString() : selected.front().data().toString();
}

// Rows joined by newlines, with none after the last; an empty model gives an empty string.
QString AllEntries(const QAbstractItemModel& model) {
  QString text;
  for (int row = 0; row < model.rowCount(); ++row) {
    if (row > 0) text += QLatin1Char('\n');
    text += model.index(row, 0).data().toString();
  }
  return text;
}

}  // namespace

ResultListMenu::ResultListMenu(QWidget* window, const std::array<QAbstractItemView*, 5>& views,
                               QAction* find)
    : QObject(window), window_(window), find_(find) {
  // Created once and added to every view below, so enabling or disabling it affects all five lists
  // together.
  export_all_ = AddAction(this, "导出全部列表…", QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(export_all_, &QAction::triggered, this, &ResultListMenu::ExportAll);
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    ListActions& list = lists_[i];
    QAbstractItemView* view = views[i];
    list.view = view;
    list.copy = AddAction(this, "复制", QKeySequence(Qt::CTRL | Qt::Key_C));
    list.copy_all = AddAction(this, "复制全部", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(list.copy, &QAction::triggered, this,
            [view] { QGuiApplication::clipboard()->setText(SelectedEntry(*view)); });
    connect(list.copy_all, &QAction::triggered, this,
            [view] { QGuiApplication::clipboard()->setText(AllEntries(*view->model())); });
    view->addActions({list.copy, list.copy_all, export_all_});

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda keeps a reference to an element of lists_, a member array that lives as long as
    // this object, which owns the connection.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, &list](const QPoint& at) { ShowMenu(list, at); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultListMenu::UpdateActions);
    // Rows inserted after the first change nothing the actions show: a scan
    // inserts hundreds a second.
    connect(view->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first) {
              // Only an insert at row 0 is treated as a change to the counts. Later appends leave
              // the enabled states as they are.
              if (first == 0) UpdateActions();
            });
    // A reset or a layout change may empty a list or drop its selection, so both recompute
    // everything.
    connect(view->model(), &QAbstractItemModel::modelReset, this, &ResultListMenu::UpdateActions);
    connect(view->model(), &QAbstractItemModel::layoutChanged, this,
            &ResultListMenu::UpdateActions);
  }
  UpdateActions();
}

// Recomputes all five lists on every call: copy needs a selection, copy-all needs a row in its
// list, and export needs a row in any list.
void ResultListMenu::UpdateActions() {
  bool any_entries = false;
  for (const ListActions& list : lists_) {
    const bool has_entries = list.view->model()->rowCount() > 0;
    list.copy->setEnabled(list.view->selectionModel()->hasSelection());
    list.copy_all->setEnabled(has_entries);
    any_entries = any_entries || has_entries;
  }
  export_all_->setEnabled(any_entries);
}

void ResultListMenu::ShowMenu(const ListActions& list, const QPoint& at) const {
  // A new menu for each request, parented to the view and deleted when it closes, so menus do not
  // pile up.
  auto* menu = new QMenu(list.view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(list.copy);
  menu->addAction(list.copy_all);
  menu->addSeparator();
  menu->addAction(export_all_);
  menu->addSeparator();
  menu->addAction(find_);
  // `at` is in viewport coordinates, so it is mapped through the viewport to place the menu on
  // screen.
  menu->popup(list.view->viewport()->mapToGlobal(at));
}

void ResultListMenu::ExportAll() {
  // Read from each view at the moment of export, in list order.
  std::array<const QAbstractItemModel*, 5> models;
  std::transform(lists_.begin(), lists_.end(), models.begin(),
                 [](const ListActions& list) { return list.view->model(); });
  ExportListsAsCsv(window_, models);
}

}  // namespace vostrel
