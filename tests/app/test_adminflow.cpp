/*
 * Drives the main window through administrator work under each database engine. An administrator
 * creates a role and a user, that user logs in, and the test checks refused and allowed actions on
 * this connection and a second one. It then locks and unlocks the system, sets parameters as user
 * 1, and reads the system log. Each modal dialog is handled by a callback registered with
 * whenModal before the action that opens it. Message-box answers are queued in msgs.answers in
 * advance, and the texts shown are collected in msgs.infos for the checks.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "admin/frmlistactor.h"
#include "admin/frmlistuser.h"
#include "admin/frmsystemedit.h"
#include "app/gui_registerall.h"
#include "app/login.h"
#include "data/parameters.h"
#include "framework/gui_screenlock.h"
#include "mainwindow/fixture.h"
#include "support/modal.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class AdminFlow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Returning here keeps a skipped or broken fixture from registering actions; the
        // registration has to follow the base SetUp so that runAction finds its handlers.
        if (IsSkipped() || HasFatalFailure()) return;
        registerAllActions(ProgramContext{});
    }
    template <class W>
    W* child(const QString& key) {
        // qobject_cast gives null when the window is missing or of another type, so callers assert
        // on null.
        return qobject_cast<W*>(main->findChildWindow(key));
    }
    // Every matching row becomes current in turn, so with duplicate values the last match wins;
    // with no match the current row is left unchanged.
    static void selectRow(TfrmBaseList& list, const QString& field, const QString& value) {
        for (int r = 0; r < list.model().rowCount(); ++r) {
            if (list.model().value(r, field).toString() == value) list.setCurrentRow(r);
        }
    }
};

// The administrator makes a role with stock rights only and a user in it;
// that user gets the stock functions and nothing else, on another
// connection too; the owner sets the parameters before go-live; the log
// says who did what; the lock holds until the password is typed.
TEST_P(AdminFlow, ARoleWithStockRightsOnlyAndItsUserFromStartToLock) {
    main->runAction("actActor");
    auto* roles = child<TfrmListActor>("TfrmListActor");
    ASSERT_NE(roles, nullptr);
    // The answer is queued before the click because the question is asked while the click is still
    // running.
    msgs.answers << false;  // no "继续新增"
    // Registered before the click because the dialog is modal and the click returns only after
    // this callback closes it.
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditActor*>(d);
        QTest::keyClicks(lanyi::test::child<QLineEdit>(e, "edtNumber"), "02");
        QTest::keyClick(lanyi::test::child<QLineEdit>(e, "edtNumber"), Qt::Key_Return);  // Enter moves on
        lanyi::test::child<QLineEdit>(e, "edtName")->insert("仓管");  // typed text; QTest types ASCII only
        shot(d, "role_dialog");
        lanyi::test::child<QPushButton>(e, "Button1")->click();
    });
    lanyi::test::child<QPushButton>(roles, "btnAddNew")->click();
    selectRow(*roles, "角色名称", "仓管");
    // The key of the row found by name is the new role's ID; it is compared with the logged-in
    // user's RoleID further down.
    const int role = int(roles->model().keyAt(roles->currentRow()));
    ASSERT_GT(role, 1);
    shot(roles, "role_list");

    whenModal([&](QDialog* d) {
        auto* r = static_cast<TfrmSetRight*>(d);
        QTreeWidgetItem* root = lanyi::test::child<QTreeWidget>(r, "tvRightType")->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            // Only the children of the first top-level item are searched; if no text matches, the
            // current item stays where it was.
            if (root->child(i)->text(0) == "库房管理")
                lanyi::test::child<QTreeWidget>(r, "tvRightType")->setCurrentItem(root->child(i));
        }
        lanyi::test::child<QPushButton>(r, "btnSelectAll")->click();
        shot(d, "rights_dialog");
        lanyi::test::child<QPushButton>(r, "btnCancel")->click();
    });
    lanyi::test::child<QPushButton>(roles, "btnSetRight")->click();

    main->runAction("actUser");
    auto* users = child<TfrmListUser>("TfrmListUser");
    ASSERT_NE(users, nullptr);
    msgs.answers << false;
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditUser*>(d);
        lanyi::test::child<QLineEdit>(e, "edtName")->insert("小王");
        QTest::keyClicks(lanyi::test::child<QLineEdit>(e, "edtPW"), "wang");
        QTest::keyClicks(lanyi::test::child<QLineEdit>(e, "edtPW2"), "wang");
        lanyi::test::child<QLineEdit>(e, "edtActor")->insert("仓管");
        e->lookUpRole();
        shot(d, "user_dialog");
        lanyi::test::child<QPushButton>(e, "Button1")->click();
    });
    lanyi::test::child<QPushButton>(users, "btnAddNew")->click();
    shot(users, "user_list");
    // Any permission refusal here would mean the administrator's own adding of the user was
    // refused.
    ASSERT_EQ(msgs.infos.count("无此项目操作权限！"), 0);

    // 小王 logs in with his password.
    const auto entries = loginUsers(db());
    std::optional<LoginEntry> wang;
    for (const LoginEntry& e : entries) {
        // If no entry matches, wang stays empty and the next assertion stops the test.
        if (e.name == "小王") wang = e;
    }
    ASSERT_TRUE(wang);
    LoginAttempts attempts(db());
    // The same LoginAttempts object takes both tries: the password with a capital first letter is
    // refused before the correct one is accepted.
    EXPECT_EQ(attempts.attempt(wang, "Wang"), LoginAttempts::Outcome::WrongPassword);
    ASSERT_EQ(attempts.attempt(wang, "wang"), LoginAttempts::Outcome::LoggedIn);
    loginAs(loggedInUser(db(), *wang));
    EXPECT_EQ(session().user().RoleID, role);

    msgs.infos.clear();
    main->runAction("actSystem");
    main->runAction("actUser");
    // Each refused action adds its own message, so two refusals give two entries in order.
    EXPECT_EQ(msgs.infos, QStringList({"无此项目操作权限！", "无此项目操作权限！"}));
    msgs.infos.clear();
    bool opened = false;
    registerAction("actInvoke", [&](Session&) { opened = true; });  // the gate, not the slip window
    main->runAction("actInvoke");
    EXPECT_TRUE(opened);
    EXPECT_FALSE(msgs.infos.contains("无此项目操作权限！"));
    // Another workstation sees the same rights at its next action.
    auto other = server->admin().openDatabase(database);
    Session there(*other, session().user());
    EXPECT_TRUE(there.hasRight("入库单"));
    EXPECT_TRUE(there.hasRight("月终结存"));
    EXPECT_FALSE(there.hasRight("系统参数"));
    EXPECT_FALSE(there.hasRight("当前库存表"));

    // The lock holds until 小王's own password.
    msgs.infos.clear();
    whenModal([&](QDialog* d) {
        auto* lock = static_cast<TfrmSysLock*>(d);
        EXPECT_EQ(lanyi::test::child<QLabel>(lock, "Label2")->text(), "系统被小王锁定");
        shot(d, "lock");
        QTest::keyClick(lanyi::test::child<QWidget>(lock, "Edit1"), Qt::Key_Escape);
        // The administrator's password must be refused while 小王 holds the lock; locked() is
        // checked right after.
        QTest::keyClicks(lanyi::test::child<QWidget>(lock, "Edit1"), "Pw-admin");
        QTest::keyClick(lanyi::test::child<QWidget>(lock, "Edit1"), Qt::Key_Return);
        EXPECT_TRUE(lock->locked());
        QTest::keyClicks(lanyi::test::child<QWidget>(lock, "Edit1"), "wang");
        QTest::keyClick(lanyi::test::child<QWidget>(lock, "Edit1"), Qt::Key_Return);
        if (lock->locked()) {  // never hang on a failed check
            ADD_FAILURE() << "still locked";
            lanyi::test::child<QLineEdit>(lock, "Edit1")->setText("wang");
            lock->tryUnlock();
        }
    });
    main->runAction("actSysLock");
    // Exactly one message: the administrator's password was refused, and Escape added nothing.
    EXPECT_EQ(msgs.infos, QStringList{"密码不正确！"});

    // The owner: negative stock off and four decimals, before go-live.
    loginAs(TUser{1, "管理员", 1});
    whenModal([&](QDialog* d) {
        auto* p = static_cast<TfrmSystemEdit*>(d);
        EXPECT_TRUE(lanyi::test::child<QWidget>(p, "Edit1")->isEnabled());
        lanyi::test::child<QCheckBox>(p, "chk1")->setChecked(false);
        lanyi::test::child<QSpinBox>(p, "Edit1")->setValue(4);
        shot(d, "parameters");
        lanyi::test::child<QPushButton>(p, "Button1")->click();
    });
    main->runAction("actSystem");
    // Read through the second connection, so the saved values are checked, not the dialog's.
    const Parameters params = Parameters::read(*other);
    EXPECT_FALSE(params.allowNegativeStock);
    EXPECT_EQ(params.decimals, 4);

    // Who did what.
    QStringList log;
    for (const QSqlRecord& r :
         db().rows("SELECT 用户, 模块, 操作 FROM 系统日志 WHERE 操作 LIKE '%保存%' ORDER BY ID"))
        log << r.value(0).toString() + ":" + r.value(1).toString() + ":" + r.value(2).toString();
    EXPECT_EQ(log, QStringList({"管理员:新增用户角色:新增并保存记录", "管理员:新增用户:新增并保存记录",
                                "管理员:修改参数:修改并保存记录"}));
}

// Checks the object name of each dialog and closes it with done(0); the system log is a child
// window rather than a modal one, so it is looked up afterwards.
TEST_P(AdminFlow, CompanyAndPasswordDialogsOpenFromTheirActions) {
    whenModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TfrmCompanyInfo");
        shot(d, "company");
        d->done(0);
    });
    main->runAction("ActCompanyInfo");
    whenModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "frmChangePWD");
        shot(d, "change_password");
        d->done(0);
    });
    main->runAction("ChangePWD");
    main->runAction("actSysLog");
    QWidget* log = main->findChildWindow("TfrmListSysLog");
    ASSERT_NE(log, nullptr);
    shot(log, "system_log");
}

// Runs each AdminFlow test once per configured database engine.
LANYI_INSTANTIATE_ENGINES(AdminFlow);

}  // namespace
