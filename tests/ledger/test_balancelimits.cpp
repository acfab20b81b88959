// Balances within what the books hold: each document may be in range while
// the balance it leaves is not. Approval, un-approval, the counter's
// payment, go-live and month-end refuse such a balance naming its row and
// write nothing; more decimals are refused while stored figures would not fit.

#include <functional>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/figures.h"
#include "data/parameters.h"
#include "data/session.h"
#include "period/golive.h"
#include "period/monthend.h"
#include "support/books.h"
#include "support/cliargs.h"
#include "trade/pos.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class BalanceLimits : public BooksTest {
protected:
    // Books with these opening entries, the counter selling from 门市库 into 现金.
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总仓");
        shop = warehouse("门市库");
        a = product("A01");
        b = product("B01");
        till = product("P01");
        cash = account("现金");
        db().exec("UPDATE 货品表 SET 零售价 = 9000000000000 WHERE ID = ?", {till});
        db().exec("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?", {shop, cash});
    }
    Outcome payTicket() {
        PosCounter c(session());
        c.setMode(InputMode::Code);
        const PosResult rung = c.enter(QStringLiteral("P01"));
        if (!rung.ok) return Outcome::refused(rung.message);
        c.setMode(InputMode::Payment);
        const PosResult paid = c.enter(QStringLiteral("9000000000000"));
        return paid.ok ? Outcome::success(c.lastPaid().billNo) : Outcome::refused(paid.message);
    }
    bool approved(const QString& table, const QString& billNo) {
        return db().scalar(QStringLiteral("SELECT 审核 FROM %1 WHERE 单号 = ?").arg(table), {billNo})
                   .toInt() == 1;
    }
    int w = 0, shop = 0, a = 0, b = 0, till = 0, cash = 0;
};

const QString kOutOfRange = QStringLiteral("超出范围：必须是有限的数字，绝对值小于10000000000000！");

// Every case first does what the books can hold, then what they cannot:
// refused with the row named, the books as they were and consistent.
TEST_P(BalanceLimits, APostingThatWouldLeaveABalanceOutOfRangeIsRefusedNamingTheRow) {
    goLive({{w, b, 1, 9e12}, {shop, till, 10, 1}});
    if (HasFatalFailure()) return;
    const int customer = partner("客户"), bank = account("银行");
    const int first = partner("甲"), second = partner("乙"), safe = account("保险柜");
    QString issued;

    struct Case {
        const char* name;
        std::function<void()> before;  // what still fits
        std::function<Outcome()> act;  // what would not
        QString named;                 // the row and figure in the refusal
        QString table;                 // the refused document's header table; empty for none
    };
    QString refusedNo;
    // The document the case refuses: saved, then approved.
    auto approveNew = [&](const std::function<QString()>& make) {
        return [&, make] {
            refusedNo = make();
            return approve(refusedNo);
        };
    };
    const QList<Case> cases{
        {"two receipts into one stock row",
         [&] {
             receive(w, {{a, 1, 6e12}});
         },
         approveNew([&] {
             return slip(true, w, {{a, 1, 6e12}});
         }),
         QStringLiteral("货品“货品A01”在仓库“总仓”的入库金额"), QStringLiteral("入库单")},
        {"two receipts from one partner",
         [&] {
             ASSERT_TRUE(
                 approve(voucher(QStringLiteral("收款单"), bank, customer, 9e12, QStringLiteral("收货款")))
                     .ok);
         },
         approveNew([&] {
             return voucher(QStringLiteral("收款单"), bank, customer, 9e12, QStringLiteral("收货款"));
         }),
         QStringLiteral("往来单位“客户”的应收款"), QStringLiteral("收款单")},
        {"two receipts into one account",
         [&] {
             ASSERT_TRUE(
                 approve(voucher(QStringLiteral("收款单"), safe, first, 9e12, QStringLiteral("收货款"))).ok);
         },
         approveNew(
             [&] { return voucher(QStringLiteral("收款单"), safe, second, 9e12, QStringLiteral("收货款")); }),
         QStringLiteral("帐户“保险柜”的金额"), QStringLiteral("收款单")},
        {"two tickets into the counter's account",
         [&] {
             const Outcome o = payTicket();
             ASSERT_TRUE(o.ok) << o.message.toStdString();
         },
         [&] { return payTicket(); }, QStringLiteral("帐户“现金”的金额"), QString()},
        // The opening 9e12 issued, 9e12 received: taking the issue back would hold 1.8e13.
        {"an issue taken back",
         [&] {
             issued = issue(w, {{b, 1, 9e12}});
             receive(w, {{b, 1, 9e12}});
         },
         [&] {
             refusedNo = issued;
             return unapprove(issued);
         },
         QStringLiteral("货品“货品B01”在仓库“总仓”的结存"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        if (HasFatalFailure()) return;
        expectConsistent();
        const QString before = ledgerSnapshot();
        const Outcome o = c.act();
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.message.startsWith(c.named)) << o.message.toStdString();
        EXPECT_TRUE(o.message.endsWith(kOutOfRange)) << o.message.toStdString();
        EXPECT_EQ(ledgerSnapshot(), before);
        if (!c.table.isEmpty()) {
            EXPECT_FALSE(approved(c.table, refusedNo));
        }
        expectConsistent();
    }
    EXPECT_TRUE(approved(QStringLiteral("出库单"), issued));
}

// Go-live writes the opening entries and the balances typed before it: a
// figure that no longer fits (more decimals written behind the window's
// back, a hand edit) is refused naming the row, and the books stay closed.
TEST_P(BalanceLimits, GoLiveRefusesOpeningFiguresOutOfRange) {
    const int customer = partner("客户"), bank = account("银行");
    GoLive g(dm->session());
    ASSERT_TRUE(g.saveOpening(0, OpeningEntry{w, a, 1, 2e7, 2e7}).ok);
    db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 0, 0)", {customer});
    db().exec("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, 0)", {bank});
    const QString limit8 = QStringLiteral("超出范围：必须是有限的数字，绝对值小于10000000！");
    struct Case {
        const char* name;
        const char* edit;
        const char* undo;
        QString named;
    } cases[] = {
        {"opening stock at 8 decimals", "UPDATE 参数表 SET 小数点位数 = 8",
         "UPDATE 参数表 SET 小数点位数 = 2", QStringLiteral("货品“货品A01”在仓库“总仓”的期初")},
        {"a partner's typed balance", "UPDATE 当前应收应付表 SET 应付款 = 2e13",
         "UPDATE 当前应收应付表 SET 应付款 = 0", QStringLiteral("往来单位“客户”的应付款")},
        {"an account's typed balance", "UPDATE 当前帐户表 SET 金额 = -2e13", "UPDATE 当前帐户表 SET 金额 = 0",
         QStringLiteral("帐户“银行”的金额")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(c.edit);
        const Outcome o = g.complete(year, period, QDate(2026, 6, 1));
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.message.startsWith(c.named)) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QStringLiteral("超出范围"))) << o.message.toStdString();
        if (QByteArray(c.name).contains("8 decimals")) {
            EXPECT_TRUE(o.message.endsWith(limit8)) << o.message.toStdString();
        }
        EXPECT_FALSE(BookState(db()).Read().live);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 当前库存表").toInt(), 0);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 库存汇总表").toInt(), 0);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 帐套信息表").toInt(), 0);
        db().exec(c.undo);
    }
    const Outcome o = g.complete(year, period, QDate(2026, 6, 1));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    expectConsistent();
}

