/*
 * Sets up a main window over the test database for main-window tests. SetUp builds the action
 * scope, installs a log-in handler that logs in as nextUser when one is set, then creates the
 * window on the data module. TearDown undoes these steps in reverse. The helpers add roles and
 * grants, read and set company-info flags, and count log rows.
 */
#pragma once
// A main window on a fresh account set, with a scripted log-in and message
// boxes, and every action answered by a recording handler.

#include <QMap>
#include <QStringList>
#include <memory>

#include "data/datamodule.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/frmmain.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"

namespace lanyi::test {

class MainWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped or failed database setup leaves the actions, the handler and the window unset.
        if (IsSkipped() || HasFatalFailure()) return;
        actions = std::make_unique<ScopedActions>();
        // Every log-in attempt is counted, and with nextUser empty the log-in fails and no user is
        // set.
        setLoginHandler([this](QWidget*) {
            ++logins;
            if (!nextUser) return false;
            loginAs(*nextUser);
            return true;
        });
        main = std::make_unique<TfrmMain>();
        main->setDataModule(dm.get());
    }
    void TearDown() override {
        // The window goes first, then the handler and actions, then the database.
        main.reset();
        setLoginHandler({});
        actions.reset();
        DbTest::TearDown();
    }

    // Every action of the table gets a handler that only records its call.
    void recordAllHandlers() {
        for (const ActionDef& a : actionTable()) {
            if (a.isSeparator()) continue;
            // The name is captured by value, so each handler records its own action.
            registerAction(a.name, [this, n = a.name](Session&) { called << n; });
        }
    }
    int addRole(const QString& name) {
        return int(
            db().insert("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES (?, ?, 9)", {name, name}));
    }
    void grant(int role, const QString& module) {
        db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, ?, 1)", {role, module});
    }
    // The column name is spliced into the SQL text rather than bound, so it must name a real
    // column.
    int flag(const char* column) {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM 企业信息表").arg(QString::fromUtf8(column)))
            .toInt();
    }
    void setFlag(const char* column, int value) {
        db().exec(QStringLiteral("UPDATE 企业信息表 SET %1 = ?").arg(QString::fromUtf8(column)), {value});
    }
    int logCount() { return db().scalar("SELECT COUNT(*) FROM 系统日志").toInt(); }

    std::unique_ptr<ScopedActions> actions;
    ScriptedMessages msgs;
    std::unique_ptr<TfrmMain> main;
    QStringList called;
    std::optional<TUser> nextUser;
    int logins = 0;
};

}  // namespace lanyi::test
