// Guards of the ledger against figures it cannot hold and stock whose value
// went below zero: the consistency check reports what no posting may leave,
// and goods issued from stock worth less than nothing carry a real cost.

#include <cmath>
#include <limits>
#include <string_view>

#include "data/database.h"
#include "data/figures.h"
#include "data/parameters.h"
#include "data/session.h"
#include "ledger/costing.h"
#include "support/books.h"
#include "support/cliargs.h"
#include "trade/pos.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class LedgerGuards : public BooksTest {
protected:
    double scalar(const char* sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toDouble();
    }
    // Issues 2 at 10 into no stock, then receives 3 at 5: 1 unit worth -5,
    // the latest receipt's cost 5.
    void worthLessThanNothing(int w, int g) {
        issue(w, {{g, 2, 10}});
        receive(w, {{g, 3, 5}});
        const Figures f = figures(w, g);
        ASSERT_EQ(f.closeQty, 1);
        ASSERT_EQ(f.closeAmt, -5);
    }
    QStringList issuesText() {
        QStringList out;
        for (const LedgerIssue& i : checkLedger(db(), postingSources())) out << i.rule + ": " + i.detail;
        return out;
    }
};

// The unit leaves at the last known cost (5); the clearing row brings in the
// 10 that would otherwise stay on zero quantity.
TEST_P(LedgerGuards, GoodsFromStockWorthLessThanNothingLeaveAtTheLastKnownCost) {
    setNegativeStock(true);
    const int w = warehouse("门市库"), cash = account("现金"), customer = partner("客户");
    const int sold = product("S01", 99), rung = product("S02", 99), issued = product("S03", 99),
              moved = product("S04", 99);
    const int other = warehouse("分仓");
    db().exec("UPDATE 货品表 SET 零售价 = 8");
    db().exec("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?", {w, cash});
    goLive();
    for (int g : {sold, rung, issued, moved}) {
        worthLessThanNothing(w, g);
        if (HasFatalFailure()) return;
    }

    // What the line dialogs of a stock-out and a transfer propose.
    const Parameters params = Parameters::read(db());
    EXPECT_DOUBLE_EQ(stockUnitCost(db(), params, w, issued), 5);
    for (const char* type : {"出库单", "调拨单"}) {
        Document d = service().create(*DocumentTypes::find(type));
        if (std::string_view(type) == "出库单") {
            d.set("仓库ID", w);
        } else {
            d.set("调出仓库ID", w);
            d.set("调入仓库ID", other);
        }
        LineDraft draft(db(), d, params);
        draft.startNew();
        ASSERT_TRUE(draft.setProductText("S03"));
        EXPECT_DOUBLE_EQ(draft.line().price, 5) << type;
    }

    // A sale values its line at approval.
    const QString sale = tradeBill(QStringLiteral("销售出货单"), w, customer, {{sold, 1, 8}});
    ASSERT_TRUE(approve(sale).ok);
    // A ticket values its line when it is paid.
    QString ticket;
    {
        PosCounter c(session());
        c.setMode(InputMode::Code);
        ASSERT_TRUE(c.enter(QStringLiteral("S02")).ok);
        c.setMode(InputMode::Payment);
        const PosResult r = c.enter(QStringLiteral("8"));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ticket = c.lastPaid().billNo;
    }
    // A stock-out and a transfer at the proposed cost.
    const QString out = issue(w, {{issued, 1, 5}});
    Document t = service().create(*DocumentTypes::find("调拨单"));
    t.date = QDate(2026, 6, 15);
    t.set("调出仓库ID", w);
    t.set("调入仓库ID", other);
    t.lines = documentLines({{moved, 1, 5}});
    const Outcome saved = service().save(t);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    ASSERT_TRUE(approve(saved.billNo).ok);

    struct Case {
        const char* name;
        QString billNo;
        int product;
        int ioFlag;
    } cases[] = {{"sale", sale, sold, 7},
                 {"ticket", ticket, rung, 9},
                 {"stock-out", out, issued, 0},
                 {"transfer", saved.billNo, moved, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(scalar("SELECT SUM(出库金额) FROM 库存明细表 WHERE 单号 = ? AND IOFlag = ? AND "
                                "货品ID = ? AND 仓库ID = ?",
                                {c.billNo, c.ioFlag, c.product, w}),
                         5);
        EXPECT_DOUBLE_EQ(scalar("SELECT SUM(入库金额) FROM 库存明细表 WHERE 单号 = ? AND IOFlag = 11 AND "
                                "货品ID = ? AND 仓库ID = ?",
                                {c.billNo, c.product, w}),
                         10);
        const Figures f = figures(w, c.product);
        EXPECT_EQ(f.closeQty, 0);
        EXPECT_EQ(f.closeAmt, 0);
    }
    EXPECT_DOUBLE_EQ(scalar("SELECT 成本价 FROM 销售出货单子表 WHERE 单号 = ?", {sale}), 5);
    EXPECT_DOUBLE_EQ(scalar("SELECT 成本金额 FROM 销售出货单子表 WHERE 单号 = ?", {sale}), 5);
    expectConsistent();
}

// A figure written past every guard (an older release, a hand edit, a tool)
// is reported with its table, row and column; the sums alone would let a NaN
// through, since it compares false with everything.
TEST_P(LedgerGuards, TheCheckReportsEveryFigureTheBooksCannotHold) {
    const int w = warehouse("总仓"), g = product("A01"), customer = partner("客户"), bank = account("银行");
    goLive({{w, g, 4, 2.5}});
    receive(w, {{g, 2, 3}});
    const QString receipt = voucher(QStringLiteral("收款单"), bank, customer, 100, QStringLiteral("收货款"));
    ASSERT_TRUE(approve(receipt).ok);
    expectConsistent();

    const bool pg = db().isPostgres();
    const double inf = std::numeric_limits<double>::infinity();
    // SQLite keeps a NaN as NULL, which these NOT NULL columns refuse: there
    // only PostgreSQL can hold one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* table;
        const char* column;
        const char* row;  // a query for the row's ID
        double value;
        const char* shown;
    } cases[] = {
        {"当前库存表", "金额", "SELECT MIN(ID) FROM 当前库存表", inf, "inf"},
        {"库存汇总表", "结存数量", "SELECT MIN(ID) FROM 库存汇总表", 1e17, "1e+17"},
        {"库存明细表", "入库金额", "SELECT MAX(ID) FROM 库存明细表 WHERE IOFlag = 1", -inf, "-inf"},
        {"期初库存表", "成本价", "SELECT MIN(ID) FROM 期初库存表", 1e13, "10000000000000"},
        {"当前应收应付表", "应收款", "SELECT MIN(ID) FROM 当前应收应付表", pg ? nan : -1e16,
         pg ? "nan" : "-1e+16"},
        {"当前帐户表", "金额", "SELECT MIN(ID) FROM 当前帐户表", pg ? nan : inf, pg ? "nan" : "inf"},
        {"帐户收支明细表", "收入金额", "SELECT MIN(ID) FROM 帐户收支明细表", 1e15, "1e+15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        const qint64 id = db().scalar(c.row).toLongLong();
        ASSERT_GT(id, 0);
        const QVariant was =
            db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {id});
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column), {c.value, id});
        const QStringList found = issuesText().filter(QStringLiteral("数字有限且在范围内"));
        ASSERT_EQ(found.size(), 1) << issuesText().join('\n').toStdString();
        EXPECT_TRUE(found[0].contains(QStringLiteral("%1 ID %2").arg(table).arg(id)))
            << found[0].toStdString();
        EXPECT_TRUE(found[0].contains(QStringLiteral("%1 = %2").arg(column, QString::fromUtf8(c.shown))))
            << found[0].toStdString();
        EXPECT_TRUE(found[0].contains(figureLimitText(Parameters::read(db()).decimals)));
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column), {was, id});
        EXPECT_TRUE(issuesText().isEmpty()) << issuesText().join('\n').toStdString();
    }
    // Just inside the limit is a figure like any other: only its sums can be wrong.
    const double inside = figureLimit(Parameters::read(db()).decimals) - 1;
    db().exec("UPDATE 期初库存表 SET 成本价 = ?", {inside});
    EXPECT_TRUE(issuesText().filter(QStringLiteral("数字有限且在范围内")).isEmpty());
}

