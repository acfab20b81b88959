// The point-of-sale counter without its window: ringing up, refusals,
// payment posting, returns, parking and fetching, and two tills at once on
// two real connections, interleaved at a named step of the payment.

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

#include "data/numbering.h"
#include "data/session.h"
#include "inventory/stocktaking.h"
#include "ledger/ledger.h"
#include "support/books.h"
#include "trade/pos.h"
#include "trade/posfixture.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Each test starts from the PosBooks shop: ten of 1001 at cost 6 and twenty of 1002 at cost 2 in
// 门市库, with payments going to 现金 and a round-off limit of 1.
class PosTest : public PosBooks {
protected:
    void TearDown() override {
        // The posting hook is cleared here as well as in the tests, because a failed ASSERT
        // between setting a hook and clearing it would otherwise leave a crash thrower or a
        // till-two launcher firing in later payments.
        setPostingHook({});
        PosBooks::TearDown();
    }

    // Types texts as the cashier would, mode by mode; fails on a refusal.
    void ring(PosCounter& c, InputMode mode, const QString& text) {
        // The mode is set before each text because enter reads the text by the current mode. The
        // ASSERT only leaves this helper, so the test goes on with the failure recorded.
        c.setMode(mode);
        const PosResult r = c.enter(text);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    // EXPECT rather than ASSERT, so the caller can compare the message and check that the ticket
    // is unchanged.
    QString refusal(PosCounter& c, InputMode mode, const QString& text) {
        c.setMode(mode);
        const PosResult r = c.enter(text);
        EXPECT_FALSE(r.ok);
        return r.message;
    }
};

TEST_P(PosTest, SaleWithDiscountsRoundOffAndChangePostsStockCashAndBothJournals) {
    // A new counter opens a ticket on the warehouse and account set in 参数表, with the session's
    // user as cashier.
    PosCounter c(session());
    EXPECT_EQ(c.ticket().warehouseID, w);
    EXPECT_EQ(c.ticket().accountID, cash);
    EXPECT_EQ(c.ticket().cashierID, session().user().UserID);
    EXPECT_TRUE(c.ticket().billNo.startsWith("POS"));
    ring(c, InputMode::Code, "1001");
    ring(c, InputMode::Quantity, "2");
    ring(c, InputMode::LineDiscount, "0.9");
    ring(c, InputMode::Code, "1002");
    // Entering a code leaves the counter in Code mode, ready for the next scan.
    EXPECT_EQ(c.mode(), InputMode::Code);
    // 2 × 10 + 3.5 = 23.5, the discount 2 × 10 × 0.1 = 2.
    EXPECT_DOUBLE_EQ(c.ticket().total, 23.5);
    EXPECT_DOUBLE_EQ(c.ticket().discount, 2);
    EXPECT_DOUBLE_EQ(c.ticket().due, 21.5);
    ring(c, InputMode::RoundOff, "0.5");
    EXPECT_DOUBLE_EQ(c.ticket().due, 21);
    ring(c, InputMode::Payment, "50");

    // lastPaid keeps the paid ticket, because the counter has already moved on to an empty ticket
    // with a number of its own.
    const PosTicket& paid = c.lastPaid();
    EXPECT_DOUBLE_EQ(paid.change(), 29);
    EXPECT_TRUE(c.ticket().lines.isEmpty());
    EXPECT_NE(c.ticket().billNo, QString());

    // Stock leaves at cost. For 1001, 60 − 2 × 6 = 48 remains for 8 units. For 1002, 40 − 2 = 38
    // remains for 19.
    EXPECT_EQ(figures(w, a).closeQty, 8);
    EXPECT_EQ(figures(w, a).closeAmt, 48);
    EXPECT_EQ(figures(w, b).closeQty, 19);
    EXPECT_EQ(figures(w, b).closeAmt, 38);
    // Ordered by ID, so row 0 is 1001's line, the first one rung.
    auto j = db().rows(
        "SELECT IOFlag, 业务类型, 出库数量, 出库单价, 出库金额, 销售单价, 销售金额, 销售折扣, 操作员ID "
        "FROM 库存明细表 WHERE 单号 = ? ORDER BY ID",
        {paid.billNo});
    ASSERT_EQ(j.size(), 2);
    // IOFlag 9 and 前台销售 mark a counter sale. The cost out is 2 × 6 = 12, and the sale is 2 × 9 =
    // 18, where 9 = 10 × 0.9.
    EXPECT_EQ(j[0].value(0).toInt(), 9);
    EXPECT_EQ(j[0].value(1).toString(), QStringLiteral("前台销售"));
    EXPECT_EQ(j[0].value(2).toDouble(), 2);
    EXPECT_EQ(j[0].value(3).toDouble(), 6);
    EXPECT_EQ(j[0].value(4).toDouble(), 12);
    EXPECT_EQ(j[0].value(5).toDouble(), 9);
    EXPECT_EQ(j[0].value(6).toDouble(), 18);
    EXPECT_DOUBLE_EQ(j[0].value(7).toDouble(), 0.9);
    EXPECT_EQ(j[0].value(8).toInt(), session().user().UserID);
    // The ticket makes one money row: 21 received, with the 0.5 round-off recorded separately.
    auto m = db().rows(
        "SELECT 收支, 收支类型, 收入金额, 收入抹零, 操作员ID, 帐户ID FROM 帐户收支明细表 WHERE 单号 = ?",
        {paid.billNo});
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].value(0).toString(), QStringLiteral("收入"));
    EXPECT_EQ(m[0].value(1).toString(), QStringLiteral("前台售货"));
    EXPECT_EQ(m[0].value(2).toDouble(), 21);
    EXPECT_EQ(m[0].value(3).toDouble(), 0.5);
    EXPECT_EQ(m[0].value(4).toInt(), session().user().UserID);
    EXPECT_EQ(m[0].value(5).toInt(), cash);
    EXPECT_EQ(accountBalance(cash), 21);
    // A ticket paid without being parked leaves no POS单 header behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 0);
    expectConsistent();
}

