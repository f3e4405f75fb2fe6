// The items of a result list: append-only, kept compactly (the UTF-16 units
// of all entries one after another, and one end offset per entry), since a
// long scan appends hundreds of thousands of entries. Deques grow without
// moving what they hold, so no large blocks are copied and left behind.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

namespace vostrel {

class EntryListModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The new entry's row, or -1 when the list cannot hold more.
  int Append(const QString& entry);
  // The entries in order, as Append for each does, in one insertion of rows.
  void Append(std::span<const QString> entries);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The entry's part before its first "|" (the number), each UTF-16 unit
  // outside ASCII as 0x80, into `number`: read in place, with no QString
  // made, for asking a shape of many entries. `row` must be a row.
  void NumberPart(int row, std::string& number) const;

 private:
  std::deque<char16_t> units_;
  std::deque<std::uint32_t> ends_;  // entry i spans [ends_[i-1], ends_[i])
};

}  // namespace vostrel
