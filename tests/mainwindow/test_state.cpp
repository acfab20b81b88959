/*
 * Tests how the main window handles sessions, the stocktaking flag, the go-live menu and the
 * period procedures, with every test parameterised through LANYI_INSTANTIATE_ENGINES. Each test
 * drives the window through startSession, runAction or action triggers, and queues yes/no answers
 * in msgs. It reads the outcome back from three places: the flags in 企业信息表, the six status panels
 * and 系统日志. blockCompanyUpdates installs a trigger that stays in the database until
 * unblockCompanyUpdates drops it, so any update of 企业信息表 fails while it is installed.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "data/database.h"
#include "fixture.h"
#include "mainwindow/mainstate.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Clearing first means an answer left over from an earlier step cannot be consumed by the next
// question; askYesNo takes answers in the order they were enqueued.
void answer(ScriptedMessages& m, std::initializer_list<bool> answers) {
    m.answers.clear();
    for (bool a : answers) m.answers.enqueue(a);
}

class MainState : public MainWindowTest {
protected:
    // Makes every UPDATE of 企业信息表 fail, as a broken connection would.
    void blockCompanyUpdates() {
        // PostgreSQL needs a separate plpgsql function for the trigger. CREATE OR REPLACE lets
        // blockCompanyUpdates run a second time in the same test, as it does later in the failure
        // test.
        if (db().isPostgres()) {
            db().exec(
                "CREATE OR REPLACE FUNCTION lanyi_block() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                "'blocked'; END $$ "
                "LANGUAGE plpgsql");
            db().exec(
                "CREATE TRIGGER block_company BEFORE UPDATE ON 企业信息表 FOR EACH ROW EXECUTE FUNCTION "
                "lanyi_block()");
        } else {
            // This is SQLite's inline RAISE(ABORT) form, which makes the updating statement fail
            // with the message 'blocked'.
            db().exec(
                "CREATE TRIGGER block_company BEFORE UPDATE ON 企业信息表 BEGIN SELECT RAISE(ABORT, "
                "'blocked'); END");
        }
    }
    void unblockCompanyUpdates() {
        // PostgreSQL's DROP TRIGGER needs the table name and SQLite's does not. Only the trigger
        // is dropped; lanyi_block stays behind.
        db().exec("DROP TRIGGER block_company" + QString(db().isPostgres() ? " ON 企业信息表" : ""));
    }
};

}  // namespace

TEST_P(MainState, FirstShowLogsInFillsTheStatusBarAndACancelledLogInWritesNothing) {
    loginAs(TUser{});  // as at start: nobody yet
    main->setStatusInfo({QStringLiteral("演示帐套"), QDate(2009, 1, 5)});
    // With no next user the log-in is cancelled, so startSession returns false and writes no log
    // row.
    nextUser.reset();
    const int before = logCount();
    EXPECT_FALSE(main->startSession());
    EXPECT_EQ(logCount(), before);
    // The panels run from 0 to 5 as operator, account set, system date, year, period and state,
    // the order the fresh list below checks.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(main->panelText(i), QString()) << "empty before a log-in: " << i;

    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    EXPECT_TRUE(main->startSession());
    EXPECT_EQ(db().scalar("SELECT 模块 || '/' || 操作 || '/' || 用户 FROM 系统日志 ORDER BY ID DESC LIMIT 1")
                  .toString(),
              "系统/进入/管理员");
    // A set that has not gone live leaves the year and period panels blank and shows 上线准备中.
    const QStringList fresh = {"操作员：管理员", "操作帐套：演示帐套", "系统日期：2009年01月05日",
                               "帐套年度:",      "帐套期间:",          "系统状态：上线准备中"};
    for (int i = 0; i < fresh.size(); ++i) EXPECT_EQ(main->panelText(i), fresh[i]) << i;

    // In each row, live is written to 期初 and counting to 盘点. The third row shows that with year 0
    // and 期初 0 both panels stay blank, even though 当前期间 is 5.
    const struct {
        int year, period, live, counting;
        const char* yearText;
        const char* periodText;
        const char* state;
    } cases[] = {
        {2009, 3, 1, 0, "帐套年度:2009", "帐套期间:3", "系统状态：正常"},
        {2009, 12, 1, 1, "帐套年度:2009", "帐套期间:12", "系统状态：盘点进行中"},
        {0, 5, 0, 0, "帐套年度:", "帐套期间:", "系统状态：上线准备中"},
    };
    for (const auto& c : cases) {
        db().exec("UPDATE 企业信息表 SET 当前年度 = ?, 当前期间 = ?, 期初 = ?, 盘点 = ?",
                  {c.year, c.period, c.live, c.counting});
        // nextUser is still set from the log-in above, so each restart logs in again and rereads
        // the flags.
        ASSERT_TRUE(main->startSession());
        EXPECT_EQ(main->panelText(3), QString::fromUtf8(c.yearText));
        EXPECT_EQ(main->panelText(4), QString::fromUtf8(c.periodText));
        EXPECT_EQ(main->panelText(5), QString::fromUtf8(c.state));
    }
}

TEST_P(MainState, ShowingTheWindowWithACancelledLogInClosesIt) {
    nextUser.reset();
    main->show();
    // The short wait lets the events queued by the first show run before the checks.
    QTest::qWait(50);
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(main->isVisible());
}

TEST_P(MainState, StocktakingStartsAndEndsWithTheChecksMessagesAndStatus) {
    recordAllHandlers();
    main->runAction("actStartPD");
    // Without 期初 the start is refused before any question is asked, and the flag stays 0.
    EXPECT_EQ(msgs.infos, QStringList{"期初设置尚未完成！"});
    EXPECT_EQ(flag("盘点"), 0);

    setFlag("期初", 1);
    msgs.infos.clear();
    answer(msgs, {false});
    main->runAction("actStartPD");
    EXPECT_EQ(flag("盘点"), 0) << "answered no";

    msgs.questions.clear();
    // The first yes confirms the start. The second accepts the offer of a new sheet, which is why
    // actBillPDD shows up in called.
    answer(msgs, {true, true});
    main->runAction("actStartPD");
    EXPECT_EQ(flag("盘点"), 1);
    EXPECT_EQ(msgs.questions, QStringList({"确定要启动盘点吗?", "盘点已启动!开始录入盘点单吗？"}));
    EXPECT_EQ(main->panelText(5), "系统状态：盘点");
    EXPECT_EQ(called, QStringList{"actBillPDD"}) << "a new stocktaking sheet";

    // While stocktaking runs the Part's refusals hold.
    const struct {
        const char* action;
        const char* message;
    } refused[] = {
        {"actStartPD", "已经是盘点状态！"},
        {"actMonthEndproc", "盘点进行状态中！不能进行月结！"},
        {"ActCancelMonthEndProc", "盘点进行状态中！不能进行取消月结！"},
        {"actPOS", "盘点进行状态中！不能进行前台零售！"},
    };
    // called stays empty for each entry, so every refusal comes before the action's handler runs.
    for (const auto& r : refused) {
        msgs.infos.clear();
        called.clear();
        main->runAction(QString::fromUtf8(r.action));
        EXPECT_EQ(msgs.infos, QStringList{QString::fromUtf8(r.message)}) << r.action;
        EXPECT_TRUE(called.isEmpty()) << r.action;
    }

    msgs.infos.clear();
    // A no keeps stocktaking running; the next call, answered yes, ends it.
    answer(msgs, {false});
    main->runAction("actEndPD");
    EXPECT_EQ(flag("盘点"), 1) << "answered no";
    answer(msgs, {true});
    main->runAction("actEndPD");
    EXPECT_EQ(flag("盘点"), 0);
    EXPECT_EQ(msgs.infos, QStringList{"盘点已结束!可以进行日常操作了!"});
    EXPECT_EQ(main->panelText(5), "系统状态：正常");

    msgs.infos.clear();
    main->runAction("actEndPD");
    EXPECT_EQ(msgs.infos, QStringList{"非盘点进行状态中!"});
    // Back to normal: the point of sale opens again.
    called.clear();
    main->runAction("actPOS");
    EXPECT_EQ(called, QStringList{"actPOS"});
}

TEST_P(MainState, AFailedUpdateKeepsTheFlagAndAFailureAfterTheStartIsReportedAsSuch) {
    setFlag("期初", 1);
    main->setStatusInfo({});
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    blockCompanyUpdates();
    answer(msgs, {true});
    // With updates blocked the flag cannot be written. The start reports its error, and the status
    // panel keeps 正常.
    main->runAction("actStartPD");
    EXPECT_EQ(msgs.infos, QStringList{"盘点启动出现错误!"});
    EXPECT_EQ(flag("盘点"), 0);
    EXPECT_EQ(main->panelText(5), "系统状态：正常");
    unblockCompanyUpdates();

    // The flag is set; the sheet fails to open: say that, not that the start failed.
    registerAction("actBillPDD", [](Session&) { throw DbError(QStringLiteral("盘点单表不可用")); });
    msgs.infos.clear();
    answer(msgs, {true, true});
    main->runAction("actStartPD");
    EXPECT_EQ(flag("盘点"), 1);
    EXPECT_EQ(main->panelText(5), "系统状态：盘点");
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].startsWith(QStringLiteral("盘点已启动"))) << msgs.infos[0].toStdString();
    EXPECT_TRUE(msgs.infos[0].contains(QStringLiteral("盘点单表不可用")));

    // Ending fails the same way: the error is reported and 盘点 stays 1.
    blockCompanyUpdates();
    msgs.infos.clear();
    answer(msgs, {true});
    main->runAction("actEndPD");
    EXPECT_EQ(msgs.infos, QStringList{"结束盘点出现错误!"});
    EXPECT_EQ(flag("盘点"), 1);
}

namespace {
// Another workstation starts stocktaking while this one is asking.
class RacingMessages : public ScriptedMessages {
public:
    std::function<void()> onQuestion;
    bool askYesNo(const QString& text) override {
        // onQuestion runs before each answer, so the other connection's change lands while the
        // confirmation is still open.
        if (onQuestion) onQuestion();
        return ScriptedMessages::askYesNo(text);
    }
};
}  // namespace

TEST_P(MainState, AStartRacedByAnotherWorkstationIsRefused) {
    setFlag("期初", 1);
    RacingMessages racing;
    auto other = server->admin().openDatabase(database);
    // The other connection sets 盘点 after the check that 期初 is done but before the yes arrives, and
    // the start then refuses with the already-stocktaking message.
    racing.onQuestion = [&] { other->exec("UPDATE 企业信息表 SET 盘点 = 1"); };
    answer(racing, {true, true});
    main->runAction("actStartPD");
    EXPECT_EQ(racing.infos, QStringList{"已经是盘点状态！"});
    // Only the confirmation was asked; the offer of a sheet never came.
    EXPECT_EQ(racing.questions.size(), 1) << "no offer of a sheet";
}

TEST_P(MainState, GoLiveMenuFollowsTheBookAndGatesTheMatchingModule) {
    const int clerk = addRole(QStringLiteral("会计"));
    // The clerk holds only the right to finish go-live, not to cancel it.
    grant(clerk, QStringLiteral("期初库存设置完成"));
    loginAs(TUser{2, QStringLiteral("张三"), clerk});
    main->RefreshGoLiveMenu();
    EXPECT_EQ(main->action("N18")->text(), "期初设置完成");
    // The go-live dialog goes live; afterwards the caption and the period follow.
    registerAction("actQCOver", [this](Session&) {
        db().exec("UPDATE 企业信息表 SET 期初 = 1, 当前年度 = 2009, 当前期间 = 1");
    });
    main->action("N18")->trigger();
    EXPECT_EQ(flag("期初"), 1);
    EXPECT_EQ(main->action("N18")->text(), "取消期初设置完成");
    EXPECT_EQ(main->panelText(3), "帐套年度:2009");
    EXPECT_EQ(main->panelText(4), "帐套期间:1");
    // Cancelling needs its own right.
    bool cancelled = false;
    registerAction("actCancelQcOver", [&](Session&) { cancelled = true; });
    main->action("N18")->trigger();
    EXPECT_FALSE(cancelled);
    // The missing right stops the cancel before its handler runs, and the no-right message is
    // shown.
    EXPECT_EQ(msgs.infos, QStringList{kNoRightMessage});
    grant(clerk, QStringLiteral("取消期初库存设置完成"));
    main->action("N18")->trigger();
    EXPECT_TRUE(cancelled);
}

TEST_P(MainState, PeriodProceduresReportTheirOutcomeAndTheYearEndEndsTheProgram) {
    bool ended = false;
    // The handler replaces real termination, so the year-end case can be observed without ending
    // the test run.
    main->setTerminateHandler([&] { ended = true; });
    const struct {
        const char* action;
        bool ok;
        const char* message;
        bool ends;
    } cases[] = {
        {"actMonthEndproc", true, "月终结存成功！", false},
        {"actMonthEndproc", false, "月终结存未完成！", false},
        {"ActCancelMonthEndProc", true, "取消月终结存已完成！", false},
        {"ActCancelMonthEndProc", false, "取消月终结存未完成！", false},
        {"actYearEndProc", false, "年终结存失败！", false},
        {"actYearEndProc", true, "年终结存完成！请重新启动系统进入新帐套！", true},
    };
    // Each successful procedure raises 当前期间 by one before writing it: the first case writes 2 and
    // the third writes 3, and the period panel is checked against that value.
    int period = 1;
    for (const auto& c : cases) {
        ended = false;
        msgs.infos.clear();
        ActionRegistration r;
        // ok is captured by value because c changes between iterations.
        r.procedure = [&, ok = c.ok](Session&) {
            if (ok) db().exec("UPDATE 企业信息表 SET 当前年度 = 2009, 当前期间 = ?", {++period});
            return ok;
        };
        registerAction(QString::fromUtf8(c.action), r);
        main->runAction(QString::fromUtf8(c.action));
        EXPECT_EQ(msgs.infos, QStringList{QString::fromUtf8(c.message)}) << c.action << c.ok;
        EXPECT_EQ(ended, c.ends) << c.action << c.ok;
        if (c.ok && !c.ends) {
            EXPECT_EQ(main->panelText(4), QStringLiteral("帐套期间:%1").arg(period)) << c.action;
        }
        // Unregistering lets the next case register its own procedure under the same action name.
        unregisterAction(QString::fromUtf8(c.action));
    }
}

LANYI_INSTANTIATE_ENGINES(MainState);