// The gift moves 1002's 3.5 into the discount and leaves 10 due. Paying exactly 10 gives no
// change, and the gift still takes one unit from stock.
TEST_P(PosTest, GiftPayingExactlyAndAReturnTicket) {
    PosCounter c(session());
    ring(c, InputMode::Code, "1001");
    ring(c, InputMode::Code, "1002");
    ASSERT_TRUE(c.giveAway().ok);  // the current line, 1002
    EXPECT_DOUBLE_EQ(c.ticket().discount, 3.5);
    EXPECT_DOUBLE_EQ(c.ticket().due, 10);
    ring(c, InputMode::Payment, "10");
    EXPECT_DOUBLE_EQ(c.lastPaid().change(), 0);
    EXPECT_EQ(figures(w, b).closeQty, 19);

    // Goods back in at the cost the payment finds, money out; never refused.
    setNegativeStock(false);
    c.setKind(TicketKind::Return);
    ring(c, InputMode::Code, "1001");
    ring(c, InputMode::Payment, "10");
    const QString no = c.lastPaid().billNo;
    EXPECT_EQ(figures(w, a).closeQty, 10);
    EXPECT_EQ(figures(w, a).closeAmt, 60);
    auto j = db().rows(
        "SELECT IOFlag, 业务类型, 入库数量, 入库金额, 退货单价, 退货金额 FROM 库存明细表 WHERE 单号 = ?",
        {no});
    ASSERT_EQ(j.size(), 1);
    // IOFlag 10 and 前台退货 mark a counter return. 10 is paid out, so the cash balance falls from 10
    // to 0.
    EXPECT_EQ(j[0].value(0).toInt(), 10);
    EXPECT_EQ(j[0].value(1).toString(), QStringLiteral("前台退货"));
    EXPECT_EQ(j[0].value(3).toDouble(), 6);
    EXPECT_EQ(j[0].value(5).toDouble(), 10);
    auto m = db().rows("SELECT 收支, 收支类型, 支出金额 FROM 帐户收支明细表 WHERE 单号 = ?", {no});
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].value(0).toString(), QStringLiteral("支出"));
    EXPECT_EQ(m[0].value(1).toString(), QStringLiteral("前台退货"));
    EXPECT_EQ(m[0].value(2).toDouble(), 10);
    EXPECT_EQ(accountBalance(cash), 0);
    expectConsistent();
}

