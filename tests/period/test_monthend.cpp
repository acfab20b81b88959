// The month-end close and its reversal on both engines: what the close
// carries, what blocks it, the order in which reversals reopen periods, and
// that a reversal leaves every balance as it was before the period.

#include <QSemaphore>
#include <QTextStream>
#include <QThread>
#include <string_view>

#include "app/cli.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "inventory/stocktaking.h"
#include "ledger/ledger.h"
#include "period/monthend.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class MonthEndTest : public BooksTest {
protected:
    void TearDown() override {
        setFaultHook({});
        setPostingHook({});
        BooksTest::TearDown();
    }
    int count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toInt(); }
    MonthEnd monthEnd() { return MonthEnd(dm->session()); }
    // Closes the open period into the next one. The closing day lies before
    // the test documents' date (06-15), so they stay inside the new period.
    void close(int nextYear, int nextPeriod, const QDate& on = QDate(2026, 6, 10)) {
        const Outcome o = monthEnd().CloseMonth(nextYear, nextPeriod, on);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        year = nextYear;
        period = nextPeriod;
    }
    void reopen() {
        const Outcome o = monthEnd().ReopenMonth();
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        const OpenPeriodInfo now = monthEnd().openPeriod();
        year = now.year;
        period = now.period;
    }
    std::pair<int, int> openPeriod() {
        const OpenPeriodInfo i = monthEnd().openPeriod();
        return {i.year, i.period};
    }
};

TEST_P(MonthEndTest, CloseCarriesEveryBalanceIncludingZeroRows) {
    const int w = warehouse("总仓"), g = product("A01"), h = product("A02");
    goLive({{w, g, 4, 2.5}});
    receive(w, {{h, 2, 3}});
    issue(w, {{h, 2, 3}});  // empties A02: a zero row
    ASSERT_TRUE(monthEnd().CloseMonth(2026, 7, QDate(2026, 6, 10)).ok);
    EXPECT_EQ(openPeriod(), std::make_pair(2026, 7));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表 WHERE 年度 = 2026 AND 期间 = 6 AND 终止日期 = ?",
                    {sqlDate(QDate(2026, 6, 10))}),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表 WHERE 年度 = 2026 AND 期间 = 7 AND 起始日期 = ? AND "
                    "终止日期 IS NULL",
                    {sqlDate(QDate(2026, 6, 10))}),
              1);
    period = 7;
    const Figures a = figures(w, g), b = figures(w, h);
    EXPECT_TRUE(a.exists && b.exists);
    EXPECT_EQ(a.openQty, 4);
    EXPECT_EQ(a.openAmt, 10);
    EXPECT_EQ(a.inQty + a.outQty + a.inAmt + a.outAmt, 0);
    EXPECT_EQ(a.closeAmt, 10);
    EXPECT_EQ(b.openQty + b.openAmt + b.closeQty + b.closeAmt, 0);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM 库存明细表 WHERE 年度 = 2026 AND 期间 = 7 AND 业务类型 = '期初库存' "
              "AND 单号 IS NULL"),
        2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = '库房管理' AND 操作 = '月终结存'"), 1);
    // The new period posts on the carried rows.
    receive(w, {{g, 1, 2.5}});
    EXPECT_EQ(figures(w, g).closeQty, 5);
    expectConsistent();
}

