/*
 * Turns the five result models into one CSV byte array and writes it to a file the user picks.
 * ExportListsAsCsv asks for a path through a save dialog that proposes a time-stamped name. It
 * then hands the path to WriteListsAsCsv, which builds the bytes with ListsAsCsv and saves them
 * through QSaveFile. If the write fails it shows a warning with the reason; a cancelled dialog
 * ends the export silently.
 */
#include "app/result_list_export.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <string>

#include "scan/entry_csv.h"

namespace vostrel {
namespace {

// A typical record: "pool,13800138000,广东省,深圳市" and CR LF, with room to spare.
constexpr std::size_t kBytesPerRecord = 48;

// Stamped with the local time to the second, so two exports within the same second propose the
// same name.
QString ProposedPath() {
  const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Without one the dialog would open in the working folder, wherever that is.
  if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(QStringLiteral("vostrel-%1.csv").arg(name));
}

// The chosen file's path, or empty when the user cancelled.
QString AskForPath(QWidget* parent) {
  QFileDialog dialog(parent, QString::fromUtf8("导出全部列表"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromUtf8("CSV (*.csv)"));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  const QString proposed = ProposedPath();
  dialog.setDirectory(QFileInfo(proposed).absolutePath());
  dialog.selectFile(QFileInfo(proposed).fileName());
  // A rejected dialog and an empty selection both count as cancelled and give an empty path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

QByteArray ListsAsCsv(const ResultModels& lists) {
  std::string csv = EntryCsvHeader(ByteOrderMark::kWrite);
  std::size_t rows = 0;
  // All rows are counted first so the string is reserved once. At 48 bytes a record, 100,000 rows
  // reserve 4,800,000 bytes.
  for (const QAbstractItemModel* model : lists) rows += static_cast<std::size_t>(model->rowCount());
  csv.reserve(rows * kBytesPerRecord);
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const QAbstractItemModel& model = *lists[i];
    for (int row = 0; row < model.rowCount(); ++row) {
      // Each entry is its display text in UTF-8. The position i is cast to ResultList, so the
      // array's order decides each record's list.
      const QByteArray entry = model.index(row, 0).data().toString().toUtf8();
      AppendEntryCsvRecord(csv, static_cast<ResultList>(i),
                           std::string_view(entry.constData(), entry.size()));
    }
  }
  return QByteArray::fromStdString(csv);
}

QString WriteListsAsCsv(const QString& path, const ResultModels& lists) {
  const QByteArray bytes = ListsAsCsv(lists);
  QSaveFile file(path);
  // Any failing step returns the file's error string: the open, a write that takes fewer bytes
  // than asked, or the commit.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return file.errorString();
  }
  return {};
}

void ExportListsAsCsv(QWidget* parent, const ResultModels& lists) {
  const QString path = AskForPath(parent);
  // An empty path means the user cancelled, so nothing is written and no message shows.
  if (path.isEmpty()) return;
  const QString failure = WriteListsAsCsv(path, lists);
  if (failure.isEmpty()) return;
  QMessageBox::warning(
      parent, QString::fromUtf8("导出全部列表"),
      QString::fromUtf8("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), failure));
}

}  // namespace vostrel