TEST_P(PosTest, RefusalsKeepTheTicketAndTheBooksAsTheyWere) {
    // The limit is raised to 100 so that a round-off of 3.6 passes the limit check and reaches the
    // check against the 3.5 due.
    db().exec("UPDATE 参数表 SET 抹零限额 = 100");
    PosCounter c(session());
    EXPECT_EQ(refusal(c, InputMode::Code, "999"), QStringLiteral("无此商品编号！"));
    ring(c, InputMode::Code, "1002");
    struct Case {
        InputMode mode;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {InputMode::LineDiscount, "1.5", "折扣不能大于1!"},
        {InputMode::TicketDiscount, "2", "折扣不能大于1!"},
        {InputMode::RoundOff, "100", "抹零金额不能大于或等于100.00"},
        // More round-off than is due would pay money out of a sale.
        {InputMode::RoundOff, "3.6", "抹零金额不能大于应收金额！"},
        {InputMode::Payment, "3.49", "付款金额不够,请检查输入!"},
        {InputMode::Quantity, "0", "数量必须大于0!"},
    };
    // Each refusal must leave the single 1002 line and its 3.5 due as they were.
    for (const Case& k : cases) {
        EXPECT_EQ(refusal(c, k.mode, k.text), QString::fromUtf8(k.message)) << k.text;
        EXPECT_EQ(c.ticket().lines.size(), 1);
        EXPECT_DOUBLE_EQ(c.ticket().due, 3.5);
    }
    // A round-off that fitted stops fitting when the line is given away: not payable.
    ring(c, InputMode::RoundOff, "3");
    ASSERT_TRUE(c.giveAway().ok);
    EXPECT_DOUBLE_EQ(c.ticket().due, -3);
    EXPECT_EQ(refusal(c, InputMode::Payment, "0"), QStringLiteral("抹零金额不能大于应收金额！"));
    // cancel on a ticket that was not fetched empties it.
    c.cancel();
    EXPECT_TRUE(c.ticket().lines.isEmpty());

    // The snapshot lets the next refusals prove that nothing reached the ledger. 11 of 1001
    // exceeds the 10 in stock while negative stock is off.
    const QString before = ledgerSnapshot();
    setNegativeStock(false);
    c.newTicket();
    ring(c, InputMode::Code, "1001");
    ring(c, InputMode::Quantity, "11");
    EXPECT_EQ(refusal(c, InputMode::Payment, "200"), QStringLiteral("审核将导致负库存数量，不能进行审核!"));
    EXPECT_EQ(c.ticket().lines.size(), 1);
    EXPECT_EQ(ledgerSnapshot(), before);

    // The book state is read again at payment: stocktaking started meanwhile.
    ASSERT_TRUE(startStocktaking(session()).ok);
    ring(c, InputMode::Quantity, "1");
    EXPECT_EQ(refusal(c, InputMode::Payment, "10"), QStringLiteral("盘点进行状态中！不能进行前台零售！"));
    EXPECT_EQ(ledgerSnapshot(), before);

    // With no account or no warehouse, the counter refuses already at the code. setAccount by name
    // fails for an unknown name and finds 现金.
    c.setAccount(0, QString());
    EXPECT_EQ(refusal(c, InputMode::Code, "1001"), QStringLiteral("请先选择收款帐户"));
    EXPECT_FALSE(c.setAccount("无此帐户").ok);
    EXPECT_TRUE(c.setAccount("现金").ok);
    c.setWarehouse(0, QString());
    EXPECT_EQ(refusal(c, InputMode::Code, "1001"), QStringLiteral("请先设置出货的仓库!"));
    expectConsistent();
}

