// All five result lists to one CSV file that the user names.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

class QAbstractItemModel;
class QWidget;

namespace vostrel {

// `lists` in the order of ResultList, which is also the file's order.
using ResultModels = std::array<const QAbstractItemModel*, 5>;

// The lists as they are now: UTF-8 with a byte-order mark, a header record,
// then every entry list by list, each list in its own order.
QByteArray ListsAsCsv(const ResultModels& lists);

// Writes ListsAsCsv to `path` through a temporary file renamed into place,
// so a failure leaves no partial file under that name. Empty on success,
// else the reason.
QString WriteListsAsCsv(const QString& path, const ResultModels& lists);

// Proposes vostrel-YYYYMMDD-HHMMSS.csv in the documents folder, then writes
// the lists to the chosen file; a failure's file and reason go to a message
// box.
void ExportListsAsCsv(QWidget* parent, const ResultModels& lists);

}  // namespace vostrel
