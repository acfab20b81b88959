/*
 * Drives the backup and restore windows as a clerk would: the backup dialog TfrmEditBF, the
 * restore dialog TfrmEditHF and the list TfrmListBFHF. The tests check the messages the windows
 * raise, the records the service keeps and what the catalog stores for the list. The fixture's
 * service, database, catalog and scratch directory come from BackupFixture, and the fixture here
 * counts terminations through both a global handler and the hooks handed to the windows. Modal
 * dialogs are driven by a zero-delay timer posted before the click that opens them. Lists that
 * ShowBackupList opens without blocking are found again among the top-level widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "admin/frmlistbfhf.h"
#include "app/login.h"
#include "backupfixture.h"
#include "framework/gridlayout.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {
// Returns the visible list only when exactly one is open. Zero or several give nullptr, so a test
// that expects the same window to be reused fails if a second one appears.
TfrmListBFHF* openList() {
    TfrmListBFHF* found = nullptr;
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* l = qobject_cast<TfrmListBFHF*>(w); l && l->isVisible()) {
            found = l;
            ++n;
        }
    }
    return n == 1 ? found : nullptr;
}
// Runs `drive` on the backup dialog as soon as it is shown modally.
void whenDialogOpens(const std::function<void(TfrmEditBF&)>& drive) {
    // A zero-delay timer fires on the next pass of whichever event loop runs, which is the
    // dialog's own modal loop once it opens. So this must be called before the click that opens
    // the dialog.
    QTimer::singleShot(0, [drive] {
        auto* d = qobject_cast<TfrmEditBF*>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda returns only from the lambda; the test goes on, marked
        // failed.
        ASSERT_NE(d, nullptr);
        drive(*d);
    });
}
// The text the grid shows in a cell.
QString cell(TfrmListBFHF& list, int row, int col) {
    return child<QTableView>(list, "dbgrd1")->model()->index(row, col).data().toString();
}
}  // namespace

class BackupWindows : public BackupFixture {
protected:
    // The base set-up runs first, so the service and database exist before the handler is
    // installed.
    void SetUp() override {
        BackupFixture::SetUp();
        setTerminateHandler([this] { ++terminated; });
    }
    // Clearing the handler keeps a later test from adding to a counter that belongs to a destroyed
    // fixture.
    void TearDown() override { setTerminateHandler({}); }

    // No account set is open: a successful restore only ends the program.
    BackupHooks hooks() {
        // This hook and the global handler add to the same counter, so expecting exactly one
        // termination also shows that only one of them fired.
        return BackupHooks{nullptr, {}, {}, [this] { ++terminated; }};
    }

    ScriptedMessages msgs;
    int terminated = 0;
};

// With no record passed, the dialog makes a new backup and proposes a remark ending in "[备份]".
TEST_P(BackupWindows, TwoBackupsIntoOneFileFromTheDialog) {
    TfrmEditBF d(*service, nullptr, database, std::nullopt);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(child<QLineEdit>(d, "edtName")->text().endsWith("[备份]"));
    child<QLineEdit>(d, "edtNumber")->clear();  // the proposed file put aside
    // With an empty path the click yields one message and puts focus back on the path; nothing is
    // written.
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos, QStringList{"请输入备份路径"});
    EXPECT_TRUE(child<QLineEdit>(d, "edtNumber")->hasFocus());

    QTest::keyClicks(child<QLineEdit>(d, "edtNumber"), dir.filePath("bak"));
    // Return moves focus along the fields (path, then remark, then password), so Return alone
    // never saves.
    QTest::keyClick(child<QLineEdit>(d, "edtNumber"), Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(d, "edtName")->hasFocus());
    QTest::keyClick(child<QLineEdit>(d, "edtName"), Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(d, "edtPWD")->hasFocus());
    QTest::keyClicks(child<QLineEdit>(d, "edtPWD"), "pw");
    shot(&d, "backup-dialog");
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    // The path field shows the name the service used, "bak" turned into "bak.QZB".
    EXPECT_EQ(child<QLineEdit>(d, "edtNumber")->text(), dir.filePath("bak.QZB"));
    // The backup says what it did and closes; nothing asks to "continue adding".
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(msgs.infos.last(), "备份成功！");
    EXPECT_TRUE(msgs.questions.isEmpty());
    // A second backup into the same file is a second dialog.
    setCompany("乙");
    TfrmEditBF again(*service, nullptr, database, std::nullopt);
    // Giving "bak" without an extension lands in the same bak.QZB as the first dialog.
    child<QLineEdit>(again, "edtNumber")->setText(dir.filePath("bak"));
    QTest::mouseClick(child<QPushButton>(again, "Button1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos.last(), "备份成功！");
    EXPECT_EQ(d.saved + again.saved, 2);
    // Both backups sit as two entries in the one file, and the service lists two records: only the
    // first has a password.
    EXPECT_EQ(readBackupEntries(dir.filePath("bak.QZB")).size(), 2);
    const QList<BackupRecord> rows = service->list(database);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].hasPassword);
    EXPECT_FALSE(rows[1].hasPassword);

    // A path the backup cannot be written to: nothing is recorded.
    TfrmEditBF bad(*service, nullptr, database, std::nullopt);
    // A folder that does not exist: the message quotes the path with ".QZB" already appended.
    child<QLineEdit>(bad, "edtNumber")->setText(dir.filePath("no/such/dir/x"));
    QTest::mouseClick(child<QPushButton>(bad, "Button1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos.last(),
              "备份出现错误!\n不能写入备份文件“" + dir.filePath("no/such/dir/x.QZB") + "”：文件夹不存在");
    // The failed backup leaves the record count at two.
    EXPECT_EQ(service->list(database).size(), 2);
}

TEST_P(BackupWindows, RestoreNeedsThePasswordAndEndsTheProgram) {
    // The backup holds company "岚驿公司". Switching to "乙" makes a restore visible in company().
    const BackupRecord r = service->backup(database, dir.filePath("a"), "甲的备份", "pw");
    setCompany("乙");
    TfrmEditHF d(*service, hooks(), r);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    shot(&d, "restore-dialog");
    // The restore button stays disabled until the right password has been typed.
    EXPECT_FALSE(child<QPushButton>(d, "Button1")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(d, "Edit2")->text(), r.path);
    EXPECT_TRUE(child<QLineEdit>(d, "Edit1")->isReadOnly());
    child<QLineEdit>(d, "edtPWD")->setFocus();
    QTest::keyClicks(child<QLineEdit>(d, "edtPWD"), "pw");
    EXPECT_TRUE(child<QPushButton>(d, "Button1")->isEnabled());
    // Changed after the right one: stays enabled, but the button checks again.
    QTest::keyClick(child<QLineEdit>(d, "edtPWD"), Qt::Key_Backspace);
    // Once enabled, later edits do not disable it, so the click must check the password again.
    EXPECT_TRUE(child<QPushButton>(d, "Button1")->isEnabled());
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos, QStringList{"还原密码不正确！"});
    // The wrong password leaves the field's text selected, so typing next replaces it.
    EXPECT_EQ(child<QLineEdit>(d, "edtPWD")->selectedText(), "p");
    EXPECT_EQ(company(), "乙");
    EXPECT_EQ(terminated, 0);

    // The typed text replaces the selected "p", giving "pw".
    QTest::keyClicks(child<QLineEdit>(d, "edtPWD"), "pw");
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos.last(), "数据恢复完成,请重新启动系统！");
    EXPECT_EQ(company(), "岚驿公司");
    // A successful restore brings back the backed-up company and ends the program exactly once.
    EXPECT_EQ(terminated, 1);
}

TEST_P(BackupWindows, TheListShowsKindDeletesAndNeverShowsThePassword) {
    const BackupRecord a = service->backup(database, dir.filePath("one"), "一", "pw");
    const BackupRecord b = service->backup(database, dir.filePath("two"), "二", "");
    TfrmListBFHF list(database, server->admin(), *catalog, ListMode::Select, hooks());
    // The restore kind hides the add button and shows the edit button; the backup kind swaps them
    // back.
    list.setKind(BackupListKind::Restore);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    shot(&list, "backup-list");
    EXPECT_FALSE(child<QPushButton>(list, "btnAddNew")->isVisible());
    EXPECT_TRUE(child<QPushButton>(list, "btnEdit")->isVisible());
    ASSERT_EQ(list.model().rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Column 0 is a running number starting at 1, not the record's key.
        EXPECT_EQ(cell(list, row, 0), QString::number(row + 1));
        // Whether a restore password was set, never the password or a mask of one.
        EXPECT_EQ(cell(list, row, 5), row == 0 ? "有" : "无");
    }
    list.setKind(BackupListKind::Backup);
    EXPECT_TRUE(child<QPushButton>(list, "btnAddNew")->isVisible());
    EXPECT_FALSE(child<QPushButton>(list, "btnEdit")->isVisible());

    // A row whose file is gone stays, silently.
    QFile::remove(b.path);
    // Deleting a row whose file is already gone asks for confirmation but keeps the row and shows
    // no message.
    list.setCurrentRow(1);
    msgs.answers << true;
    QTest::mouseClick(child<QPushButton>(list, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(msgs.questions, QStringList{"确定要删除吗"});
    EXPECT_EQ(list.model().rowCount(), 2);
    EXPECT_TRUE(msgs.infos.isEmpty());

    // Deleting a row whose file exists removes both the row and the file.
    list.setCurrentRow(0);
    msgs.answers << true;
    QTest::mouseClick(child<QPushButton>(list, "btnDelete"), Qt::LeftButton);
    ASSERT_EQ(list.model().rowCount(), 1);
    EXPECT_EQ(cell(list, 0, 3), "二");
    EXPECT_FALSE(QFile::exists(a.path));
}

TEST_P(BackupWindows, EnterInTheRestoreListOpensTheRestoreNotTheRemark) {
    const BackupRecord r = service->backup(database, dir.filePath("r"), "恢复用", "pw");
    // The browse list opens without blocking, so it is found afterwards with openList.
    ShowBackupList(database, server->admin(), *catalog, ListMode::Browse, BackupListKind::Restore, hooks());
    TfrmListBFHF* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    ASSERT_EQ(list->model().rowCount(), 1);
    list->setCurrentRow(0);
    bool restoreAsked = false;
    // Posted before the key press, this runs inside whatever modal window Enter opens, records its
    // class and closes it so the key press returns.
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        restoreAsked = qobject_cast<TfrmEditHF*>(d) != nullptr;
        EXPECT_TRUE(restoreAsked) << (d ? d->metaObject()->className() : "no dialog");
        if (d) d->close();
    });
    child<QTableView>(list, "dbgrd1")->setFocus();
    QTest::keyClick(child<QTableView>(list, "dbgrd1"), Qt::Key_Return);
    EXPECT_TRUE(restoreAsked);
    // Closing the restore dialog without a password neither ends the program nor changes the
    // record's remark.
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(service->record(r.id).value_or(BackupRecord{}).remark, QStringLiteral("恢复用"));
    list->close();
    // Processes any deleteLater the close queued, so the closed list is gone before openList looks
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openList(), nullptr);
}

TEST_P(BackupWindows, BrowseListBacksUpChangesOnlyTheRemarkAndExportsNoPassword) {
    // Opened before any account set is: no session.
    ShowBackupList(database, server->admin(), *catalog, ListMode::Browse, BackupListKind::Backup, hooks());
    TfrmListBFHF* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_EQ(list->windowTitle(), "数据备份与恢复");
    EXPECT_EQ(child<QLabel>(list, "lblTitle")->text(), "数据备份表");
    EXPECT_EQ(list->model().rowCount(), 0);

    whenDialogOpens([&](TfrmEditBF& d) {
        EXPECT_EQ(child<QLabel>(d, "lblTitle")->text(), "新增数据备份");
        child<QLineEdit>(d, "edtNumber")->setText(dir.filePath("list"));
        child<QLineEdit>(d, "edtPWD")->setText("pw");
        QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    });
    // The dialog callback is queued first, so it fills in and saves the new backup during this
    // click.
    QTest::mouseClick(child<QPushButton>(list, "btnAddNew"), Qt::LeftButton);
    ASSERT_EQ(list->model().rowCount(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    const QString path = dir.filePath("list.QZB");
    EXPECT_EQ(cell(*list, 0, 2), path);
    EXPECT_EQ(cell(*list, 0, 5), "有");

    // Enter on a row opens it for change: only the remark is written, no second backup.
    whenDialogOpens([&](TfrmEditBF& d) {
        EXPECT_EQ(child<QLabel>(d, "lblTitle")->text(), "修改数据备份");
        // In change mode the path and its browse button are disabled; only the remark can be
        // edited.
        EXPECT_FALSE(child<QLineEdit>(d, "edtNumber")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(d, "btnPath")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(d, "edtNumber")->text(), path);
        child<QLineEdit>(d, "edtName")->setText("月底");
        QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    });
    child<QTableView>(list, "dbgrd1")->setFocus();
    QTest::keyClick(child<QTableView>(list, "dbgrd1"), Qt::Key_Return);
    // Exactly two messages appear, one from the add and one from the change, so the change made no
    // second backup.
    EXPECT_EQ(msgs.infos, (QStringList{"备份成功！", "保存成功！"}));
    EXPECT_EQ(cell(*list, 0, 3), "月底");
    EXPECT_EQ(cell(*list, 0, 2), path);
    EXPECT_EQ(readBackupEntries(path).size(), 1);
    shot(list, "backup-list-browse");

    // The export says 有, never the stored hash.
    const QString out = dir.filePath("export.txt");
    ASSERT_TRUE(list->exportTo(out, ExportFormat::Text));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("月底"));
    EXPECT_TRUE(text.contains(",有"));
    // The absence of the algorithm name stands for no stored hash text in the export.
    EXPECT_FALSE(text.contains("argon2"));

    // "数据恢复" on the open list turns the same window into the restore list.
    ShowBackupList(database, server->admin(), *catalog, ListMode::Browse, BackupListKind::Restore, hooks());
    // The same pointer comes back: the restore call reused the open window rather than opening
    // another.
    EXPECT_EQ(openList(), list);
    EXPECT_FALSE(child<QPushButton>(list, "btnAddNew")->isVisible());
    EXPECT_TRUE(child<QPushButton>(list, "btnEdit")->isVisible());
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openList(), nullptr);
}

TEST_P(BackupWindows, TheModalListKeepsLayoutAndPlaceInTheCatalog) {
    service->backup(database, dir.filePath("one"), "一", "");
    {
        // The list is scoped so it is destroyed, and its layout stored, before the catalog is
        // queried.
        TfrmListBFHF list(database, server->admin(), *catalog, ListMode::Select, hooks());
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // In the modal list Enter only marks the row; the list stays open.
        child<QTableView>(list, "dbgrd1")->setFocus();
        QTest::keyClick(child<QTableView>(list, "dbgrd1"), Qt::Key_Return);
        EXPECT_TRUE(list.isVisible());
        // In Select mode Enter sets SelectedID to row 0's key instead of opening a dialog.
        EXPECT_EQ(list.SelectedID, list.model().keyAt(0));
        QTest::mouseClick(child<QPushButton>(list, "btnexit"), Qt::LeftButton);
        EXPECT_FALSE(list.isVisible());
    }
    // Column set-up, widths and the window's place are the catalog's own.
    EXPECT_EQ(catalog->scalar("SELECT COUNT(*) FROM 表格显示 WHERE 表名 = ?", {"数据备份表"}).toInt(), 6);
    EXPECT_EQ(catalog->scalar("SELECT 列数 FROM 表格宽度 WHERE 名称 = ?", {"数据备份表"}).toInt(), 6);
    EXPECT_TRUE(FormPlacementStore(*catalog).load("frmListBFHF").has_value());

    GridWidthStore(*catalog, "数据备份表").save({40, 60, 40, 400, 60, 60});
    FormPlacementStore(*catalog).save("frmListBFHF", QRect(20, 20, 700, 450));
    GridColumnStore columns(*catalog, "数据备份表");
    for (const StoredColumn& c : columns.load()) {
        // The remark column is shown under "说明", and the database column is hidden.
        if (c.field == "备注") columns.change(c.id, "说明", true);
        if (c.field == "数据库") columns.change(c.id, "数据库", false);
    }
    TfrmListBFHF list(database, server->admin(), *catalog, ListMode::Select, hooks());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    shot(&list, "backup-list-stored");
    EXPECT_EQ(list.size(), QSize(700, 450));
    EXPECT_EQ(list.model().headerData(3, Qt::Horizontal).toString(), "说明");
    // Column 4 is the database column hidden just above.
    EXPECT_TRUE(child<QTableView>(list, "dbgrd1")->isColumnHidden(4));
    // The stored proportions, spread over the whole grid.
    EXPECT_GT(child<QTableView>(list, "dbgrd1")->columnWidth(3),
              3 * child<QTableView>(list, "dbgrd1")->columnWidth(2));
    int used = 0;
    for (int c : list.model().visibleColumns()) used += child<QTableView>(list, "dbgrd1")->columnWidth(c);
    // The visible columns' widths add up exactly to the viewport width, so the stored widths are
    // stretched to fill the grid.
    EXPECT_EQ(used, child<QTableView>(list, "dbgrd1")->viewport()->width());
    QTest::mouseClick(child<QPushButton>(list, "btnexit"), Qt::LeftButton);
}

LANYI_INSTANTIATE_ENGINES(BackupWindows);