TEST_P(PosTest, ParkFetchLeaveAndFetchAgainLosesNothing) {
    QString no;
    {
        PosCounter c(session());
        // Parking an empty ticket is refused.
        EXPECT_EQ(c.park().message, QStringLiteral("请输入货品"));
        ring(c, InputMode::Code, "1001");
        ring(c, InputMode::Code, "1002");
        ring(c, InputMode::Quantity, "3");
        no = c.ticket().billNo;
        // Parking clears the screen and starts a new number. The parked due is 10 + 3 × 3.5 =
        // 20.5.
        const PosResult r = c.park();
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("保存成功！"));
        EXPECT_TRUE(c.ticket().lines.isEmpty());
        EXPECT_NE(c.ticket().billNo, no);
        ASSERT_EQ(c.parkedTickets().size(), 1);
        // The number is read back from the parked list, because that is the number fetch takes.
        no = c.parkedTickets()[0].billNo;
        EXPECT_DOUBLE_EQ(c.parkedTickets()[0].due, 20.5);
        EXPECT_EQ(c.parkedTickets()[0].kind, QStringLiteral("销货"));

        // Fetching reads the ticket and leaves its header and both lines in place until payment.
        ASSERT_TRUE(c.fetch(no).ok);
        EXPECT_TRUE(c.fetched());
        EXPECT_EQ(c.ticket().lines.size(), 2);
        EXPECT_DOUBLE_EQ(c.ticket().due, 20.5);
        // Fetching deletes nothing.
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单 WHERE 单号 = ?", {no}), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单子表 WHERE 单号 = ?", {no}), 2);
        // F3, then F9: back to what was parked.
        ASSERT_TRUE(c.deleteLine().ok);
        EXPECT_EQ(c.ticket().lines.size(), 1);
        c.cancel();
        EXPECT_EQ(c.ticket().lines.size(), 2);
        EXPECT_EQ(c.fetch(no).message, QStringLiteral("当前交易未完成!"));
    }  // Esc: the counter goes away with the ticket on screen.
    PosCounter c(session());
    ASSERT_TRUE(c.fetch(no).ok);
    ASSERT_EQ(c.ticket().lines.size(), 2);
    EXPECT_EQ(c.ticket().lines[1].quantity, 3);
    // Parked again with a change: still one header, the new lines.
    ASSERT_TRUE(c.deleteLine().ok);
    ASSERT_TRUE(c.park().ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单 WHERE 单号 = ?", {no}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单子表 WHERE 单号 = ?", {no}), 1);
    ASSERT_TRUE(c.fetch(no).ok);
    // Payment keeps the parked number and deletes the parked header and lines, leaving one journal
    // row under that number.
    ring(c, InputMode::Payment, "10");
    EXPECT_EQ(c.lastPaid().billNo, no);
    // Paid: the parked header and lines went in the same transaction.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单子表"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {no}), 1);
    expectConsistent();
}

