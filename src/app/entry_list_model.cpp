/*
 * Each append copies an entry's UTF-16 units onto the end of units_ and pushes the new total
 * length onto ends_. Holds keeps the row count within int, for Qt's row numbers, and the unit
 * count within uint32, for the offsets. data builds a QString from one entry's slice, and
 * NumberPart reads that slice only up to the first "|".
 */
#include "app/entry_list_model.h"

#include <algorithm>
#include <limits>

namespace vostrel {

namespace {

bool Holds(std::size_t rows, std::size_t units) {
  return rows <= static_cast<std::size_t>(std::numeric_limits<int>::max()) &&
         units <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

int EntryListModel::Append(const QString& entry) {
  const std::size_t row = ends_.size();
  // The check happens here so that -1 can be returned; the span overload checks again and then
  // inserts.
  if (!Holds(row + 1, units_.size() + static_cast<std::size_t>(entry.size()))) return -1;
  Append(std::span(&entry, 1));
  return static_cast<int>(row);
}

void EntryListModel::Append(std::span<const QString> entries) {
  if (entries.empty()) return;
  std::size_t units = units_.size();
  for (const QString& entry : entries) units += static_cast<std::size_t>(entry.size());
  if (!Holds(ends_.size() + entries.size(), units)) {
    // Near the limits: one by one, so each entry that fits still goes in (a
    // single entry that does not fit goes nowhere).
    if (entries.size() > 1) {
      // Each single Append rejects only the entries that no longer fit, so a shorter entry after a
      // long one may still go in.
      for (const QString& entry : entries) Append(entry);
    }
    return;
  }
  const int first = static_cast<int>(ends_.size());
  // All the rows are announced in one insertion, so views update once for the whole batch.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(entries.size()) - 1);
  for (const QString& entry : entries) {
    units_.insert(units_.end(), entry.utf16(), entry.utf16() + entry.size());
    ends_.push_back(static_cast<std::uint32_t>(units_.size()));
  }
  endInsertRows();
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const std::size_t row = static_cast<std::size_t>(index.row());
  // With ends_ {3, 7}, row 1 spans units [3, 7), four units.
  const std::uint32_t begin = row == 0 ? 0 : ends_[row - 1];
  QString entry(static_cast<qsizetype>(ends_[row] - begin), Qt::Uninitialized);
  std::copy(units_.begin() + begin, units_.begin() + ends_[row],
            reinterpret_cast<char16_t*>(entry.data()));
  return entry;
}

void EntryListModel::NumberPart(int row, std::string& number) const {
  number.clear();
  const std::size_t at = static_cast<std::size_t>(row);
  const auto end = units_.begin() + ends_[at];
  for (auto unit = units_.begin() + (at == 0 ? 0 : ends_[at - 1]); unit != end && *unit != u'|';
       ++unit) {
    // Every non-ASCII unit becomes 0x80, so none of them reads as a digit or as "|".
    number.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '\x80');
  }
}

}  // namespace vostrel
