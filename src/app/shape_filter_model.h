// What a result list shows of its entries: all of them, or, while a shape
// list is set, only those whose number has a shape, in their order. Without
// a shape it passes the entries through as they are, keeping nothing; with
// one it keeps the rows that match, found again when the shapes change and
// extended by testing only the rows that a scan appends.
#pragma once

#include <QAbstractProxyModel>
#include <string>
#include <vector>

#include "shape/shape_list.h"

namespace vostrel {

class EntryListModel;

class ShapeFilterModel final : public QAbstractProxyModel {
 public:
  // `entries` outlives this.
  ShapeFilterModel(EntryListModel* entries, QObject* parent);

  // Shows the entries that match `shapes` (all when it matches everything).
  void SetShapes(const ShapeList& shapes);

  // How many of the entries are shown, and how many there are.
  int ShownCount() const { return rowCount(); }
  int EntryCount() const;

  // The shown row of entry `entry_row` or, when it is not shown, of the
  // nearest shown entry before it; -1 when no shown entry comes at or before it.
  int ShownRowAtOrBefore(int entry_row) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex mapToSource(const QModelIndex& proxy) const override;
  QModelIndex mapFromSource(const QModelIndex& source) const override;

 private:
  bool Filtering() const { return !shapes_.MatchesEverything(); }
  // The rows first..last of the entries that match, appended to `rows`.
  void AddMatchingRows(int first, int last, std::vector<int>& rows);
  void EntriesAboutToBeAdded(int first, int last);
  void EntriesAdded(int first, int last);

  EntryListModel* entries_;
  ShapeList shapes_;
  std::vector<int> rows_;  // while filtering: the shown entries' rows, ascending
  // Reused while testing entries.
  std::vector<int> added_;
  std::string number_;
};

}  // namespace vostrel