TEST_P(PosTest, ATicketFetchedOnTwoTillsIsPaidOnce) {
    PosCounter one(session());
    ring(one, InputMode::Code, "1001");
    ASSERT_TRUE(one.park().ok);
    const QString no = one.parkedTickets()[0].billNo;
    // A second connection to the same database, with a session for the same user, stands for
    // another till.
    Database other(server->admin().paramsFor(database));
    Session otherSession(other, session().user());
    PosCounter two(otherSession);
    ASSERT_TRUE(one.fetch(no).ok);
    ASSERT_TRUE(two.fetch(no).ok);
    // Both tills hold the same fetched ticket. After one pays, two is refused both at payment and
    // at parking, and stock falls only once: 10 − 1 = 9.
    ring(one, InputMode::Payment, "10");
    EXPECT_EQ(refusal(two, InputMode::Payment, "10"), QStringLiteral("该挂单已被其他收银台处理！"));
    EXPECT_EQ(two.park().message, QStringLiteral("该挂单已被其他收银台处理！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {no}), 1);
    EXPECT_EQ(figures(w, a).closeQty, 9);
    expectConsistent();
}

TEST_P(PosTest, CostIsReadAgainAtPaymentSoTheLastUnitLeavesNoValueBehind) {
    PosCounter c(session());
    ring(c, InputMode::Code, "1001");
    // The line's cost is 6 when rung. Receiving 1 at 17 makes 11 units worth 60 + 17 = 77.
    EXPECT_DOUBLE_EQ(c.ticket().lines[0].cost, 6);
    // Another workstation receives at a different price meanwhile: 11 units, 77.
    receive(w, {{a, 1, 17}});
    // Paying for all 11 re-reads the cost and takes out the whole 77, so quantity and value both
    // end at 0.
    ring(c, InputMode::Quantity, "11");
    ring(c, InputMode::Payment, "110");
    EXPECT_EQ(figures(w, a).closeQty, 0);
    EXPECT_EQ(figures(w, a).closeAmt, 0);
    EXPECT_EQ(db().scalar("SELECT 出库金额 FROM 库存明细表 WHERE 单号 = ?", {c.lastPaid().billNo}).toDouble(),
              77);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE IOFlag = 11"), 0);
    expectConsistent();
}

TEST_P(PosTest, TheChangedCashierIsInBothJournals) {
    // The clerk has role 1. loginAs swaps the session's user, and cashierChanged makes the counter
    // take that user for its ticket and for the journals.
    const int clerk =
        int(db().insert("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES ('收银员甲', '', 1, 2)"));
    PosCounter c(session());
    loginAs(TUser{clerk, QStringLiteral("收银员甲"), 1});
    c.cashierChanged();
    ring(c, InputMode::Code, "1002");
    ring(c, InputMode::Payment, "5");
    const QString no = c.lastPaid().billNo;
    EXPECT_EQ(db().scalar("SELECT 操作员ID FROM 库存明细表 WHERE 单号 = ?", {no}).toInt(), clerk);
    EXPECT_EQ(db().scalar("SELECT 操作员ID FROM 帐户收支明细表 WHERE 单号 = ?", {no}).toInt(), clerk);
    // The next ticket starts with the same cashier.
    EXPECT_EQ(c.ticket().cashierID, clerk);
    // A paid ticket's number is taken: the same second gives the next one a suffix.
    const QTime at = QTime::fromString(no.mid(11, 6), "HHmmss");
    EXPECT_EQ(Numbering(db()).NewBillNo("POS单", "POS", QDate::fromString(no.mid(3, 8), "yyyyMMdd"), at),
              no + "01");
    expectConsistent();
}

// Till one stands inside its payment (its number drawn, nothing posted
// yet) while till two, on a connection of its own, rings up `codes` and pays
// `paid`; two waits for one (on PostgreSQL: until the server shows it waiting).
struct TillTwo {
    // Till two's payment result, and the number lastPaid holds afterwards.
    PosResult result;
    QString billNo;
};

// The hook fires at named steps of each payment. At till one's "header-marked" step, it starts
// till two's thread and blocks until two's payment reports "before-begin". On PostgreSQL it also
// blocks until the server shows two waiting on a lock, so two is known to be inside its payment
// while one is paused. Till one is then let go to finish.
TillTwo payWhileTillOnePays(PosCounter& one, const QString& onePaid, const ConnectionParams& params,
                            Database& oneDb, const QStringList& codes, const QString& quantity,
                            const QString& paid) {
    // Atomic because till two's thread writes it and the hook reads it on both threads.
    std::atomic<Database*> twoDb{nullptr};
    QSemaphore twoArrived;
    std::unique_ptr<QThread> tillTwo;
    TillTwo out;
    // Ensures that at most one till two is started, however often the step fires.
    bool launched = false;
    setPostingHook([&](const QString& step, Database& d) {
        // twoDb is set only just before two's payment, so only that payment's "before-begin"
        // releases till one.
        if (&d == twoDb.load() && step == QStringLiteral("before-begin")) twoArrived.release();
        if (&d != &oneDb || step != QStringLiteral("header-marked") || launched) return;
        launched = true;
        // The thread writes out and reads the arguments by reference; wait() at 903 joins it
        // before out is returned.
        tillTwo.reset(QThread::create([&] {
            Database own(params);
            Session s(own, TUser{1, QStringLiteral("管理员"), 1});
            PosCounter two(s);
            for (const QString& code : codes) {
                two.setMode(InputMode::Code);
                // Results are ignored here; a code that fails shows up in the payment's result.
                two.enter(code);
            }
            two.setMode(InputMode::Quantity);
            two.enter(quantity);
            // Set after ringing up, so only the payment's steps are matched against two's
            // Database.
            twoDb = &own;
            two.setMode(InputMode::Payment);
            out.result = two.enter(paid);
            out.billNo = two.lastPaid().billNo;
            twoDb = nullptr;
        }));
        tillTwo->start();
        // Blocks till one inside its payment, after header-marked, until two has reached the start
        // of its own payment.
        twoArrived.acquire();
        if (oneDb.isPostgres()) waitForLockWaiter(params, "till two never waited for till one");
    });
    one.setMode(InputMode::Payment);
    const PosResult r = one.enter(onePaid);
    setPostingHook({});
    EXPECT_TRUE(launched);
    // tillTwo is empty when the hook never launched it.
    if (tillTwo) tillTwo->wait();
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return out;
}

TEST_P(PosTest, TwoTillsPayingTheSameProductAtOnce) {
    setNegativeStock(false);
    PosCounter one(session());
    // One takes 6 of the 10 in stock. Two waits, then finds 4 and is refused for 5. That leaves 4
    // units at 6 = 24, and one money row.
    ring(one, InputMode::Code, "1001");
    ring(one, InputMode::Quantity, "6");
    const TillTwo two =
        payWhileTillOnePays(one, "60", server->admin().paramsFor(database), db(), {"1001"}, "5", "50");
    // Ten in stock: six went, five more would go below zero.
    EXPECT_FALSE(two.result.ok);
    EXPECT_EQ(two.result.message, QStringLiteral("审核将导致负库存数量，不能进行审核!"));
    EXPECT_EQ(figures(w, a).closeQty, 4);
    EXPECT_EQ(figures(w, a).closeAmt, 24);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表"), 1);
    expectConsistent();
}

TEST_P(PosTest, TwoTillsPayingAtOnceGetTwoTicketNumbers) {
    PosCounter one(session());
    // One pays 10 + 3.5 = 13.5. Two rings 1001 and 1002, and the quantity 2 goes on the current
    // line, 1002, so two pays 10 + 7 = 17. Stock ends at 8 of 1001 and 17 of 1002, and cash at
    // 13.5 + 17 = 30.5.
    ring(one, InputMode::Code, "1002");
    ring(one, InputMode::Code, "1001");
    const TillTwo two = payWhileTillOnePays(one, "13.5", server->admin().paramsFor(database), db(),
                                            {"1001", "1002"}, "2", "20");
    ASSERT_TRUE(two.result.ok) << two.result.message.toStdString();
    EXPECT_NE(one.lastPaid().billNo, two.billNo);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT 单号) FROM 帐户收支明细表"), 2);
    EXPECT_EQ(figures(w, a).closeQty, 8);
    EXPECT_EQ(figures(w, b).closeQty, 17);
    EXPECT_EQ(accountBalance(cash), 30.5);
    expectConsistent();
}

}  // namespace

