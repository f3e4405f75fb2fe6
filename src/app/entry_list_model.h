// The items of a result list: append-only, kept compactly (one buffer of
// UTF-16 units and one end offset per entry), since a long scan appends
// hundreds of thousands of entries.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <vector>

namespace vostrel {

class EntryListModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The new entry's row, or -1 when the list cannot hold more.
  int Append(const QString& entry);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<char16_t> units_;
  std::vector<std::uint32_t> ends_;  // entry i spans [ends_[i-1], ends_[i])
};

}  // namespace vostrel