// Month-end carries the closing figures forward: one the books cannot hold
// (written past every guard) is refused naming the row, the period stays open.
TEST_P(BalanceLimits, MonthEndRefusesClosingFiguresOutOfRange) {
    goLive({{w, a, 2, 5}});
    if (HasFatalFailure()) return;
    expectConsistent();
    db().exec("UPDATE 库存汇总表 SET 结存金额 = 2e13, 入库金额 = 2e13 - 10 WHERE 货品ID = ?", {a});
    db().exec("UPDATE 当前库存表 SET 金额 = 2e13 WHERE 货品ID = ?", {a});
    const QString before = ledgerSnapshot();
    const Outcome o = MonthEnd(dm->session()).CloseMonth(2026, 7, QDate(2026, 7, 1));
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("货品“货品A01”在仓库“总仓”的结存金额")))
        << o.message.toStdString();
    EXPECT_TRUE(o.message.endsWith(kOutOfRange)) << o.message.toStdString();
    EXPECT_EQ(ledgerSnapshot(), before);
    const BookStateRow state = BookState(db()).Read();
    EXPECT_EQ(state.period, 6);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 帐套信息表").toInt(), 1);
    // Mended, the same month-end goes through.
    db().exec("UPDATE 库存汇总表 SET 结存金额 = 10, 入库金额 = 0 WHERE 货品ID = ?", {a});
    db().exec("UPDATE 当前库存表 SET 金额 = 10 WHERE 货品ID = ?", {a});
    expectConsistent();
    const Outcome mended = MonthEnd(dm->session()).CloseMonth(2026, 7, QDate(2026, 7, 1));
    EXPECT_TRUE(mended.ok) << mended.message.toStdString();
    expectConsistent();
}

LANYI_INSTANTIATE_ENGINES(BalanceLimits);

// More decimals leave fewer whole digits: `params set 小数点位数` (the
// parameters window saves through the same check) refuses a value under
// which stored figures would be out of range, naming the first few.
class DecimalsLimits : public CliBooksTest {};

TEST_P(DecimalsLimits, MoreDecimalsAreRefusedWhileStoredFiguresWouldNotFit) {
    {
        auto db = cli->openBooks();
        const qint64 w = db->insert("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1)");
        const qint64 g = db->insert(
            "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 采购价, 零售价, 排序) VALUES ('A01', '螺丝', "
            "'个', "
            "20000000, 30000000, 1)");
        db->exec(
            "INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES (?, ?, 1, 20000000, "
            "20000000, 1)",
            {w, g});
    }
    auto decimals = [&] { return cli->openBooks()->scalar("SELECT 小数点位数 FROM 参数表").toInt(); };
    // Under 8 decimals nothing may reach 10000000: five stored figures do, the first three are named.
    const CliRun r = cli->onBooks({"params", "set", "小数点位数", "8"});
    EXPECT_NE(r.code, 0);
    const QString t = r.text();
    EXPECT_TRUE(t.contains(
        QStringLiteral("小数点位数为8位时，已有数字超出范围（必须是有限的数字，绝对值小于10000000）")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("货品表（货品“螺丝”）采购价 = 20000000"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("货品表（货品“螺丝”）零售价 = 30000000"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("期初库存表（仓库“总仓”，货品“螺丝”）成本价 = 20000000")))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("金额 = 20000000")))
        << "only the first three: " << t.toStdString();
    EXPECT_EQ(decimals(), 2);
    // Where they still fit (below 10^11) the change is taken, and fewer decimals always are.
    EXPECT_EQ(cli->onBooks({"params", "set", "小数点位数", "4"}).code, 0);
    EXPECT_EQ(decimals(), 4);
    EXPECT_EQ(cli->onBooks({"params", "set", "小数点位数", "0"}).code, 0);
    EXPECT_EQ(decimals(), 0);
}

LANYI_INSTANTIATE_ENGINES(DecimalsLimits);

}  // namespace