TEST_P(PosTest, AProductDeletedWhileOnScreenIsNotPosted) {
    // 1003 has no stock and no documents, so the delete below succeeds.
    const int c3 = product("1003");
    db().exec("UPDATE 货品表 SET 零售价 = 1 WHERE ID = ?", {c3});
    PosCounter c(session());
    ring(c, InputMode::Code, "1001");
    ring(c, InputMode::Code, "1003");
    // Another workstation deletes the product: it had no stock, no documents, nothing to guard it.
    db().exec("DELETE FROM 货品表 WHERE ID = ?", {c3});
    // The payment names the deleted product and writes nothing for it. Parking is refused the same
    // way, and both lines stay on screen.
    EXPECT_EQ(refusal(c, InputMode::Payment, "20"),
              QStringLiteral("货品1003已被删除，请删除该货品后再收款！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 货品ID = ?", {c3}), 0);
    EXPECT_EQ(c.ticket().lines.size(), 2);
    EXPECT_EQ(c.park().message, QStringLiteral("货品1003已被删除，请删除该货品后再挂单！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 0);
    ASSERT_TRUE(c.deleteLine().ok);  // the current line, 1003
    // So is an account chosen on the till and deleted meanwhile.
    const int spare = account("备用金");
    // An account chosen on the till and deleted afterwards is caught at payment too.
    c.setAccount(spare, QStringLiteral("备用金"));
    db().exec("DELETE FROM 帐户表 WHERE ID = ?", {spare});
    EXPECT_EQ(refusal(c, InputMode::Payment, "10"), QStringLiteral("无此帐户请检查输入！"));
    c.setAccount(cash, QStringLiteral("现金"));
    ring(c, InputMode::Payment, "10");
    EXPECT_EQ(figures(w, a).closeQty, 9);
    expectConsistent();
}

TEST_P(PosTest, NotANumberAndAUserWithoutTheRightTakeNoMoney) {
    PosCounter c(session());
    ring(c, InputMode::Code, "1001");
    for (const InputMode mode : {InputMode::Quantity, InputMode::LineDiscount, InputMode::TicketDiscount,
                                 InputMode::RoundOff, InputMode::Payment}) {
        // nan, inf and −inf are refused in every numeric mode. The ticket keeps quantity 1,
        // discount 1 and 10 due, and no money is posted.
        for (const char* text : {"nan", "inf", "-inf"}) {
            SCOPED_TRACE(text);
            refusal(c, mode, QString::fromUtf8(text));
        }
    }
    EXPECT_DOUBLE_EQ(c.ticket().lines[0].quantity, 1);
    EXPECT_DOUBLE_EQ(c.ticket().lines[0].discount, 1);
    EXPECT_DOUBLE_EQ(c.ticket().due, 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表"), 0);

    // F10 hands the counter to a user whose role lacks 前台零售.
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('09', '库管', 9)");
    loginAs(TUser{7, QStringLiteral("李四"), db().scalar("SELECT MAX(ID) FROM 角色表").toInt()});
    c.cashierChanged();
    EXPECT_EQ(refusal(c, InputMode::Payment, "10"), QStringLiteral("无此项目操作权限！"));
    EXPECT_EQ(c.park().message, QStringLiteral("无此项目操作权限！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 0);
}

// The crash file: a counter dropped without parking or paying stands for a
// program that died (nothing is written on the way out).
struct CrashBeforeNext {};

TEST_P(PosTest, ATicketOnScreenSurvivesACrashAndIsPaidOnce) {
    // The file lives in the test's own folder, so no real workstation's file is touched.
    QTemporaryDir dir;
    const QString file = dir.filePath("pos-open.json");
    {
        PosCounter c(session());
        // keepOpenTicketIn holds the file for this counter, so a second counter is refused. An
        // empty ticket writes nothing.
        ASSERT_TRUE(c.keepOpenTicketIn(file));
        EXPECT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::None);
        // One counter per file: a second one on this workstation keeps nothing.
        PosCounter other(session());
        EXPECT_FALSE(other.keepOpenTicketIn(file));
        EXPECT_FALSE(QFile::exists(file));  // an empty ticket leaves no file
        c.setKind(TicketKind::Sale);
        ring(c, InputMode::Code, "1001");
        ring(c, InputMode::Code, "1002");
        ring(c, InputMode::Quantity, "3");
        ring(c, InputMode::TicketDiscount, "0.9");
        ring(c, InputMode::RoundOff, "0.5");
        // The file appears once there is a ticket worth keeping. The 0x7777 mask keeps Qt's owner,
        // user, group and other permission bits.
        EXPECT_TRUE(QFile::exists(file));
        // It names what was sold and paid: the till's user alone reads it.
        EXPECT_EQ(QFile::permissions(file) & 0x7777,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    // The counter above was destroyed without parking or paying. A new counter recovers the whole
    // ticket, its current line and its unsaved flag.
    PosCounter c(session());
    ASSERT_TRUE(c.keepOpenTicketIn(file));
    ASSERT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::Recovered);
    ASSERT_EQ(c.ticket().lines.size(), 2);
    EXPECT_EQ(c.ticket().lines[1].number, QStringLiteral("1002"));
    EXPECT_DOUBLE_EQ(c.ticket().lines[1].quantity, 3);
    // 10 + 10.5 = 20.5, less 10 % and the round-off.
    EXPECT_DOUBLE_EQ(c.ticket().total, 20.5);
    EXPECT_DOUBLE_EQ(c.ticket().due, 17.95);
    EXPECT_EQ(c.currentLine(), 1);
    EXPECT_TRUE(c.unsaved());
    EXPECT_EQ(c.ticket().cashierID, session().user().UserID);

    // Dies right after the payment committed: the next counter must not take the money twice.
    setPostingHook([](const QString& step, Database&) {
        if (step == QStringLiteral("committed")) throw CrashBeforeNext{};
    });
    c.setMode(InputMode::Payment);
    EXPECT_THROW(c.enter("20"), CrashBeforeNext);
    setPostingHook({});
    EXPECT_TRUE(QFile::exists(file));
    const int paidTickets = count("SELECT COUNT(*) FROM 帐户收支明细表");
    EXPECT_EQ(paidTickets, 1);

    // The first counter still holds the lock on file, so the new counter takes a second name first
    // and then the copy is put there. Recovery finds the ticket paid, shows nothing and deletes
    // the copy.
    PosCounter after(session());
    ASSERT_TRUE(after.keepOpenTicketIn(file + "2"));  // the first counter still holds its lock
    QFile::copy(file, file + "2");
    EXPECT_EQ(after.recoverOpenTicket(), PosCounter::Recovery::AlreadyPaid);
    EXPECT_TRUE(after.ticket().lines.isEmpty());
    EXPECT_FALSE(QFile::exists(file + "2"));
    // 1002: 20 − 3 = 17. value_or(−1) makes a missing balance fail instead of matching.
    EXPECT_EQ(figures(w, b).closeQty, 17);
    EXPECT_DOUBLE_EQ(accountBalance(cash).value_or(-1), 17.95);
    expectConsistent();
}

TEST_P(PosTest, APaymentRolledBackByACrashComesBackUnpaid) {
    QTemporaryDir dir;
    const QString file = dir.filePath("pos-open.json");
    {
        PosCounter c(session());
        ASSERT_TRUE(c.keepOpenTicketIn(file));
        ring(c, InputMode::Code, "1001");
        // "posted" comes before the commit, so the throw rolls the payment back and no money row
        // remains.
        setPostingHook([](const QString& step, Database&) {
            if (step == QStringLiteral("posted")) throw CrashBeforeNext{};
        });
        c.setMode(InputMode::Payment);
        EXPECT_THROW(c.enter("10"), CrashBeforeNext);
        setPostingHook({});
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表"), 0);
    PosCounter c(session());
    ASSERT_TRUE(c.keepOpenTicketIn(file));
    // The ticket comes back unpaid, and paying it removes the file.
    ASSERT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::Recovered);
    ring(c, InputMode::Payment, "10");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表"), 1);
    EXPECT_EQ(figures(w, a).closeQty, 9);
    expectConsistent();
}

TEST_P(PosTest, AFetchedTicketComesBackFetchedUnlessAnotherTillTookIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("pos-open.json");
    PosCounter parker(session());
    ring(parker, InputMode::Code, "1001");
    ASSERT_TRUE(parker.park().ok);
    // Two tickets are parked: parked holds 1001 and second holds 1002.
    const QString parked = parker.lastParked();
    ring(parker, InputMode::Code, "1002");
    ASSERT_TRUE(parker.park().ok);
    const QString second = parker.lastParked();
    {
        PosCounter c(session());
        ASSERT_TRUE(c.keepOpenTicketIn(file));
        ASSERT_TRUE(c.fetch(parked).ok);
        // A ticket fetched and unchanged matches what is parked, so no file is written until 1002
        // is added.
        EXPECT_FALSE(QFile::exists(file));  // fetched as parked: nothing would be lost
        ring(c, InputMode::Code, "1002");
    }
    {
        PosCounter c(session());
        ASSERT_TRUE(c.keepOpenTicketIn(file));
        ASSERT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::Recovered);
        EXPECT_TRUE(c.fetched());
        EXPECT_EQ(c.ticket().billNo, parked);
        EXPECT_EQ(c.ticket().lines.size(), 2);
        // F9 still goes back to what was parked.
        c.cancel();
        EXPECT_EQ(c.ticket().lines.size(), 1);
        ring(c, InputMode::Code, "1002");
        // 10 + 3.5 = 13.5, within the 20 paid. Payment deletes the parked header and then the
        // file.
        ring(c, InputMode::Payment, "20");
        EXPECT_EQ(c.lastPaid().billNo, parked);
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单 WHERE 单号 = ?", {parked}), 0);
        EXPECT_FALSE(QFile::exists(file));
    }
    // The other parked ticket, changed on this till, is paid by another meanwhile.
    {
        PosCounter c(session());
        ASSERT_TRUE(c.keepOpenTicketIn(file));
        ASSERT_TRUE(c.fetch(second).ok);
        ring(c, InputMode::Code, "1001");
    }
    // till2 keeps no crash file, so it does not contend for file. It pays second while the changed
    // copy waits in the file.
    PosCounter till2(session());
    ASSERT_TRUE(till2.fetch(second).ok);
    ring(till2, InputMode::Payment, "20");
    PosCounter c(session());
    ASSERT_TRUE(c.keepOpenTicketIn(file));
    // The recovered ticket's parked original was paid elsewhere, so nothing is shown. The money
    // rows are the two payments.
    EXPECT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::HandledElsewhere);
    EXPECT_TRUE(c.ticket().lines.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表"), 2);
    expectConsistent();
}

TEST_P(PosTest, AForeignCrashFileIsKeptAsideAndNothingRecovered) {
    QTemporaryDir dir;
    const QString file = dir.filePath("pos-open.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cut-off JSON is unreadable as a ticket. Recovery moves it to a ".bad" file beside it and
    // starts empty.
    f.write("{\"lines\": [1, 2");
    f.close();
    PosCounter c(session());
    ASSERT_TRUE(c.keepOpenTicketIn(file));
    EXPECT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::None);
    EXPECT_TRUE(c.ticket().lines.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(file + ".bad"));
}

// Every PosTest runs once per engine that engines() lists.
LANYI_INSTANTIATE_ENGINES(PosTest);
