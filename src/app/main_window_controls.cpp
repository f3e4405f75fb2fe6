// The control operations, carried out on the window thread.
#include <QComboBox>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/close_up_combo_box.h"
#include "app/entry_list_model.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/result_list_view.h"
#include "app/shape_filter_model.h"

namespace vostrel {
namespace {

bool HoldsIndex(const QComboBox* box, int index) { return index >= 0 && index < box->count(); }

// The value of item `index`, -1 outside the items.
std::int32_t ItemValue(const QComboBox* box, int index) {
  return HoldsIndex(box, index) ? box->itemData(index).value<std::int32_t>() : -1;
}

// Entries appended in one visit to the window thread: a page brings a few
// dozen, and a few thousand take the window thread some 20 ms.
constexpr std::size_t kEntriesPerVisit = 2000;

}  // namespace

QComboBox* MainWindow::ComboBoxOf(Combo combo) const {
  return combo == Combo::组合_省 ? province_combo_ : city_combo_;
}

const MainWindow::ResultListControl& MainWindow::ListOf(ResultList list) const {
  return lists_[static_cast<std::size_t>(list)];
}

Text MainWindow::ButtonCaption() {
  return FromQString(caller_.Call(QString(), [this] { return start_button_->text(); }));
}

void MainWindow::SetButtonCaption(const Text& caption) {
  const QString text = ToQString(caption);
  caller_.Run([&] { start_button_->setText(text); });
}

int MainWindow::ComboSelection(Combo combo) {
  return caller_.Call(-1, [&] { return ComboBoxOf(combo)->currentIndex(); });
}

void MainWindow::SetComboSelection(Combo combo, int index) {
  caller_.Run([&] {
    QComboBox* box = ComboBoxOf(combo);
    // Past the last item means the last; an empty box stays without one.
    box->setCurrentIndex(index < 0 ? -1 : std::min(index, box->count() - 1));
  });
}

Text MainWindow::ComboItemText(Combo combo, int index) {
  return FromQString(caller_.Call(QString(), [&] {
    QComboBox* box = ComboBoxOf(combo);
    return HoldsIndex(box, index) ? box->itemText(index) : QString();
  }));
}

std::int32_t MainWindow::ComboItemValue(Combo combo, int index) {
  return caller_.Call(std::int32_t{-1}, [&] { return ItemValue(ComboBoxOf(combo), index); });
}

int MainWindow::AddComboItem(Combo combo, const Text& text, std::int32_t value) {
  const QString item = ToQString(text);
  return caller_.Call(-1, [&] {
    QComboBox* box = ComboBoxOf(combo);
    const int count = box->count();
    const int current = box->currentIndex();
    // Qt makes the first item of an empty box current; here only the
    // program's own selection does, so a worker never reads that item's code.
    holding_region_ = true;
    box->addItem(item, QVariant::fromValue(value));
    box->setCurrentIndex(current);
    holding_region_ = false;
    StoreRegion();
    return box->count() > count ? count : -1;
  });
}

void MainWindow::ClearCombo(Combo combo) {
  caller_.Run([&] { ComboBoxOf(combo)->clear(); });
}

Region MainWindow::CurrentRegion() {
  const std::lock_guard lock(region_mutex_);
  return region_;
}

void MainWindow::WatchRegion() {
  for (QComboBox* box : {static_cast<QComboBox*>(province_combo_), city_combo_}) {
    const auto store = [this] { StoreRegion(); };
    connect(box, &QComboBox::currentIndexChanged, &region_watch_, store);
    const QAbstractItemModel* items = box->model();
    connect(items, &QAbstractItemModel::dataChanged, &region_watch_, store);
    connect(items, &QAbstractItemModel::rowsInserted, &region_watch_, store);
    connect(items, &QAbstractItemModel::rowsRemoved, &region_watch_, store);
    connect(items, &QAbstractItemModel::rowsMoved, &region_watch_, store);
    connect(items, &QAbstractItemModel::modelReset, &region_watch_, store);
    connect(items, &QAbstractItemModel::layoutChanged, &region_watch_, store);
  }
}

void MainWindow::StoreRegion() {
  if (holding_region_) return;
  const auto current = [](const QComboBox* box) {
    const int index = box->currentIndex();
    return std::pair(ItemValue(box, index),
                     HoldsIndex(box, index) ? FromQString(box->itemText(index)) : Text());
  };
  auto [province_code, province_name] = current(province_combo_);
  auto [area_code, city_name] = current(city_combo_);
  const std::lock_guard lock(region_mutex_);
  region_ = {.codes = {province_code, area_code},
             .names = {std::move(province_name), std::move(city_name)}};
}

int MainWindow::AddListItem(ResultList list, const Text& text) {
  const QString entry = ToQString(text);
  return caller_.Call(
      -1, [&] { return RoomForEntries() > 0 ? ListOf(list).model->Append(entry) : -1; });
}

int MainWindow::ListItemCount(ResultList list) {
  return caller_.Call(0, [&] { return ListOf(list).model->rowCount(); });
}

void MainWindow::SetListSelection(ResultList list, int index) {
  caller_.Run([&] {
    // The index counts every entry; the view selects the shown entry at or
    // before it, so that during a scan it follows the newest one shown.
    const ResultListControl& control = ListOf(list);
    const int row =
        control.shown->ShownRowAtOrBefore(std::min(index, control.model->rowCount() - 1));
    if (row < 0) {
      control.view->selectionModel()->clear();
      return;
    }
    const QModelIndex item = control.shown->index(row, 0);
    control.view->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    control.view->scrollTo(item);
  });
}

std::size_t MainWindow::RoomForEntries() const {
  std::size_t held = 0;
  for (const ResultListControl& list : lists_) {
    held += static_cast<std::size_t>(list.model->rowCount());
  }
  return held < max_entries_ ? max_entries_ - held : 0;
}

void MainWindow::AddPassEntries(const ListMatches& pass, const RegionNames& names,
                                std::size_t first, std::size_t last) {
  const std::size_t room = RoomForEntries();
  if (last - first > room) {
    last = first + room;
    dropped_entries_ = true;
  }
  if (first == last) return;
  std::vector<QString> entries;
  entries.reserve(last - first);
  for (std::size_t match = first; match < last; ++match) {
    entries.push_back(
        ToQString(ConcatText(pass.matches[match], "|", names.province, "|", names.city)));
  }
  caller_.Run([&] { ListOf(pass.list).model->Append(entries); });
}

void MainWindow::AppendEntries(std::span<const ListMatches> passes, const RegionNames& names) {
  // A page's entries reach the window thread in one visit, where the base
  // version's control operations run directly. A hostile reply's tens of
  // thousands go in slices, so the window paints and answers the user
  // between them; the entries and their order stay the same.
  EntryCursor at;
  while (at.pass < passes.size()) {
    const bool done = caller_.Call(false, [&] {
      dropped_entries_ = false;
      at = AppendSomeEntries(passes, names, at, kEntriesPerVisit);
      if (dropped_entries_) RaiseEvent(handlers_.lists_full);
      return true;
    });
    if (!done) return;  // the window is closing
  }
}

}  // namespace vostrel
