/*
 * Checks the main window's action gate: an action whose module a role has no right to shows only
 * the no-right message and reaches no handler, while role 1 passes every gate. A list action
 * follows the right of its document, and the navigation buttons go through the same gate. An
 * action with no handler, or one that throws a database error, ends in a message rather than
 * escaping. Each test records handlers into `called`, switches user with loginAs, and reads what
 * was said from msgs.infos and msgs.questions.
 */
#include <gtest/gtest.h>

#include "data/database.h"
#include "fixture.h"
#include "mainwindow/frmdh.h"
#include "mainwindow/gui_activebutton.h"
#include "mainwindow/mainstate.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {
class Gate : public MainWindowTest {};
}  // namespace

// The clerk role is granted nothing, so every action naming a module must be refused. Logging in
// again on each pass means every action starts from a fresh clerk session, whatever the previous
// one did.
TEST_P(Gate, EveryGatedActionRefusesARoleWithoutTheRightAndOpensForRoleOne) {
    recordAllHandlers();
    const int clerk = addRole(QStringLiteral("仓管员"));
    const int logBefore = logCount();
    for (const ActionDef& a : actionTable()) {
        if (a.isSeparator() || a.moduleName().isEmpty()) continue;
        loginAs(TUser{2, QStringLiteral("张三"), clerk});
        msgs.infos.clear();
        called.clear();
        main->runAction(a.name);
        EXPECT_EQ(msgs.infos, QStringList{kNoRightMessage}) << a.name.toStdString();
        EXPECT_TRUE(called.isEmpty()) << a.name.toStdString();
        EXPECT_TRUE(msgs.questions.isEmpty()) << a.name.toStdString();
    }
    // Comparing the log count before and after the whole loop proves that no refused action wrote
    // a log entry.
    EXPECT_EQ(logCount(), logBefore) << "a refused action logs nothing";
    // The navigation panel is the only child window left, so none of the refused actions opened a
    // window of its own.
    EXPECT_EQ(main->childWindows().size(), 1) << "only the navigation panel";

    // Role 1 passes every gate: the action reaches its handler or its own checks.
    for (const ActionDef& a : actionTable()) {
        if (a.isSeparator() || a.moduleName().isEmpty()) continue;
        loginAs(TUser{1, QStringLiteral("管理员"), 1});
        msgs.infos.clear();
        called.clear();
        main->runAction(a.name);
        EXPECT_FALSE(msgs.infos.contains(kNoRightMessage)) << a.name.toStdString();
        // These three actions run checks of their own after the gate, so they may stop short of
        // their handler on these books. For them only the absence of the no-right message is
        // required.
        const QStringList ownChecks = {"actStartPD", "actEndPD", "actPOS"};
        if (!ownChecks.contains(a.name)) {
            EXPECT_EQ(called, QStringList{a.name}) << a.name.toStdString();
        }
    }
}

TEST_P(Gate, DocumentListsUseTheDocumentsRightAndUngatedActionsOpenForEveryone) {
    recordAllHandlers();
    const int clerk = addRole(QStringLiteral("仓管员"));
    // 入库单 is granted, and 出库单 is written as an explicit row with 有权限 = 0. So actInvokeList opens
    // on the 入库单 right, while ActListOutvoke is refused just like actOutvoke.
    grant(clerk, QStringLiteral("入库单"));
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, '出库单', 0)", {clerk});
    loginAs(TUser{2, QStringLiteral("张三"), clerk});
    const struct {
        const char* action;
        bool opens;
    } cases[] = {
        {"actInvoke", true},       {"actInvokeList", true}, {"actOutvoke", false},
        {"ActListOutvoke", false}, {"ChangePWD", true},     {"actSysLock", true},
        {"actUseful", false},      {"actSZType", false},    {"actSysLog", false},
    };
    for (const auto& c : cases) {
        called.clear();
        msgs.infos.clear();
        main->runAction(QString::fromUtf8(c.action));
        // An action that opens reaches exactly one handler. The no-right message appears exactly
        // when it does not open.
        EXPECT_EQ(called.size(), c.opens ? 1 : 0) << c.action;
        EXPECT_EQ(msgs.infos.contains(kNoRightMessage), !c.opens) << c.action;
    }
    // Role 0 has no right at all, but the ungated ones still open.
    loginAs(TUser{3, QStringLiteral("李四"), 0});
    called.clear();
    // actInvoke is refused for role 0, so `called` ends up holding only ChangePWD.
    main->runAction("actInvoke");
    main->runAction("ChangePWD");
    EXPECT_EQ(called, QStringList{"ChangePWD"});
}

// With only 部门 granted, the only page-4 button that reaches its handler is the one whose
// lanyiAction property is actDepart. Every other button must show the no-right message and call
// nothing.
TEST_P(Gate, NavigationButtonsPassTheSameGate) {
    recordAllHandlers();
    const int clerk = addRole(QStringLiteral("仓管员"));
    grant(clerk, QStringLiteral("部门"));
    loginAs(TUser{2, QStringLiteral("张三"), clerk});
    TfrmDH* nav = main->navigationPanel();
    ASSERT_NE(nav, nullptr);
    nav->ShowPage(4);
    const QList<TActiveButton*> buttons = nav->pageButtons(4);
    ASSERT_FALSE(buttons.isEmpty());
    for (TActiveButton* b : buttons) {
        called.clear();
        msgs.infos.clear();
        b->click();
        const QString action = b->property("lanyiAction").toString();
        if (action == QLatin1String("actDepart")) {
            EXPECT_EQ(called, QStringList{"actDepart"});
            EXPECT_TRUE(msgs.infos.isEmpty());
        } else {
            EXPECT_TRUE(called.isEmpty()) << action.toStdString();
            EXPECT_EQ(msgs.infos, QStringList{kNoRightMessage}) << action.toStdString();
        }
    }
}

// This test does not call recordAllHandlers, so actInvoke has no handler and reports that it is
// not yet open. A DbError thrown by a handler is caught and becomes one info message carrying its
// text. For actBF the fixed connection-error text replaces the thrown text entirely.
TEST_P(Gate, ActionsWithoutAWindowYetSayPlainlyAndErrorsDoNotEscape) {
    main->runAction("actInvoke");
    EXPECT_EQ(msgs.infos, QStringList{"“入库单”功能暂未开放。"});
    msgs.infos.clear();
    registerAction("actCK", [](Session&) { throw DbError(QStringLiteral("连接已断开")); });
    main->runAction("actCK");
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].contains(QStringLiteral("连接已断开"))) << msgs.infos[0].toStdString();
    // Backup and restore report a failure of theirs as a connection error.
    msgs.infos.clear();
    registerAction("actBF", [](Session&) { throw DbError(QStringLiteral("could not connect")); });
    main->runAction("actBF");
    EXPECT_EQ(msgs.infos, QStringList{"连接服务器出现错误!"});
}

LANYI_INSTANTIATE_ENGINES(Gate);
