// What a user can do with the result lists on request: the context menu,
// copying, exporting, the tooltip, and what assistive technology sees.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "app/qt_translations.h"
#include "textutil/codepage.h"
#include "window_fixture.h"

namespace vostrel {
namespace {

// Every literal in this file is UTF-8 source text; this makes it a QString to compare with what
// widgets show.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class ResultListsTest : public WindowTest {
 protected:
  // Opening a dialog blocks in its own event loop until it closes, so an answer cannot come after
  // the opening call; a timer firing every 10 ms inside that loop finds the active modal widget
  // and hands it to the pending answer. std::exchange empties answer_ before the call, so each
  // answer runs once and may install the next one, as SaveAs does for the message box after a
  // failed save.
  ResultListsTest() {
    dialog_watch_.setInterval(10);
    QObject::connect(&dialog_watch_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !answer_) return;
      const auto answer = std::exchange(answer_, nullptr);
      answer(modal);
    });
    dialog_watch_.start();
  }

  // Each entry is converted with Utf8ToAnsi before AddListItem, in the order given.
  void Fill(ResultList list, std::initializer_list<const char*> utf8_entries) {
    for (const char* entry : utf8_entries) window_->AddListItem(list, Utf8ToAnsi(entry));
  }

  // Key shortcuts reach the list only in the active window with focus on it, so this waits until
  // the window is reported active.
  void ShowWithFocusOn(ResultList list) {
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ListView(list)->setFocus();
  }

  // The list's context menu as a right click opens it; closed by the test.
  QMenu* OpenMenu(ResultList list) {
    QWidget* viewport = ListView(list)->viewport();
    const QPoint at(10, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    // Null when the event opened no popup; the menu stays open after return.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  // Leaves the menu open whether or not the text matched; callers close it through
  // activePopupWidget or by triggering. Texts compare exactly, ellipsis included.
  QAction* MenuAction(ResultList list, const char* text) {
    QMenu* menu = OpenMenu(list);
    if (menu == nullptr) return nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == Q(text)) return action;
    }
    return nullptr;
  }

  // The next modal dialog, once it is up, goes to `answer`.
  void AnswerNextDialog(std::function<void(QWidget*)> answer) { answer_ = std::move(answer); }

  // Answers the save dialog with `path`, typed in as a user would.
  void SaveAs(const QString& path) {
    // A dialog that is not a file dialog is closed unanswered, so the test goes on and the missing
    // file shows in its expectations.
    AnswerNextDialog([this, path](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) {
        modal->close();
        return;
      }
      // Read before the name is typed over, so proposed_ holds the folder and name the dialog
      // itself offered.
      proposed_ = dialog->selectedFiles().value(0);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      name->setText(path);
      QTest::keyClick(name, Qt::Key_Return);
      // A failure's message box follows.
      AnswerNextDialog([this](QWidget* next) {
        if (auto* box = qobject_cast<QMessageBox*>(next)) message_ = box->text();
        next->close();
      });
    });
  }

  QTimer dialog_watch_;
  std::function<void(QWidget*)> answer_;
  QString proposed_;  // what the save dialog offered
  QString message_;   // what a message box said
};

// A missing or unreadable file gives an empty array, so a content check also fails when nothing
// was written.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Separators count as actions: four commands at indices 0, 1, 3 and 5, with separators at 2 and 4.
TEST_F(ResultListsTest, MenuOffersCopyCopyAllExportAndFindInThisOrder) {
  Fill(ResultList::列表_全段ABC, {"10123456789|广东省|深圳市"});
  QMenu* menu = OpenMenu(ResultList::列表_全段ABC);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 6);
  EXPECT_EQ(actions[0]->text(), Q("复制"));
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Q("Ctrl+C")));
  EXPECT_EQ(actions[1]->text(), Q("复制全部"));
  EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Q("Ctrl+Shift+C")));
  EXPECT_TRUE(actions[2]->isSeparator());
  EXPECT_EQ(actions[3]->text(), Q("导出全部列表…"));
  EXPECT_EQ(actions[3]->shortcut(), QKeySequence(Q("Ctrl+S")));
  EXPECT_TRUE(actions[4]->isSeparator());
  EXPECT_EQ(actions[5]->text(), Q("查找号码…"));
  EXPECT_EQ(actions[5]->shortcut(), QKeySequence(Q("Ctrl+F")));
  menu->close();
}

// One menu state: which lists hold an entry and whether one is selected, against the enabled state
// expected of copy, copy all and export.
struct EnabledCase {
  const char* name;
  bool this_list_filled = false;
  bool other_list_filled = false;
  bool entry_selected = false;
  bool copy, copy_all, export_all;  // enabled
};