TEST_P(MonthEndTest, CloseWithoutMovementsCarriesNothing) {
    goLive();
    ASSERT_TRUE(monthEnd().CloseMonth(2027, 1, QDate(2026, 6, 1)).ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存汇总表") + count("SELECT COUNT(*) FROM 库存明细表"), 0);
    // Closed and reopened on the same day: start and end are equal.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表 WHERE 起始日期 = ?", {sqlDate(QDate(2026, 6, 1))}), 2);
    EXPECT_EQ(openPeriod(), std::make_pair(2027, 1));
    expectConsistent();
}

TEST_P(MonthEndTest, CloseRefusalsChangeNothing) {
    const int w = warehouse("总仓"), g = product("A01");
    EXPECT_EQ(monthEnd().CloseMonth(2026, 7).message, QStringLiteral("期初设置尚未完成！"));
    goLive({{w, g, 1, 1}});
    struct Case {
        int year, period;
        const char* refusal;
    } cases[] = {
        {2025, 12, "结存年度不能小于当前年度！"},
        {2026, 6, "结存期间必须大于当前期间！"},
        {2026, 5, "结存期间必须大于当前期间！"},
        {2026, 101, "期间输入有误！"},
        {3001, 1, "年度输入有误！"},
    };
    const QString before = ledgerSnapshot();
    for (const Case& c : cases) {
        const Outcome o = monthEnd().CloseMonth(c.year, c.period);
        EXPECT_EQ(o.message, QString::fromUtf8(c.refusal)) << c.year << "/" << c.period;
        EXPECT_TRUE(o.precondition);
    }
    // Another workstation moved the period after this one showed it.
    EXPECT_EQ(monthEnd().CloseMonth(2026, 8, QDate(2026, 6, 10), PeriodKey{2026, 5}).message,
              QStringLiteral("当前期间已被其他工作站改变，请重新打开窗口！"));
    ASSERT_TRUE(startStocktaking(dm->session()).ok);
    EXPECT_EQ(monthEnd().CloseMonth(2026, 7).message, QStringLiteral("盘点进行状态中！不能进行月结！"));
    EXPECT_EQ(monthEnd().ReopenMonth().message, QStringLiteral("盘点进行状态中！不能进行取消月结！"));
    db().exec("UPDATE 企业信息表 SET 盘点 = 0");
    EXPECT_EQ(monthEnd().ReopenMonth().message, QStringLiteral("尚未结帐！"));
    EXPECT_EQ(ledgerSnapshot(), before);
    EXPECT_EQ(openPeriod(), std::make_pair(2026, 6));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表"), 1);
    // A later year takes any period, the first one too.
    close(2027, 1);
    expectConsistent();
}

// Any unapproved document blocks the close, whatever its type and period,
// and one saved by another workstation after the first look is found again
// inside the close.
TEST_P(MonthEndTest, AnUnapprovedDocumentBlocksTheClose) {
    const int w = warehouse("总仓"), g = product("A01"), c = partner("客户");
    goLive({{w, g, 5, 1}});
    const QString kUnapproved = QStringLiteral("有未审核单据，不能进行月终结存！");
    for (const char* type : {"入库单", "销售出货单"}) {
        const QString no = std::string_view(type) == "入库单"
                               ? slip(true, w, {{g, 1, 1}})
                               : tradeBill(QString::fromUtf8(type), w, c, {{g, 1, 2}});
        // Dated in another period: still blocks.
        db().exec(
            QStringLiteral("UPDATE %1 SET 年度 = 2026, 期间 = 9 WHERE 单号 = ?").arg(QString::fromUtf8(type)),
            {no});
        EXPECT_EQ(monthEnd().CloseMonth(2026, 7).message, kUnapproved) << type;
        db().exec(QStringLiteral("DELETE FROM %1子表").arg(QString::fromUtf8(type)));
        db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(type)));
    }
    // Saved between the dialog's check and the close's transaction.
    setFaultHook([&](const QString& s) {
        if (s == QStringLiteral("month-end-checked")) slip(false, w, {{g, 1, 1}});
    });
    const Outcome o = monthEnd().CloseMonth(2026, 7);
    setFaultHook({});
    EXPECT_EQ(o.message, kUnapproved);
    EXPECT_EQ(openPeriod(), std::make_pair(2026, 6));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存汇总表 WHERE 期间 = 7"), 0);
    expectConsistent();
}

// Two closes, then two reversals: each reversal reopens the latest period
// before the open one and leaves the books as they were before its close.
TEST_P(MonthEndTest, ReversalsReopenPeriodsInTurn) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 10, 1}});
    issue(w, {{g, 2, 1}});
    const QString inSix = ledgerSnapshot();
    close(2026, 7);
    receive(w, {{g, 5, 1.2}});
    const QString inSeven = ledgerSnapshot();
    close(2026, 8, QDate(2026, 6, 12));
    issue(w, {{g, 1, 1}});
    expectConsistent();

    reopen();
    EXPECT_EQ(std::make_pair(year, period), std::make_pair(2026, 7));
    EXPECT_EQ(ledgerSnapshot(), inSeven);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表 WHERE 年度 = 2026 AND 期间 = 7 AND 终止日期 IS NULL"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表"), 2);
    expectConsistent();

    reopen();
    EXPECT_EQ(std::make_pair(year, period), std::make_pair(2026, 6));
    EXPECT_EQ(ledgerSnapshot(), inSix);
    EXPECT_EQ(figures(w, g).curQty, 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 出库单"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 入库单") + count("SELECT COUNT(*) FROM 入库单子表"), 0);
    EXPECT_EQ(monthEnd().ReopenMonth().message, QStringLiteral("尚未结帐！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '取消月终结存'"), 2);
    expectConsistent();

    // Closing again after the reversals goes on as before.
    close(2026, 7);
    receive(w, {{g, 1, 1}});
    expectConsistent();
}

