/*
 * Checks the system log list form and clearSystemLog on each engine. The list logs its own
 * opening, hides the add button and pnl1, and keeps its filter; clearing asks first, empties 系统日志
 * whatever the filter, then logs who cleared it.
 */
#include <gtest/gtest.h>

#include "admin/frmlistsyslog.h"
#include "admin/systemlog.h"
#include "data/session.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class SysLog : public DbTest {
protected:
    // Reads every log row in ID order as "模块/操作/用户", so a test can compare the whole table at
    // once.
    QStringList entries() {
        QStringList out;
        for (const QSqlRecord& r : db().rows("SELECT 模块, 操作, 用户 FROM 系统日志 ORDER BY ID"))
            out << r.value(0).toString() + "/" + r.value(1).toString() + "/" + r.value(2).toString();
        return out;
    }
    ScriptedMessages msgs;
};

TEST_P(SysLog, TheListShowsItsOwnEntryAndClearingRemovesEveryRowWhateverTheFilter) {
    session().log("入库单", "审核单据");
    session().log("系统", "进入");
    TfrmListSysLog list(session());
    list.show();
    EXPECT_EQ(child<QLabel>(list, "lblTitle")->text(), "系统日志");
    EXPECT_EQ(child<QPushButton>(list, "btnDelete")->text(), "清除&D");
    EXPECT_FALSE(child<QPushButton>(list, "btnAddNew")->isVisible());
    EXPECT_FALSE(child<QFrame>(list, "pnl1")->isVisible());
    // There are three rows: the two logged above plus the one the list wrote on opening, which is
    // row 2.
    ASSERT_EQ(list.model().rowCount(), 3);
    EXPECT_EQ(list.model().value(2, "模块").toString(), "系统日志");
    EXPECT_EQ(list.model().value(2, "操作").toString(), "进入");

    list.controller().applyFilter(SqlCondition{"模块 = ?", {"入库单"}});
    ASSERT_EQ(list.model().rowCount(), 1);

    // A no answer leaves all three rows, and the question is asked even though the filter shows
    // one row.
    msgs.answers << false;
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.questions, QStringList{"确定要清除所有系统日志吗？"});
    EXPECT_EQ(entries().size(), 3);

    msgs.answers << true;
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.infos, QStringList{"系统日志已清除完毕!"});
    // Only the clear's own entry remains, written under the default session's user 管理员.
    EXPECT_EQ(entries(), QStringList{"系统日志/清除/管理员"});
    EXPECT_EQ(list.model().rowCount(), 0) << "the filter still holds";
}

TEST_P(SysLog, ClearingAnEmptyLogLeavesTheOneEntry) {
    db().exec("DELETE FROM 系统日志");
    loginAs(TUser{7, "张三", 1});
    clearSystemLog(session());
    EXPECT_EQ(entries(), QStringList{"系统日志/清除/张三"});
}

LANYI_INSTANTIATE_ENGINES(SysLog);

}  // namespace