void PrintTo(const EnabledCase& row, std::ostream* out) { *out << row.name; }

class MenuEnabledTest : public ResultListsTest,
                        public ::testing::WithParamInterface<EnabledCase> {};

TEST_P(MenuEnabledTest, ActionsWithNothingToActOnAreDisabled) {
  const EnabledCase& row = GetParam();
  if (row.this_list_filled) Fill(ResultList::列表_全段AABB, {"10000000000|广东省|深圳市"});
  if (row.other_list_filled) Fill(ResultList::列表_号池, {"13800138000|广东省|深圳市"});
  // Row -1 clears the selection, so the unselected cases start from no selected entry rather than
  // from whatever AddListItem left.
  window_->SetListSelection(ResultList::列表_全段AABB, row.entry_selected ? 0 : -1);
  QMenu* menu = OpenMenu(ResultList::列表_全段AABB);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  EXPECT_EQ(actions[0]->isEnabled(), row.copy);
  EXPECT_EQ(actions[1]->isEnabled(), row.copy_all);
  // Index 3 is export, past the separator at 2; find is not checked here.
  EXPECT_EQ(actions[3]->isEnabled(), row.export_all);
  menu->close();
}

// Together the rows say: export needs an entry in any list, copy all one in this list, and copy a
// selected entry in it.
INSTANTIATE_TEST_SUITE_P(States, MenuEnabledTest,
                         ::testing::Values(EnabledCase{.name = "all lists empty",
                                                       .copy = false,
                                                       .copy_all = false,
                                                       .export_all = false},
                                           EnabledCase{.name = "only another list holds entries",
                                                       .other_list_filled = true,
                                                       .copy = false,
                                                       .copy_all = false,
                                                       .export_all = true},
                                           EnabledCase{.name = "entries, none selected",
                                                       .this_list_filled = true,
                                                       .copy = false,
                                                       .copy_all = true,
                                                       .export_all = true},
                                           EnabledCase{.name = "an entry selected",
                                                       .this_list_filled = true,
                                                       .entry_selected = true,
                                                       .copy = true,
                                                       .copy_all = true,
                                                       .export_all = true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores: "entries,
                           // none selected" becomes "entries,_none_selected" and then
                           // "entries_none_selected".
                           QString name = Q(info.param.name);
                           return name.replace(QLatin1Char(' '), QLatin1Char('_'))
                               .remove(QLatin1Char(','))
                               .toStdString();
                         });

// The second entry has a comma and a third bar in its city part; copying keeps it as is, and copy
// all joins the entries with newlines and no trailing one.
TEST_F(ResultListsTest, CopyTakesTheSelectedEntryAndCopyAllTheWholeListInOrder) {
  Fill(ResultList::列表_号池,
       {"13800138000|广东省|深圳市", "10000000000|广东省|东,西|区", "13900139000|上海市|"});
  Fill(ResultList::列表_全段3A, {"10000000000|广东省|深圳市"});
  window_->SetListSelection(ResultList::列表_号池, 1);
  QClipboard* clipboard = QGuiApplication::clipboard();

  MenuAction(ResultList::列表_号池, "复制")->trigger();
  EXPECT_EQ(clipboard->text(), Q("10000000000|广东省|东,西|区"));
  MenuAction(ResultList::列表_号池, "复制全部")->trigger();
  EXPECT_EQ(clipboard->text(), Q("13800138000|广东省|深圳市\n"
                                 "10000000000|广东省|东,西|区\n"
                                 "13900139000|上海市|"));
  // The menu opened by the last MenuAction call is still up; closing it ends the test with no
  // popup open.
  QApplication::activePopupWidget()->close();
}

TEST_F(ResultListsTest, ShortcutsWorkWhileTheListHasTheFocus) {
  Fill(ResultList::列表_全段ABAB, {"10101010101|广东省|深圳市", "12121212121|广东省|广州市"});
  window_->SetListSelection(ResultList::列表_全段ABAB, 0);
  ShowWithFocusOn(ResultList::列表_全段ABAB);
  QAbstractItemView* view = ListView(ResultList::列表_全段ABAB);
  QClipboard* clipboard = QGuiApplication::clipboard();

  // Copy all goes first so that the plain copy after it visibly changes the clipboard to just the
  // selected row 0.
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(clipboard->text(), Q("10101010101|广东省|深圳市\n12121212121|广东省|广州市"));
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), Q("10101010101|广东省|深圳市"));

  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("by-key.csv"));
  // The answer is set before the key because the save dialog blocks inside keyClick until the
  // watcher answers it.
  SaveAs(path);
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ResultListsTest, ExportWritesAllListsAsCsvWithByteOrderMark) {
  // Expected CSV: a byte order mark, a header, CRLF line ends, the list's short name first, each
  // list with entries in turn and empty lists left out; a city holding commas or quotes is quoted
  // with inner quotes doubled, and text after the second bar, bar included, stays in the city.
  Fill(ResultList::列表_号池, {"13800138000|广东省|深圳市", "10000000000|广东省|东,\"西\"|区"});
  Fill(ResultList::列表_全段3A, {"10000000000|广东省|东,\"西\"|区"});
  Fill(ResultList::列表_全段ABAB, {"10101010101|广东省|"});
  const QTemporaryDir folder;
  // A home of the test's own, with a documents folder for the dialog to open.
  const QByteArray home = qgetenv("HOME");
  // The dialog's starting folder is checked against this home, so HOME points at the temporary
  // folder until after the export and is then restored.
  qputenv("HOME", folder.path().toUtf8());
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Documents")));
  const QString path = folder.filePath(QStringLiteral("lists.csv"));
  SaveAs(path);
  MenuAction(ResultList::列表_全段ABAB, "导出全部列表…")->trigger();

  EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF"
                                      "list,number,province,city\r\n"
                                      "pool,13800138000,广东省,深圳市\r\n"
                                      "pool,10000000000,广东省,\"东,\"\"西\"\"|区\"\r\n"
                                      "3A,10000000000,广东省,\"东,\"\"西\"\"|区\"\r\n"
                                      "ABAB,10101010101,广东省,\r\n"));
  EXPECT_TRUE(message_.isEmpty()) << message_.toStdString();
  qputenv("HOME", home);
  // The offered name is vostrel- followed by eight digits, a dash, six digits and .csv.
  EXPECT_EQ(QFileInfo(proposed_).absolutePath(), folder.filePath(QStringLiteral("Documents")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^vostrel-\\d{8}-\\d{6}\\.csv$"))
                  .match(QFileInfo(proposed_).fileName())
                  .hasMatch())
      << proposed_.toStdString();
}