// The reversal takes the period's purchases, sales and vouchers back out of
// the partner and account balances and deletes the documents with their
// lines; counter rows move the accounts back but never a partner.
TEST_P(MonthEndTest, ReversalRestoresPartnerAndAccountBalances) {
    const int w = warehouse("总仓"), g = product("A01");
    const int supplier = partner("供应商"), onlySales = partner("只出货客户"),
              onlyReturns = partner("只退货客户");
    const int cash = account("现金");
    db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 0, 100)", {supplier});
    db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 50, 0)", {onlyReturns});
    db().exec("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, 1000)", {cash});
    goLive({{w, g, 20, 1}});
    close(2026, 7);
    const auto balanceOf = [&](int id) { return partnerBalance(id).value_or(std::make_pair(-1.0, -1.0)); };

    for (const auto& [type, who, qty, price] :
         QList<std::tuple<const char*, int, double, double>>{{"采购收货单", supplier, 5, 1},
                                                             {"采购退货单", supplier, 1, 1},
                                                             {"销售出货单", onlySales, 3, 2},
                                                             {"销售退货单", onlyReturns, 1, 2}}) {
        const QString no = tradeBill(QString::fromUtf8(type), w, who, {{g, qty, price}});
        ASSERT_TRUE(approve(no).ok) << type;
    }
    ASSERT_TRUE(approve(voucher("付款单", cash, supplier, 30)).ok);
    ASSERT_TRUE(approve(voucher("收款单", cash, onlySales, 4, QStringLiteral("收货款"))).ok);
    EXPECT_EQ(balanceOf(supplier), std::make_pair(0.0, 100.0 + 5 - 1 - 30));
    EXPECT_EQ(balanceOf(onlySales), std::make_pair(6.0 - 4, 0.0));
    EXPECT_EQ(balanceOf(onlyReturns), std::make_pair(50.0 - 2, 0.0));
    // A paid counter ticket of a customer: its journal rows, its money row
    // (which names the customer) and the ticket itself, as the counter leaves them.
    db().exec(
        "INSERT INTO POS单 (单号, 仓库ID, 帐户ID, 往来单位ID, 年度, 期间, 总金额) VALUES ('PS1', ?, ?, ?, "
        "2026, "
        "7, 8)",
        {w, cash, onlySales});
    db().exec(
        "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 单号, 往来单位ID, 仓库ID, 货品ID, 出库数量, "
        "出库金额, 销售金额) VALUES (2026, 7, 9, '前台销售', 'PS1', ?, ?, ?, 1, 1, 8)",
        {onlySales, w, g});
    db().exec(
        "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 单号, 往来单位ID, 仓库ID, 货品ID, 入库数量, "
        "入库金额, 退货金额) VALUES (2026, 7, 10, '前台退货', 'PS1', ?, ?, ?, 1, 1, 3)",
        {onlySales, w, g});
    db().exec(
        "INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 帐户ID, 往来单位ID, 收支, 收支类型, 收入金额) VALUES "
        "(2026, 7, 'PS1', ?, ?, '收入', '前台销售', 8)",
        {cash, onlySales});
    db().exec("UPDATE 当前帐户表 SET 金额 = 金额 + 8 WHERE 帐户ID = ?", {cash});
    // An unapproved document of the period goes too.
    const QString open = slip(true, w, {{g, 1, 1}});

    reopen();
    EXPECT_EQ(balanceOf(supplier), std::make_pair(0.0, 100.0));
    EXPECT_EQ(balanceOf(onlySales), std::make_pair(0.0, 0.0));
    EXPECT_EQ(balanceOf(onlyReturns), std::make_pair(50.0, 0.0));
    EXPECT_EQ(accountBalance(cash), 1000.0);
    for (const char* t :
         {"采购收货单", "采购收货单子表", "采购退货单", "采购退货单子表", "销售出货单", "销售出货单子表",
          "销售退货单", "销售退货单子表", "付款单", "收款单", "入库单", "入库单子表"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(t))), 0) << t;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 期间 = 7") +
                  count("SELECT COUNT(*) FROM 帐户收支明细表 WHERE 期间 = 7"),
              0);
    EXPECT_EQ(figures(w, g).curQty, 20);
    // The ticket itself stays (the counter keeps its own record).
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 1);
    expectConsistent();
}

