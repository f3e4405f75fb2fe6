/*
 * Gives each ResultListView an accessible list whose children are per-row entries, made lazily.
 * ResultListAccessible counts its children from the model. The first time a row is asked for,
 * child makes an EntryAccessible for it, registers it with QAccessible and remembers its id under
 * that row, so later queries return the same interface. Each entry reads its text, place and state
 * from the view at the moment it is asked. InstallResultListAccessibility installs the factory
 * once.
 */
#include "app/result_list_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "app/count_text.h"
#include "app/result_list_view.h"

namespace vostrel {
namespace {

// One entry: its row of the list, named by its text.
class EntryAccessible final : public QAccessibleInterface {
 public:
  EntryAccessible(QAbstractItemView* view, int row) : view_(view), row_(row) {}

  // An entry turns invalid once its view is destroyed (the QPointer goes null) or once the model
  // has no row at its number, as after the list is emptied.
  bool isValid() const override { return view_ != nullptr && row_ < view_->model()->rowCount(); }
  // No QObject stands behind an entry; it is only a row of the view.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_->window()->windowHandle(); }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(view_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  // Only the name is given: the row's display text.
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? Index().data().toString() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  // visualRect is in viewport coordinates; the interface reports screen coordinates, hence the
  // mapping through the viewport.
  QRect rect() const override {
    const QRect shown = view_->visualRect(Index());
    return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
  }

  // Offscreen when the row lies outside the viewport, for example when it is scrolled past.
  // Invisible follows the view as a whole.
  QAccessible::State state() const override {
    QAccessible::State state;
    state.selectable = true;
    state.focusable = true;
    state.selected = view_->selectionModel()->isSelected(Index());
    state.focused = view_->hasFocus() && view_->currentIndex() == Index();
    state.invisible = !view_->isVisible();
    state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(Index()));
    return state;
  }

 private:
  // Column 0 under the view's root, looked up afresh on each call, so model changes show at once.
  QModelIndex Index() const { return view_->model()->index(row_, 0, view_->rootIndex()); }

  QPointer<QAbstractItemView> view_;
  int row_;
};

class ResultListAccessible final : public QAccessibleWidget {
 public:
  explicit ResultListAccessible(QAbstractItemView* view)
      : QAccessibleWidget(view, QAccessible::List) {}

  // The entries are registered with QAccessible, so they are removed through
  // deleteAccessibleInterface by id rather than deleted directly.
  ~ResultListAccessible() override {
    for (const QAccessible::Id id : std::as_const(entries_))
      QAccessible::deleteAccessibleInterface(id);
  }

  // One child per model row, counted live. Counting makes no entry.
  int childCount() const override { return View()->model()->rowCount(); }

  // The count of entries: "5,320 条".
  QString text(QAccessible::Text kind) const override {
    // Only the description is overridden; the name and the rest come from the widget's own
    // interface.
    if (kind == QAccessible::Description) {
      return QString::fromUtf8("%1 条").arg(CountText(childCount()));
    }
    return QAccessibleWidget::text(kind);
  }

  // Rows out of range give null. A first request for row 7 makes and registers an EntryAccessible
  // and stores its id under 7; later requests find that id and return the same interface.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Registered, so that the cache owns it and hands out the same one.
    auto found = entries_.constFind(index);
    if (found == entries_.constEnd()) {
      found = entries_.insert(
          index, QAccessible::registerAccessibleInterface(new EntryAccessible(View(), index)));
    }
    return QAccessible::accessibleInterface(*found);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    // Finds the id among the stored values. A child not made here gives -1. QHash::key scans the
    // whole hash, so the cost grows with the number of entries asked for so far.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    return entries_.key(id, -1);
  }

  // Screen coordinates are mapped into the viewport, which is where indexAt takes them.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(at);
    return index.isValid() ? child(index.row()) : nullptr;
  }

  // A child has the focus only while the view itself has it and its current index is valid.
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = View()->currentIndex();
    return View()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

 private:
  QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(widget()); }

  // Rows only ever come at the end, so a row's interface stays valid.
  mutable QHash<int, QAccessible::Id> entries_;
};

// Answers only for ResultListView's class name, and only if the object really is an item view;
// anything else gets null.
QAccessibleInterface* ResultListFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(ResultListView::staticMetaObject.className())) return nullptr;
  auto* view = qobject_cast<QAbstractItemView*>(object);
  return view != nullptr ? new ResultListAccessible(view) : nullptr;
}

}  // namespace

// The static local's initializer runs once, so repeated calls install the factory only once.
void InstallResultListAccessibility() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(&ResultListFactory);
    return true;
  }();
}

}  // namespace vostrel