// Typing *8 into the find field keeps 13900138888 shown and hides the two numbers ending in 0,
// which leaves the ABC list showing nothing; copy all and export then take only the shown entries,
// and the ABC list writes no row.
TEST_F(ResultListsTest, WhileAShapeIsSoughtCopyAllAndExportTakeWhatTheListsShow) {
  Fill(ResultList::列表_号池,
       {"13800138000|广东省|深圳市", "13900138888|广东省|深圳市", "15012345670|上海市|"});
  Fill(ResultList::列表_全段3A, {"13900138888|广东省|深圳市"});
  Fill(ResultList::列表_全段ABC, {"15012345670|上海市|"});
  ShowWithFocusOn(ResultList::列表_号池);
  QAction* find = MenuAction(ResultList::列表_号池, "查找号码…");
  ASSERT_NE(find, nullptr);
  // The action is kept but its menu closed first, so the triggered find field can take the focus
  // the next lines check.
  QApplication::activePopupWidget()->close();
  find->trigger();
  auto* field = Find<QLineEdit>("编辑_查找");
  ASSERT_TRUE(field->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), field);
  QTest::keyClicks(field, "*8");

  QAction* copy_all = MenuAction(ResultList::列表_号池, "复制全部");
  QApplication::activePopupWidget()->close();
  copy_all->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("13900138888|广东省|深圳市"));
  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("found.csv"));
  SaveAs(path);
  MenuAction(ResultList::列表_号池, "导出全部列表…")->trigger();
  EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF"
                                      "list,number,province,city\r\n"
                                      "pool,13900138888,广东省,深圳市\r\n"
                                      "3A,13900138888,广东省,深圳市\r\n"));
  EXPECT_TRUE(message_.isEmpty()) << message_.toStdString();
}

// City names that a spreadsheet program would run as formulas go into the
// file after an apostrophe, whichever list holds them.
TEST_F(ResultListsTest, ExportWritesANameThatStartsAFormulaAfterAnApostrophe) {
  // Names starting with =, @, + and - each get a leading apostrophe, in every list they appear in;
  // the rest of the row is written as usual.
  Fill(ResultList::列表_号池, {"13800138000|上海市|=1+2", "13900139000|上海市|@SUM(A1)"});
  Fill(ResultList::列表_全段3A, {"13900139000|上海市|@SUM(A1)"});
  Fill(ResultList::列表_全段ABC, {"15012345678|上海市|+1", "17612345678|上海市|-2+3"});
  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("lists.csv"));
  SaveAs(path);
  MenuAction(ResultList::列表_号池, "导出全部列表…")->trigger();

  EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF"
                                      "list,number,province,city\r\n"
                                      "pool,13800138000,上海市,'=1+2\r\n"
                                      "pool,13900139000,上海市,'@SUM(A1)\r\n"
                                      "3A,13900139000,上海市,'@SUM(A1)\r\n"
                                      "ABC,15012345678,上海市,'+1\r\n"
                                      "ABC,17612345678,上海市,'-2+3\r\n"));
  EXPECT_TRUE(message_.isEmpty()) << message_.toStdString();
}