// lanyi-cli check says the same and exits 1.
TEST_P(LedgerGuards, TheCommandReportsAFigureOutOfRange) {
    CliBooks cli(*server);
    ASSERT_TRUE(cli.makeBooks());
    ASSERT_EQ(cli.onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}).code, 0);
    EXPECT_EQ(cli.onBooks({"check"}).code, 0);
    const qint64 id = cli.openBooks()->insert(
        "INSERT INTO 当前帐户表 (帐户ID, 金额, 期初金额) VALUES (1, ?, ?)",
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()});
    const CliRun r = cli.onBooks({"check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.text().contains(QStringLiteral("当前帐户表 ID %1（帐户ID 1）：金额 = inf").arg(id)))
        << r.text().toStdString();
    EXPECT_TRUE(r.text().contains(QStringLiteral("当前帐户表 ID %1（帐户ID 1）：期初金额 = inf").arg(id)));
}

// The money row of a ticket is known by the ticket's number: a receipt whose
// 收支类型 was typed as the counter's "前台售货" is a voucher all the same.
TEST_P(LedgerGuards, TheCheckKnowsTicketsByTheirNumbers) {
    const int w = warehouse("门市库"), g = product("1001", 6), cash = account("现金"),
              customer = partner("客户");
    db().exec("UPDATE 货品表 SET 零售价 = 10");
    db().exec("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?", {w, cash});
    goLive({{w, g, 10, 6}});
    for (const char* kind : {"前台售货", "前台退货"}) {
        const QString no = voucher(QStringLiteral("收款单"), cash, customer, 30, QString::fromUtf8(kind));
        ASSERT_TRUE(approve(no).ok);
    }
    const QString payment = voucher(QStringLiteral("付款单"), cash, customer, 5, QStringLiteral("前台退货"));
    ASSERT_TRUE(approve(payment).ok);
    QString ticket;
    {
        PosCounter c(session());
        c.setMode(InputMode::Code);
        ASSERT_TRUE(c.enter(QStringLiteral("1001")).ok);
        c.setMode(InputMode::Payment);
        const PosResult r = c.enter(QStringLiteral("10"));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ticket = c.lastPaid().billNo;
    }
    expectConsistent();

    // A ticket's money row without its stock rows is still found.
    db().exec("DELETE FROM 库存明细表 WHERE 单号 = ? AND IOFlag = 9", {ticket});
    db().exec("DELETE FROM 库存明细表 WHERE IOFlag = 11 AND 单号 = ?", {ticket});
    QStringList found = issuesText().filter(QStringLiteral("小票对应收支"));
    ASSERT_EQ(found.size(), 1) << issuesText().join('\n').toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("小票 %1 有收支明细，却没有库存明细").arg(ticket)));
}

LANYI_INSTANTIATE_ENGINES(LedgerGuards);

}  // namespace