// Another workstation un-approves a document while this one closes: the
// close's first look still sees it approved, its claim waits for the
// un-approval to commit, and the look inside the transaction refuses.
TEST_P(MonthEndTest, ACloseWaitsForAPostingInProgressAndLooksAgain) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 2, 1}});
    const QString no = receive(w, {{g, 3, 1}});
    const ConnectionParams params = server->admin().paramsFor(database);
    QSemaphore checked;
    Outcome closed;
    std::unique_ptr<QThread> other;
    setFaultHook([&](const QString& s) {
        if (s == QStringLiteral("month-end-checked")) checked.release();
    });
    setPostingHook([&](const QString& s, Database& d) {
        if (&d != &db() || s != QStringLiteral("header-marked") || other) return;
        other.reset(QThread::create([&] {
            Database own(params);
            Session session(own, TUser{1, QStringLiteral("管理员"), 1});
            closed = MonthEnd(session).CloseMonth(2026, 7, QDate(2026, 6, 10));
        }));
        other->start();
        checked.acquire();
        if (!db().isPostgres()) return;
        // On PostgreSQL the close must be seen waiting for this posting's lock.
        waitForLockWaiter(params, "the close never waited for the posting");
    });
    const Outcome a = unapprove(no);
    setPostingHook({});
    ASSERT_TRUE(other);
    other->wait();
    setFaultHook({});
    EXPECT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(closed.message, QStringLiteral("有未审核单据，不能进行月终结存！"));
    EXPECT_EQ(openPeriod(), std::make_pair(2026, 6));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表"), 1);
    expectConsistent();
}

TEST_P(MonthEndTest, AClosedPeriodsDocumentCannotBeUnapproved) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive();
    const QString no = receive(w, {{g, 2, 1}});
    close(2026, 7);
    const Outcome o = unapprove(no);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("非本期单据不能反审核！"));
    EXPECT_EQ(count("SELECT 审核 FROM 入库单 WHERE 单号 = ?", {no}), 1);
    expectConsistent();
}

// A failure at the last step leaves nothing of the close or the reversal.
TEST_P(MonthEndTest, AFailureRollsEverythingBack) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 3, 1}});
    close(2026, 7);
    receive(w, {{g, 1, 1}});
    for (const char* step : {"month-end-carried", "month-end-reversed"}) {
        const QString before = ledgerSnapshot();
        const int periods = count("SELECT COUNT(*) FROM 帐套信息表");
        setFaultHook([&](const QString& s) {
            if (s == QString::fromUtf8(step)) throw DbError(QStringLiteral("磁盘已满"));
        });
        const bool closing = std::string_view(step) == "month-end-carried";
        const Outcome o = closing ? monthEnd().CloseMonth(2026, 8) : monthEnd().ReopenMonth();
        setFaultHook({});
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.precondition);
        EXPECT_EQ(o.message,
                  closing ? QStringLiteral("月终结存未完成！") : QStringLiteral("取消月终结存未完成！"));
        EXPECT_EQ(ledgerSnapshot(), before) << step;
        EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表"), periods);
        EXPECT_EQ(openPeriod(), std::make_pair(2026, 7));
        EXPECT_EQ(count("SELECT COUNT(*) FROM 系统日志 WHERE 操作 LIKE '%月终结存'"), 1);  // the first close
    }
    expectConsistent();
}

// The same through lanyi-cli, with the check after each step.
TEST_P(MonthEndTest, MonthEndThroughTheCommandLine) {
    CliBooks cli(*server);
    ASSERT_TRUE(cli.makeBooks());
    const QString books = cli.books;
    QString out;
    const QStringList db{"--database", books};
    ASSERT_EQ(
        cli.run(db + QStringList{"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out),
        0)
        << out.toStdString();
    EXPECT_EQ(cli.run(db + QStringList{"cancel-month-end"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("尚未结帐！"))) << out.toStdString();
    EXPECT_EQ(cli.run(db + QStringList{"month-end", "--year", "2026", "--period", "6"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("结存期间必须大于当前期间！"))) << out.toStdString();
    EXPECT_EQ(cli.run(db + QStringList{"month-end", "--year", "2026"}, &out), 2);
    for (const QString& p : {QStringLiteral("7"), QStringLiteral("8")}) {
        ASSERT_EQ(cli.run(db + QStringList{"month-end", "--year", "2026", "--period", p}, &out), 0)
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("月终结存成功！")));
        EXPECT_EQ(cli.run(db + QStringList{"check"}, &out), 0) << out.toStdString();
    }
    ASSERT_EQ(cli.run(db + QStringList{"cancel-month-end"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("取消月终结存已完成！")));
    EXPECT_EQ(cli.run(db + QStringList{"check"}, &out), 0) << out.toStdString();
    auto bdb = server->admin().openDatabase(books);
    EXPECT_EQ(bdb->scalar("SELECT 当前期间 FROM 企业信息表").toInt(), 7);
}

LANYI_INSTANTIATE_ENGINES(MonthEndTest);

}  // namespace