struct FailedExportCase {
  const char* name;
  const char* path;  // under a fresh temporary folder, or absolute
};

void PrintTo(const FailedExportCase& row, std::ostream* out) { *out << row.name; }

class FailedExportTest : public ResultListsTest,
                         public ::testing::WithParamInterface<FailedExportCase> {};

TEST_P(FailedExportTest, SaysWhichFileAndWhyAndLeavesNoFileAndTheListsIntact) {
  const QTemporaryDir folder;
  // The plain file makes "plain-file/lists.csv" a path through a file, and is the one file the
  // folder should still hold afterwards.
  ASSERT_TRUE(QFile(folder.filePath(QStringLiteral("plain-file"))).open(QIODevice::WriteOnly));
  // filePath returns an absolute argument such as /sys/lists.csv unchanged and joins a relative
  // one to the folder.
  const QString path = QDir(folder.path()).filePath(Q(GetParam().path));
  Fill(ResultList::列表_号池, {"13800138000|广东省|深圳市"});
  const std::vector<Text> before = Shown(ResultList::列表_号池);
  SaveAs(path);
  MenuAction(ResultList::列表_号池, "导出全部列表…")->trigger();

  EXPECT_TRUE(message_.contains(path)) << message_.toStdString();
  // A message holding only the path would be at most a few characters longer, so more than 8 extra
  // characters stands for a stated reason.
  EXPECT_GT(message_.size(), path.size() + 8)
      << "the reason is missing: " << message_.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path));
  // No partial file may stay behind: the temporary folder keeps just plain-file, so 1, and any
  // other parent, such as folder/gone or /sys, is expected to hold none.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(),
            QFileInfo(path).absolutePath() == folder.path() ? 1 : 0);
  EXPECT_EQ(Shown(ResultList::列表_号池), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FailedExportTest,
    ::testing::Values(FailedExportCase{"a folder that does not exist", "gone/lists.csv"},
                      FailedExportCase{"a file taken for a folder", "plain-file/lists.csv"},
                      // Not even root may create files there.
                      FailedExportCase{"a read-only folder", "/sys/lists.csv"}));

TEST_F(ResultListsTest, WithoutADocumentsFolderTheDialogProposesTheHomeFolder) {
  Fill(ResultList::列表_号池, {"13800138000|广东省|深圳市"});
  const QTemporaryDir home;
  const QByteArray saved_home = qgetenv("HOME");
  // The fresh home has no Documents folder, so the dialog should offer home itself; HOME is
  // restored once the dialog has been answered.
  qputenv("HOME", home.path().toUtf8());
  QString offered_folder;
  AnswerNextDialog([&](QWidget* modal) {
    // Only reads the folder and closes, so no file is chosen and nothing is exported.
    offered_folder = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
    modal->close();
  });
  MenuAction(ResultList::列表_号池, "导出全部列表…")->trigger();
  qputenv("HOME", saved_home);
  EXPECT_EQ(offered_folder, QDir(home.path()).absolutePath());
}

TEST_F(ResultListsTest, CancellingTheSaveDialogWritesNothing) {
  Fill(ResultList::列表_号池, {"13800138000|广东省|深圳市"});
  AnswerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  MenuAction(ResultList::列表_号池, "导出全部列表…")->trigger();
  EXPECT_TRUE(message_.isEmpty());
  // The watcher clears answer_ when it answers, so an answer still pending means the dialog never
  // opened.
  EXPECT_FALSE(answer_) << "no dialog came up";
}

struct ToolTipCase {
  const char* name;
  QString entry;
  QString shown;  // empty: no tooltip
};

void PrintTo(const ToolTipCase& row, std::ostream* out) { *out << row.name; }

class EntryToolTipTest : public ResultListsTest,
                         public ::testing::WithParamInterface<ToolTipCase> {};

