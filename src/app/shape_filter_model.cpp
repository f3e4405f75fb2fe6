/*
 * Presents the entry list as a flat, one-column proxy that shows either every entry or only those
 * whose number matches the current shapes. When it is not filtering, proxy rows map one to one
 * onto entry rows and rows_ stays empty. When it is filtering, rows_ holds the matching entry rows
 * in ascending order, and proxy row i shows entry rows_[i]. SetShapes rebuilds rows_ from every
 * entry inside a layout change. The two insertion handlers pair with the source's insert signals:
 * they pass appended rows straight through, or they test them and append the ones that match.
 */
#include "app/shape_filter_model.h"

#include <algorithm>

#include "app/entry_list_model.h"

namespace vostrel {

ShapeFilterModel::ShapeFilterModel(EntryListModel* entries, QObject* parent)
    : QAbstractProxyModel(parent), entries_(entries) {
  QAbstractProxyModel::setSourceModel(entries);
  // Only insertions are followed. EntriesAdded appends the matching rows after those already kept,
  // which keeps rows_ ascending as long as entries are added at the end.
  connect(entries, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex&, int first, int last) { EntriesAboutToBeAdded(first, last); });
  connect(entries, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { EntriesAdded(first, last); });
}

void ShapeFilterModel::SetShapes(const ShapeList& shapes) {
  // A change of layout rather than a reset, so that the current and the
  // selected entry stay so wherever they are still shown.
  emit layoutAboutToBeChanged();
  // Persistent indexes are turned into entry indexes before shapes_ and rows_ change, because
  // mapToSource reads both. They are mapped back afterwards. An entry that is no longer shown maps
  // back to an invalid index.
  const QModelIndexList kept = persistentIndexList();
  QModelIndexList entries;
  for (const QModelIndex& index : kept) entries << mapToSource(index);
  shapes_ = shapes;
  // Kept only while filtering: at rest the list holds nothing of its own.
  std::vector<int> rows;
  // For an empty entry list, rowCount() - 1 is -1, so nothing is added.
  if (Filtering()) AddMatchingRows(0, entries_->rowCount() - 1, rows);
  rows_ = std::move(rows);
  QModelIndexList moved;
  for (const QModelIndex& entry : entries) moved << mapFromSource(entry);
  changePersistentIndexList(kept, moved);
  emit layoutChanged();
}

int ShapeFilterModel::EntryCount() const { return entries_->rowCount(); }

int ShapeFilterModel::ShownRowAtOrBefore(int entry_row) const {
  if (entry_row < 0) return -1;
  // Example: with 5 entries, entry 7 clamps to row 4. With no entries, min gives -1.
  if (!Filtering()) return std::min(entry_row, entries_->rowCount() - 1);
  // Example: with rows_ {2, 5, 9} and entry 6, upper_bound points at 9, which is position 2, so
  // the result is row 1, the row that shows entry 5. Entry 1 gives -1.
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), entry_row);
  return static_cast<int>(after - rows_.begin()) - 1;
}

void ShapeFilterModel::AddMatchingRows(int first, int last, std::vector<int>& rows) {
  for (int row = first; row <= last; ++row) {
    entries_->NumberPart(row, number_);
    if (shapes_.MatchesNumber(number_)) rows.push_back(row);
  }
}

void ShapeFilterModel::EntriesAboutToBeAdded(int first, int last) {
  // When not filtering, the insertion is announced in step with the source. When filtering,
  // nothing is announced until EntriesAdded knows which rows match.
  if (!Filtering()) beginInsertRows(QModelIndex(), first, last);
}

void ShapeFilterModel::EntriesAdded(int first, int last) {
  // This closes the beginInsertRows from EntriesAboutToBeAdded. The pairing holds only if
  // Filtering() answers the same for both signals.
  if (!Filtering()) return endInsertRows();
  added_.clear();
  AddMatchingRows(first, last, added_);
  if (added_.empty()) return;
  // Matching entries become the last shown rows. Example: with 4 rows shown and 2 matches, rows 4
  // and 5 are inserted.
  const int shown = rowCount();
  beginInsertRows(QModelIndex(), shown, shown + static_cast<int>(added_.size()) - 1);
  rows_.insert(rows_.end(), added_.begin(), added_.end());
  endInsertRows();
}

QModelIndex ShapeFilterModel::index(int row, int column, const QModelIndex& parent) const {
  // A row at or past rowCount() gives an invalid index, so indexes made here never point outside
  // rows_.
  if (parent.isValid() || column != 0 || row < 0 || row >= rowCount()) return {};
  return createIndex(row, column);
}

QModelIndex ShapeFilterModel::parent(const QModelIndex&) const { return {}; }

int ShapeFilterModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return Filtering() ? static_cast<int>(rows_.size()) : entries_->rowCount();
}

int ShapeFilterModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QModelIndex ShapeFilterModel::mapToSource(const QModelIndex& proxy) const {
  if (!proxy.isValid() || proxy.model() != this) return {};
  return entries_->index(Filtering() ? rows_[static_cast<std::size_t>(proxy.row())] : proxy.row());
}

QModelIndex ShapeFilterModel::mapFromSource(const QModelIndex& source) const {
  if (!source.isValid() || source.model() != entries_) return {};
  if (!Filtering()) return index(source.row(), 0);
  // Binary search on the ascending rows_. An entry that was not kept maps to an invalid index.
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), source.row());
  if (at == rows_.end() || *at != source.row()) return {};
  return index(static_cast<int>(at - rows_.begin()), 0);
}

}  // namespace vostrel
