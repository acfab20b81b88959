// The backup list read at first sight: whole paths (the grid scrolls
// sideways rather than cut them) and 有/无 for a restore password.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

#include "admin/frmlistbfhf.h"
#include "backupfixture.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class BackupGrid : public BackupFixture {
protected:
    ScriptedMessages msgs;
};

// Two backups go in: a deep path with a password and a short one without. The grid must show the
// first path in full and show only whether each has a password.
TEST_P(BackupGrid, PathsShowWholeAndPasswordsAsYesOrNo) {
    const QString deep =
        dir.filePath("每月/第二季度/年中结算前/备份文件夹/岚驿进销存_总公司_2026年6月30日_月末");
    // Only the parent folders are made here. The backup writes the file itself, and a missing
    // folder makes it fail.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).path()));
    service->backup(database, deep, "月末", "pw");
    service->backup(database, dir.filePath("b"), "随手", "");
    TfrmListBFHF list(database, server->admin(), *catalog, ListMode::Select, BackupHooks{});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Rows follow the order the backups were made, so row 0 holds the password and row 1 does not.
    ASSERT_EQ(list.model().rowCount(), 2);
    const int path = list.model().fieldIndex("路径");
    const int pw = list.model().fieldIndex("还原密码");
    const QFontMetrics fm(child<QTableView>(list, "dbgrd1")->font());
    const QString whole = child<QTableView>(list, "dbgrd1")->model()->index(0, path).data().toString();
    EXPECT_TRUE(whole.endsWith("月末.QZB")) << qPrintable(whole);
    // The column must be strictly wider than the text's pixel advance in the grid's own font, so
    // it fits the longest path instead of eliding it.
    EXPECT_GT(child<QTableView>(list, "dbgrd1")->columnWidth(path), fm.horizontalAdvance(whole));
    EXPECT_EQ(child<QTableView>(list, "dbgrd1")->model()->index(0, pw).data().toString(), "有");
    EXPECT_EQ(child<QTableView>(list, "dbgrd1")->model()->index(1, pw).data().toString(), "无");
    shot(&list, "backup-grid");
}

LANYI_INSTANTIATE_ENGINES(BackupGrid);

}  // namespace