TEST_P(EntryToolTipTest, ShowsAnEntryWiderThanItsListWhole) {
  const ToolTipCase& row = GetParam();
  window_->AddListItem(ResultList::列表_全段3A, FromQString(row.entry));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QWidget* viewport = ListView(ResultList::列表_全段3A)->viewport();
  const QPoint at(20, 5);
  // A tooltip event at (20, 5) in the viewport, over the only entry; QToolTip then reports what,
  // if anything, it shows.
  QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);

  if (row.shown.isEmpty()) {
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
  } else {
    ASSERT_TRUE(QToolTip::isVisible());
    // convertFromPlainText escapes markup, so the <b> in the wide entry must show as text and not
    // turn bold.
    EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText(row.shown));
  }
  QToolTip::hideText();
}

// Ends in markup, to check that the tooltip shows it as plain text.
const QString kWideEntry = Q("10000000000|内蒙古自治区|锡林郭勒盟阿巴嘎旗别力古台镇<b>");
// 300 digits before the bars; its tooltip is expected cut to the first 256 characters, all digits.
const QString kHostileEntry = QString(300, QLatin1Char('1')) + Q("|省|市");

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryToolTipTest,
    ::testing::Values(ToolTipCase{"narrow", Q("10000000000|广东省|深圳市"), {}},
                      ToolTipCase{"wide", kWideEntry, kWideEntry},
                      ToolTipCase{"hostile", kHostileEntry, kHostileEntry.left(256)}));

// The accessible interface of a list holding `count` entries, the last one
// selected as a scan leaves it.
class AccessibleListTest : public ResultListsTest, public ::testing::WithParamInterface<int> {};

TEST_P(AccessibleListTest, ListExposesItsEntriesAsChildren) {
  const int count = GetParam();
  std::vector<Text> matches;
  // Ten-digit numbers from 1000000000 up, one per entry, so entry i names 1000000000 + i.
  for (int i = 0; i < count; ++i) matches.push_back(ToText(1'000'000'000 + i));
  // A province selected in the combo supplies the region names that AppendEntries writes after
  // each number; with no city each entry reads "number|广东省|".
  window_->AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  window_->SetComboSelection(Combo::组合_省, 0);
  const ListMatches pass{ResultList::列表_号池, matches};
  window_->AppendEntries({&pass, 1}, window_->CurrentRegion().names);

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(ListView(pass.list));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), Q("号池"));
  ASSERT_EQ(list->childCount(), count);
  QAccessibleInterface* last = list->child(count - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->role(), QAccessible::ListItem);
  // With 2 entries the last one reads "1000000001|广东省|".
  EXPECT_EQ(last->text(QAccessible::Name), Q("%1|广东省|").arg(1'000'000'000 + count - 1));
  EXPECT_TRUE(last->state().selected);
  EXPECT_EQ(last->parent(), list);
  EXPECT_EQ(list->indexOfChild(last), count - 1);
  EXPECT_EQ(list->child(count - 1), last) << "asked again, the same child";
  QAccessibleInterface* first = list->child(0);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->state().selected);
  EXPECT_EQ(list->child(count), nullptr);
}

// 100000 entries make a list far longer than the view shows, so children must exist for rows out
// of view too.
INSTANTIATE_TEST_SUITE_P(Sizes, AccessibleListTest, ::testing::Values(2, 100'000));

TEST_F(ResultListsTest, ControlsCarryAccessibleNames) {
  // Object names on the left, the names assistive technology should read on the right.
  const std::pair<const char*, const char*> rows[] = {
      {"列表_全段3A", "全段3A"},     {"列表_全段AABB", "全段AABB"}, {"列表_全段ABC", "全段ABC"},
      {"列表_全段ABAB", "全段ABAB"}, {"列表_号池", "号池"},         {"组合_省", "省份"},
      {"组合_市", "城市"},           {"按钮_开始", "开始扫描"},
  };
  for (const auto& [name, accessible_name] : rows) {
    SCOPED_TRACE(name);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Find<QWidget>(name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), Q(accessible_name));
  }
}

TEST_F(ResultListsTest, QtsOwnTextsSpeakChinese) {
  // Loads Qt's own translation catalogues; the standard context menu of the notice box should then
  // show Qt's copy entry in Chinese.
  ASSERT_TRUE(LoadQtTranslations(*QCoreApplication::instance()));
  auto* notice = Find<QPlainTextEdit>("编辑_公告");
  const std::unique_ptr<QMenu> menu(notice->createStandardContextMenu());
  QStringList texts;
  // An action's text may carry its shortcut after a tab; only the part before it is compared.
  for (const QAction* action : menu->actions()) texts << action->text().section('\t', 0, 0);
  EXPECT_TRUE(texts.contains(Q("复制(&C)"))) << texts.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("&Copy")));
}

}  // namespace
}  // namespace vostrel
