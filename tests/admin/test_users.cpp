/*
 * Tests user and role administration on each engine, driving real widgets by object name. Role 1
 * and the admin user are protected on every path. Roles and users are deleted only when
 * unreferenced and the answer is yes. Passwords are stored only as hashes, and rights rows start
 * denied and are written all or nothing. Message boxes are answered in order from
 * ScriptedMessages, and each modal dialog is handled by a whenModal callback registered before the
 * click that opens it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "admin/frmlistactor.h"
#include "admin/frmlistuser.h"
#include "admin/usersroles.h"
#include "data/password.h"
#include "data/refusal.h"
#include "data/session.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class Users : public DbTest {
protected:
    // The rights-row hook is process-wide, so it is reset before the base tear-down; the hook set
    // in the failed-write test would otherwise throw in later tests.
    void TearDown() override {
        setRightsRowHook({});
        DbTest::TearDown();
    }
    // The name goes into both 角色代码 and 角色名称, so a lookup by either text finds the role; 排序 is 9
    // unless given.
    int addRole(const QString& name, int sort = 9) {
        return int(db().insert("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES (?, ?, ?)",
                               {name, name, sort}));
    }
    // Stores hashPassword of the password (empty by default) with a fixed 排序 of 5 and returns the
    // new ID.
    int addUser(const QString& name, int role, const QString& password = {}) {
        return int(db().insert("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES (?, ?, ?, 5)",
                               {name, hashPassword(password), role}));
    }
    // Returns the first column of each row as text, in the query's order.
    QStringList column(const QString& sql, const QVariantList& binds = {}) {
        QStringList out;
        for (const QSqlRecord& r : db().rows(sql, binds)) out << r.value(0).toString();
        return out;
    }
    int count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toInt(); }
    // Puts the list's current row on the record with that ID.
    static void goTo(TfrmBaseList& list, qint64 id) {
        // Scans every row; with no matching key the current row is left as it was and the check
        // below fails.
        for (int r = 0; r < list.model().rowCount(); ++r) {
            if (list.model().keyAt(r) == id) list.setCurrentRow(r);
        }
        ASSERT_EQ(list.model().keyAt(list.currentRow()), id);
    }
    ScriptedMessages msgs;
};

// Any dialog opening in f() counts; none is expected.
bool opensADialog(const std::function<void()>& f, QWidget* list) {
    // Registers a handler that closes any modal dialog over list, runs f, then drops the handlers
    // still waiting so they cannot catch a later dialog.
    bool opened = false;
    whenModal(
        [&](QDialog* d) {
            opened = true;
            d->done(0);
        },
        list);
    f();
    // The 30 ms wait lets a dialog opened through a queued event appear before the handler is
    // cancelled.
    QTest::qWait(30);
    cancelPendingModalHandlers();
    return opened;
}

TEST_P(Users, TheBuiltInRoleCannotBeChangedByAnyPathNorDeletedNorGivenRights) {
    // A second role, used at the end to show that the same key does open the edit dialog for any
    // role but 1.
    const int other = addRole("仓管");
    TfrmListActor list(session(), ListMode::Browse);
    list.show();
    // Role 1 is the built-in role; each path below must show its one message and open no dialog.
    goTo(list, 1);
    const struct {
        const char* path;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"button", [&] { child<QPushButton>(list, "btnEdit")->click(); }, "系统内置角色，不能修改！"},
        {"double click",
         [&] {
             const QPoint at = child<QTableView>(list, "dbgrd1")
                                   ->visualRect(child<QTableView>(list, "dbgrd1")->currentIndex())
                                   .center();
             // A double click is a press followed by a double-click press.
             QTest::mousePress(child<QTableView>(list, "dbgrd1")->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(child<QTableView>(list, "dbgrd1")->viewport(), Qt::LeftButton, {}, at);
         },
         "系统内置角色，不能修改！"},
        {"enter", [&] { QTest::keyClick(child<QTableView>(list, "dbgrd1"), Qt::Key_Return); },
         "系统内置角色，不能修改！"},
        {"delete", [&] { child<QPushButton>(list, "btnDelete")->click(); }, "系统内置角色，不能删除！"},
        {"rights", [&] { child<QPushButton>(list, "btnSetRight")->click(); },
         "系统管理员角色，拥有所有权限！"},
    };
    // Infos are cleared per case, so each path must produce exactly its own message.
    for (const auto& c : cases) {
        msgs.infos.clear();
        EXPECT_FALSE(opensADialog(c.act, &list)) << c.path;
        EXPECT_EQ(msgs.infos, QStringList{QString::fromUtf8(c.message)}) << c.path;
    }
    // No path asks a question: every refusal comes before any confirmation.
    EXPECT_TRUE(msgs.questions.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM 角色表 WHERE ID = 1"), 1);
    // The rights path wrote no rows for role 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 权限表"), 0);
    // The refusal also holds below the form: building the change statement for role 1 throws
    // Refusal.
    EXPECT_THROW(roleStatement(db(), EditMode::Change, 1, "x", "y"), Refusal);

    // Another role still opens by double click.
    goTo(list, other);
    // Return on another role's row opens a dialog, so the refusals above are specific to role 1.
    EXPECT_TRUE(
        opensADialog([&] { QTest::keyClick(child<QTableView>(list, "dbgrd1"), Qt::Key_Return); }, &list));
}

TEST_P(Users, ARoleIsDeletedWithItsRightsOnlyWhenNobodyHoldsItAndTheAnswerIsYes) {
    // held is referenced by a user, free only by its own rights rows, which must not count as
    // references.
    const int held = addRole("收银");
    const int free = addRole("临时");
    addUser("张三", held);
    // ensureRows gives free one row per module, and deleting the role must remove those rows with
    // it.
    RoleRights(db(), free).ensureRows();
    const int rows = count("SELECT COUNT(*) FROM 权限表 WHERE 角色ID = ?", {free});
    ASSERT_GT(rows, 0);
    TfrmListActor list(session(), ListMode::Browse);

    goTo(list, held);
    child<QPushButton>(list, "btnDelete")->click();
    // A referenced role is refused with an info and no question.
    EXPECT_EQ(msgs.infos, QStringList{"记录已被引用,不能被删除!"});
    EXPECT_TRUE(msgs.questions.isEmpty());

    goTo(list, free);
    // A no answer keeps the role and every one of its rights rows.
    msgs.answers << false;
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.questions, QStringList{"确定要删除吗"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM 角色表 WHERE ID = ?", {free}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 权限表 WHERE 角色ID = ?", {free}), rows);

    msgs.answers << true;
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 角色表 WHERE ID = ?", {free}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 权限表 WHERE 角色ID = ?", {free}), 0);
    // The deletion writes exactly one log entry under 模块 用户角色.
    EXPECT_EQ(column("SELECT 操作 FROM 系统日志 WHERE 模块 = '用户角色'"), QStringList{"删除记录"});
}

TEST_P(Users, AUserIsNotDeletedWhileBuiltInLoggedInOrNamedByDocumentsOrJournals) {
    const int role = addRole("仓管");
    const int me = addUser("李四", role);
    // me becomes the logged-in user, which triggers the current-user refusal.
    loginAs(TUser{me, "李四", 1});
    // userDeleteRefusal returns the message text, or an empty string when the delete may go ahead.
    EXPECT_EQ(userDeleteRefusal(session(), kAdminUserID), "管理员是系统内置帐号，不能删除！");
    EXPECT_EQ(userDeleteRefusal(session(), me), "当前登录用户，不能删除！");
    // For each table in tablesNamingUsers, a fresh user is named by one row there. 库存明细表 and
    // 帐户收支明细表 are filled through other columns; the rest take 单号 and 操作员ID.
    for (const QString& table : tablesNamingUsers()) {
        const int u = addUser("用户" + table, role);
        if (table == "库存明细表") {
            db().exec("INSERT INTO 库存明细表 (IOFlag, 操作员ID) VALUES (1, ?)", {u});
        } else if (table == "帐户收支明细表") {
            db().exec("INSERT INTO 帐户收支明细表 (操作员ID) VALUES (?)", {u});
        } else {
            db().exec(QString("INSERT INTO %1 (单号, 操作员ID) VALUES ('D1', ?)").arg(table), {u});
        }
        EXPECT_EQ(userDeleteRefusal(session(), u), "记录已被引用,不能被删除!") << table.toStdString();
    }
    const int unused = addUser("王五", role);
    EXPECT_EQ(userDeleteRefusal(session(), unused), "");

    // The list says the same and deletes only after "确定要删除吗".
    TfrmListUser list(session());
    // The list shows the same two refusals as infos, so questions stays empty until the third
    // click.
    goTo(list, kAdminUserID);
    child<QPushButton>(list, "btnDelete")->click();
    goTo(list, me);
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.infos, QStringList({"管理员是系统内置帐号，不能删除！", "当前登录用户，不能删除！"}));
    goTo(list, unused);
    msgs.answers << true;
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.questions, QStringList{"确定要删除吗"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM 用户表 WHERE ID = ?", {unused}), 0);
    // Both the admin (ID 1) and the logged-in user remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 用户表 WHERE ID IN (1, ?)", {me}), 2);
}

TEST_P(Users, TheUserDialogSetsAPasswordTypedTwiceAndNeverLoadsTheStoredOne) {
    const int role = addRole("仓管", 50);
    // All users get 排序 3 while the role has 50, so the expected 4 below follows from 用户表, not 角色表.
    db().exec("UPDATE 用户表 SET 排序 = 3");
    TfrmListUser list(session());
    list.show();

    // Queued before the click, this answers the "继续新增" question after the save; false ends adding.
    msgs.answers << false;  // no "继续新增"
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditUser*>(d);
        // chkPW is hidden when adding, because a new user always sets a password.
        EXPECT_FALSE(child<QCheckBox>(e, "chkPW")->isVisible());
        child<QLineEdit>(e, "edtName")->setText("赵六");
        child<QLineEdit>(e, "edtActor")->setText("仓");
        // lookUpRole resolves the partial text "仓" to the role, filling RoleID and replacing the
        // text with the full name.
        e->lookUpRole();
        EXPECT_EQ(e->RoleID, role);
        EXPECT_EQ(child<QLineEdit>(e, "edtActor")->text(), "仓管");
        child<QLineEdit>(e, "edtPW")->setText("Secret1");
        // The two passwords differ only in case, so the first save is refused and the dialog stays
        // open.
        child<QLineEdit>(e, "edtPW2")->setText("secret1");
        child<QPushButton>(e, "Button1")->click();
        EXPECT_TRUE(d->isVisible());
        child<QLineEdit>(e, "edtPW2")->setText("Secret1");
        child<QPushButton>(e, "Button1")->click();
    });
    child<QPushButton>(list, "btnAddNew")->click();
    EXPECT_EQ(msgs.infos.first(), "新密码不一致，请重新输入");
    const auto row = db().row("SELECT ID, 密码, 排序, 角色ID FROM 用户表 WHERE 用户名 = '赵六'");
    ASSERT_TRUE(row);
    const int id = row->value(0).toInt();
    // The stored value is a hash that verifyPassword accepts, never the plain text.
    EXPECT_NE(row->value(1).toString(), "Secret1");
    EXPECT_TRUE(verifyPassword("Secret1", row->value(1).toString()));
    EXPECT_EQ(row->value(2).toInt(), 4) << "the next 排序 of 用户表, not of 角色表";
    EXPECT_EQ(row->value(3).toInt(), role);

    // Changing the name keeps the password; the boxes start empty.
    goTo(list, id);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditUser*>(d);
        // When editing, the password boxes start empty and disabled, so saving without ticking
        // chkPW leaves the stored hash as it was.
        EXPECT_TRUE(child<QLineEdit>(e, "edtPW")->text().isEmpty());
        EXPECT_FALSE(child<QLineEdit>(e, "edtPW")->isEnabled());
        child<QLineEdit>(e, "edtName")->setText("赵六六");
        child<QPushButton>(e, "Button1")->click();
    });
    child<QPushButton>(list, "btnEdit")->click();
    EXPECT_TRUE(checkUserPassword(db(), id, "Secret1"));
    // Ticking "设置新密码" sets the new one, here an empty one.
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditUser*>(d);
        // Ticking chkPW with both boxes empty sets the password to the empty string.
        child<QCheckBox>(e, "chkPW")->setChecked(true);
        child<QPushButton>(e, "Button1")->click();
    });
    child<QPushButton>(list, "btnEdit")->click();
    EXPECT_TRUE(checkUserPassword(db(), id, ""));
    EXPECT_FALSE(checkUserPassword(db(), id, "Secret1"));
    EXPECT_EQ(column("SELECT 用户名 FROM 用户表 WHERE ID = ?", {id}), QStringList{"赵六六"});

    // A role text that matches nothing, and a name another user has.
    msgs.infos.clear();
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditUser*>(d);
        // A role text that matches nothing sets RoleID to 0 and gives the first info.
        child<QLineEdit>(e, "edtActor")->setText("不存在");
        e->lookUpRole();
        EXPECT_EQ(e->RoleID, 0);
        // The name of the admin account is refused on save and the dialog stays open; the queued
        // yes answers whatever the reject asks.
        child<QLineEdit>(e, "edtName")->setText("管理员");
        child<QLineEdit>(e, "edtActor")->setText("仓管");
        e->lookUpRole();
        child<QPushButton>(e, "Button1")->click();
        EXPECT_TRUE(d->isVisible());
        msgs.answers << true;
        d->reject();
    });
    child<QPushButton>(list, "btnEdit")->click();
    EXPECT_EQ(msgs.infos, QStringList({"无此角色代码或名称！", "用户名已存在！"}));
}

TEST_P(Users, OneRoleHasEveryRightAndANewRoleNoneUntilGranted) {
    const int role = addRole("仓管");
    // The default session has every right, while a user of a new role has none, even before any
    // rows exist.
    Session other(db(), TUser{2, "张三", role});
    for (const QString& m : {QStringLiteral("入库单"), QStringLiteral("系统参数")}) {
        EXPECT_TRUE(session().hasRight(m));
        EXPECT_FALSE(other.hasRight(m));
    }
    RoleRights r(db(), role);
    r.ensureRows();
    // ensureRows adds one denied row per module in rightModules, and a second call adds none.
    EXPECT_FALSE(other.hasRight("入库单")) << "rows are made denied";
    EXPECT_EQ(count("SELECT COUNT(*) FROM 权限表 WHERE 角色ID = ?", {role}), rightModules().size());
    r.ensureRows();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 权限表 WHERE 角色ID = ?", {role}), rightModules().size())
        << "a second opening adds nothing";
}

TEST_P(Users, AFailedWriteOfTheDefaultRightsIsReportedAndLeavesNoRows) {
    const int role = addRole("仓管");
    // The hook throws when it is passed 5, so the write fails after some default rows.
    setRightsRowHook([](int written) {
        if (written == 5) throw DbError("磁盘已满");
    });
    bool opened = false;
    whenModal([&](QDialog* d) {
        opened = true;
        d->done(0);
    });
    // The failure must surface as one info carrying the error text, open no dialog, and leave 权限表
    // empty, so the rows already written are undone.
    EditRights(session(), role, "仓管", nullptr);
    QTest::qWait(20);
    EXPECT_FALSE(opened);
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].contains("磁盘已满")) << msgs.infos[0].toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 权限表"), 0);
}

TEST_P(Users, TheRightsDialogFlipsSavesAndAsksAboutUnsavedChanges) {
    const int role = addRole("仓管");
    // Every rights row of the role exists and is denied before the dialog opens.
    RoleRights(db(), role).ensureRows();
    auto granted = [&] {
        return column("SELECT 模块名称 FROM 权限表 WHERE 角色ID = ? AND 有权限 = 1 ORDER BY 模块名称",
                      {role});
    };
    TfrmSetRight dlg(session(), role, "仓管");
    dlg.show();
    EXPECT_EQ(child<QLabel>(dlg, "lblActName")->text(), "仓管 权限设置");
    QTreeWidgetItem* root = child<QTreeWidget>(dlg, "tvRightType")->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "所有权限");
    QStringList categories;
    for (int i = 0; i < root->childCount(); ++i) categories << root->child(i)->text(0);
    // Under the 所有权限 root, the tree lists rightCategories in order, and the grid first shows every
    // module.
    EXPECT_EQ(categories, rightCategories()) << "the categories show at the first opening";
    EXPECT_EQ(child<QTableWidget>(dlg, "dbgrdRight")->rowCount(), rightModules().size());

    // Category 库房管理: double click flips without saving; moving away asks.
    QTreeWidgetItem* stock = root->child(int(categories.indexOf("库房管理")));
    child<QTreeWidget>(dlg, "tvRightType")->setCurrentItem(stock);
    ASSERT_EQ(child<QTableWidget>(dlg, "dbgrdRight")->item(0, 0)->text(), "入库单");
    child<QTableWidget>(dlg, "dbgrdRight")->setCurrentCell(0, 0);
    // flipCurrent changes only the grid mark; the database is untouched until a save.
    dlg.flipCurrent();
    EXPECT_EQ(child<QTableWidget>(dlg, "dbgrdRight")->item(0, 1)->text(), "√");
    EXPECT_TRUE(granted().isEmpty());
    msgs.answers << false;
    // Moving to another tree item with an unsaved flip asks first; no discards the flip.
    child<QTreeWidget>(dlg, "tvRightType")->setCurrentItem(root);
    EXPECT_EQ(msgs.questions, QStringList{"数据已修改，是否保存?"});
    EXPECT_TRUE(granted().isEmpty()) << "no drops the flip";

    child<QTreeWidget>(dlg, "tvRightType")->setCurrentItem(stock);
    // Back in 库房管理, the row is reloaded from the database and shows × again.
    EXPECT_EQ(child<QTableWidget>(dlg, "dbgrdRight")->item(0, 1)->text(), "×");
    child<QTableWidget>(dlg, "dbgrdRight")->setCurrentCell(0, 0);
    dlg.flipCurrent();
    msgs.answers << true;
    child<QTreeWidget>(dlg, "tvRightType")->setCurrentItem(root);
    EXPECT_EQ(granted(), QStringList{"入库单"}) << "yes saves it";

    // "修改权限" flips and saves at once; "选择全部"/"取消全部" the shown rows only.
    child<QTreeWidget>(dlg, "tvRightType")->setCurrentItem(stock);
    child<QTableWidget>(dlg, "dbgrdRight")->setCurrentCell(1, 0);
    // btnSelect flips the current row, here 出库单, and saves at once.
    child<QAbstractButton>(dlg, "btnSelect")->click();
    EXPECT_EQ(granted(), QStringList({"入库单", "出库单"}));
    // The unselect-all and select-all buttons act on the shown category only: 8 modules, none of
    // them 系统参数.
    child<QPushButton>(dlg, "btnUnSelectALL")->click();
    EXPECT_TRUE(granted().isEmpty());
    child<QPushButton>(dlg, "btnSelectAll")->click();
    EXPECT_EQ(granted().size(), 8);
    EXPECT_FALSE(granted().contains("系统参数"));

    // Leaving with an unsaved flip: no stays, yes saves and closes.
    msgs.questions.clear();
    child<QTableWidget>(dlg, "dbgrdRight")->setCurrentCell(0, 0);
    // Space flips row 0 (入库单) without saving, which makes leaving ask.
    QTest::keyClick(child<QTableWidget>(dlg, "dbgrdRight"), Qt::Key_Space);
    msgs.answers << false;
    // Escape with a no answer keeps the dialog open. The cancel button with a yes saves and
    // closes, leaving 7 of the 8 granted without 入库单.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    msgs.answers << true;
    child<QPushButton>(dlg, "btnCancel")->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(msgs.questions, QStringList({"数据未保存，确定要退出吗？", "数据未保存，确定要退出吗？"}));
    EXPECT_EQ(granted().size(), 7);
    EXPECT_FALSE(granted().contains("入库单"));
}

TEST_P(Users, ThePasswordChangeChecksTheOldOneExactlyAndStoresOnlyAHash) {
    const int role = addRole("仓管");
    const int id = addUser("张三", role, "Old-pw");
    loginAs(TUser{id, "张三", role});
    // Each case opens a fresh dialog. The old password is compared case-sensitively, and a refusal
    // keeps the dialog open with focus on the named field.
    const struct {
        const char* old;
        const char* new1;
        const char* new2;
        const char* message;
        const char* focus;
    } cases[] = {
        {"Old-pw", "a", "b", "新密码不一致，请重新输入", "edtNewPWD1"},
        {"old-pw", "new", "new", "旧密码不正确，请重新输入", "edtOldPWD"},
        {"Old-pw", "New-pw", "New-pw", "密码修改成功！", nullptr},
    };
    for (const auto& c : cases) {
        TfrmChangePWD dlg(session());
        dlg.show();
        msgs.infos.clear();
        child<QLineEdit>(dlg, "edtOldPWD")->setText(c.old);
        child<QLineEdit>(dlg, "edtNewPWD1")->setText(c.new1);
        child<QLineEdit>(dlg, "edtNewPWD2")->setText(c.new2);
        child<QPushButton>(dlg, "Button1")->click();
        EXPECT_EQ(msgs.infos, QStringList{QString::fromUtf8(c.message)});
        if (c.focus) {
            EXPECT_TRUE(dlg.isVisible());
            ASSERT_NE(dlg.focusWidget(), nullptr);
            EXPECT_EQ(dlg.focusWidget()->objectName(), c.focus);
        } else {
            EXPECT_FALSE(dlg.isVisible());
        }
    }
    // Only the third case changed the password, and the stored column holds a hash rather than the
    // new text.
    EXPECT_TRUE(session().checkPassword("New-pw"));
    EXPECT_FALSE(session().checkPassword("Old-pw"));
    EXPECT_FALSE(column("SELECT 密码 FROM 用户表 WHERE ID = ?", {id}).first().contains("New-pw"));
}

LANYI_INSTANTIATE_ENGINES(Users);

}  // namespace
