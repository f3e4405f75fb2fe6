#include "app/entry_list_model.h"

#include <algorithm>
#include <limits>

namespace vostrel {

int EntryListModel::Append(const QString& entry) {
  const std::size_t row = ends_.size();
  const std::size_t end = units_.size() + static_cast<std::size_t>(entry.size());
  if (row >= static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      end > std::numeric_limits<std::uint32_t>::max()) {
    return -1;
  }
  beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  units_.insert(units_.end(), entry.utf16(), entry.utf16() + entry.size());
  ends_.push_back(static_cast<std::uint32_t>(end));
  endInsertRows();
  return static_cast<int>(row);
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const std::size_t row = static_cast<std::size_t>(index.row());
  const std::uint32_t begin = row == 0 ? 0 : ends_[row - 1];
  QString entry(static_cast<qsizetype>(ends_[row] - begin), Qt::Uninitialized);
  std::copy(units_.begin() + begin, units_.begin() + ends_[row],
            reinterpret_cast<char16_t*>(entry.data()));
  return entry;
}

}  // namespace vostrel
