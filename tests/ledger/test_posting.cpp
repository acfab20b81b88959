// Posting stock-in and stock-out slips into the ledger, on both engines, with
// the consistency check after every scenario.

#include "data/database.h"
#include "data/parameters.h"
#include "ledger/ledger.h"
#include "period/golive.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class Posting : public BooksTest {};

// Runs the query and reads its single value as an int; the queries here are all COUNT(*) so they
// always yield a number.
int count(Database& db, const char* sql, const QVariantList& binds = {}) {
    return db.scalar(sql, binds).toInt();
}

TEST_P(Posting, FirstMovementCreatesItsRowsOnceThenReceiptsAverage) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive();
    receive(w, {{g, 10, 1.00}});
    Figures f = figures(w, g);
    EXPECT_TRUE(f.exists);
    EXPECT_EQ(f.openQty, 0);
    EXPECT_EQ(f.closeQty, 10);
    EXPECT_EQ(f.curAmt, 10);
    // With no opening entry, the first receipt creates the product's opening row with quantity 0
    // and an opening ledger row whose balance is 0, so later postings always find a row to add to.
    EXPECT_EQ(
        count(db(), "SELECT COUNT(*) FROM 期初库存表 WHERE 仓库ID = ? AND 货品ID = ? AND 数量 = 0", {w, g}),
        1);
    EXPECT_EQ(
        count(db(),
              "SELECT COUNT(*) FROM 库存明细表 WHERE 业务类型 = '期初库存' AND 货品ID = ? AND 结存数量 = 0",
              {g}),
        1);

    // The second receipt averages in: 10 × 1.00 + 5 × 1.30 = 10 + 6.5 = 16.5 held over 15 units.
    receive(w, {{g, 5, 1.30}});
    f = figures(w, g);
    EXPECT_EQ(f.inQty, 15);
    EXPECT_DOUBLE_EQ(f.inAmt, 16.5);
    EXPECT_DOUBLE_EQ(f.curAmt, 16.5);
    // Still one opening row and one IOFlag -1 row: the second receipt reuses what the first
    // created, and adds only its own IOFlag 1 row.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM 期初库存表"), 1);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM 库存明细表 WHERE IOFlag = -1"), 1);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM 库存明细表 WHERE IOFlag = 1"), 2);

    // The line dialog of a stock-out proposes the moving average, 16.5 / 15 = 1.1.
    Document d = service().create(*DocumentTypes::find("出库单"));
    d.set("仓库ID", w);
    LineDraft draft(db(), d, Parameters::read(db()));
    draft.startNew();
    ASSERT_TRUE(draft.setProductText("A01"));
    EXPECT_DOUBLE_EQ(draft.line().price, 1.1);
    expectConsistent();
}

TEST_P(Posting, IssuesAreRefusedOrAllowedByTheNegativeStockRules) {
    // Each case gets its own product, so one case's opening or issue never touches another's
    // figures.
    struct Case {
        const char* name;
        bool allowNegative;
        double openingQty;  // 0: no opening entry
        double issueQty, issuePrice;
        const char* refusal;  // nullptr: approved
        // Expected figures after approval; for refused cases they equal the opening, e.g. 5 at 1
        // stays 5 worth 5.
        double closeQty, closeAmt;
    } cases[] = {
        {"no row, not allowed", false, 0, 2, 1, "系统不允许产生负库存，审核失败！", 0, 0},
        {"no row, allowed", true, 0, 2, 1, nullptr, -2, -2},
        {"short, not allowed", false, 5, 6, 1, "审核将导致负库存数量，不能进行审核!", 5, 5},
        {"short, allowed", true, 5, 7, 1, nullptr, -2, -2},
        {"value below zero on stock left", true, 5, 3, 6, "审核将导致负库存金额，不能进行审核!", 5, 5},
        {"exactly all", false, 5, 5, 1, nullptr, 0, 0},
    };
    const int w = warehouse("总仓");
    QList<std::tuple<int, int, double, double>> opening;
    QList<int> products;
    for (const Case& c : cases) {
        products << product(QString::fromUtf8(c.name));
        // Opening entries are priced at 1.0, so opening quantity and amount are equal, which the
        // expected close amounts rely on.
        if (c.openingQty > 0) opening << std::make_tuple(w, products.last(), c.openingQty, 1.0);
    }
    goLive(opening);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The setting is applied per case before approval, since the table mixes allowed and not
        // allowed.
        setNegativeStock(c.allowNegative);
        const QString no = slip(false, w, {{products[i], c.issueQty, c.issuePrice}});
        const Outcome o = approve(no);
        // A case with value below zero is refused even when negative stock is allowed: 5 worth 5
        // minus 3 at 6 = 18 leaves 2 units worth -13.
        EXPECT_EQ(o.ok, c.refusal == nullptr);
        EXPECT_EQ(o.message, c.refusal ? QString::fromUtf8(c.refusal) : QString());
        const Figures f = figures(w, products[i]);
        EXPECT_DOUBLE_EQ(f.closeQty, c.closeQty);
        EXPECT_DOUBLE_EQ(f.closeAmt, c.closeAmt);
        EXPECT_DOUBLE_EQ(f.curQty, c.closeQty);
        // A refused approval leaves the header unapproved, so no half-posted document remains.
        EXPECT_EQ(db().scalar("SELECT 审核 FROM 出库单 WHERE 单号 = ?", {no}).toInt(), c.refusal ? 0 : 1);
    }
    expectConsistent();
}

// Stock 3 worth 3.02: the rounded average 1.01 × 3 = 3.03 used to leave −0.01.
TEST_P(Posting, IssuingTheLastUnitsClearsTheValueLeftAndTakesItBackWithTheDocument) {
    // From stock 3 worth 3.02: at 1.01 the issue is 3.03 and 0.01 is brought in; at 2.00 it is
    // 6.00 and 2.98 is brought in; at 1.00 it is 3.00 and 0.02 is taken out.
    struct Case {
        const char* name;
        double price;
        double adjustIn, adjustOut;
    } cases[] = {{"rounded average", 1.01, 0.01, 0},
                 {"edited price", 2.00, 2.98, 0},
                 {"cheaper price", 1.00, 0, 0.02}};
    const int w = warehouse("总仓");
    struct Run {
        const Case* c;
        bool allowNegative;
        int product;
    };
    QList<Run> runs;
    // All opening entries, one product per case and setting, are saved before the single complete
    // call, since go-live can only be completed once.
    GoLive opening(dm->session());
    for (bool allowNegative : {false, true}) {
        for (const Case& c : cases) {
            // The "+" suffix keeps product names distinct between the two passes over the same
            // cases.
            runs << Run{&c, allowNegative, product(QString::fromUtf8(c.name) + (allowNegative ? "+" : ""))};
            ASSERT_TRUE(opening.saveOpening(0, OpeningEntry{w, runs.last().product, 3, 1.01, 3.02}).ok);
        }
    }
    ASSERT_TRUE(opening.complete(year, period, QDate(2026, 6, 1)).ok);
    for (const Run& run : runs) {
        const Case& c = *run.c;
        SCOPED_TRACE(std::string(c.name) + (run.allowNegative ? " (negative allowed)" : ""));
        setNegativeStock(run.allowNegative);
        // Taken before the slip is saved, so the later unapproval must also undo everything the
        // approval added.
        const QString before = ledgerSnapshot();
        const QString no = slip(false, w, {{run.product, 3, c.price}});
        const Outcome o = approve(no);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        const Figures f = figures(w, run.product);
        EXPECT_EQ(f.closeQty, 0);
        EXPECT_EQ(f.closeAmt, 0);
        EXPECT_EQ(f.curAmt, 0);
        auto adj = db().row(
            "SELECT 入库金额, 出库金额, 入库数量, 出库数量 FROM 库存明细表 WHERE IOFlag = 11 AND 单号 = ?",
            {no});
        ASSERT_TRUE(adj);
        EXPECT_DOUBLE_EQ(adj->value(0).toDouble(), c.adjustIn);
        EXPECT_DOUBLE_EQ(adj->value(1).toDouble(), c.adjustOut);
        // The clearing row carries only value: its in and out quantities sum to zero.
        EXPECT_EQ(adj->value(2).toDouble() + adj->value(3).toDouble(), 0.0);
        // The document's own row keeps the document's amount.
        EXPECT_DOUBLE_EQ(
            db().scalar("SELECT 出库金额 FROM 库存明细表 WHERE IOFlag = 0 AND 单号 = ?", {no}).toDouble(),
            3 * c.price);
        expectConsistent();
        // Taking it back restores every figure to the cent.
        const Outcome u = unapprove(no);
        ASSERT_TRUE(u.ok) << u.message.toStdString();
        EXPECT_EQ(ledgerSnapshot(), before);
        expectConsistent();
    }
}

// Product price 10 serves as the last known cost when a warehouse has no stock of the product.
TEST_P(Posting, ReceiptsIntoNegativeStockLeaveNoValueOnZeroQuantity) {
    setNegativeStock(true);
    const int w = warehouse("总仓"), g = product("B01", 10), h = product("B02", 10);
    goLive();
    // An issue at price 0 (typed), then receipts: the old figures left 50 on nothing.
    issue(w, {{g, 5, 0}});
    // After issuing 5 at 0 the stock is -5 worth 0; receiving 5 at 10 would leave 50 on zero
    // units, so an IOFlag 11 row takes out exactly 50.
    const QString in1 = receive(w, {{g, 5, 10}});
    Figures f = figures(w, g);
    EXPECT_EQ(f.closeQty, 0);
    EXPECT_EQ(f.closeAmt, 0);
    EXPECT_DOUBLE_EQ(
        db().scalar("SELECT 出库金额 FROM 库存明细表 WHERE IOFlag = 11 AND 单号 = ?", {in1}).toDouble(), 50);
    receive(w, {{g, 1, 10}});
    EXPECT_DOUBLE_EQ(figures(w, g).curAmt, 10);  // a unit cost of 10, not 60

    // An issue with no stock is proposed at the last known cost (here the purchase price).
    Document d = service().create(*DocumentTypes::find("出库单"));
    d.set("仓库ID", w);
    LineDraft draft(db(), d, Parameters::read(db()));
    draft.startNew();
    ASSERT_TRUE(draft.setProductText("B02"));
    EXPECT_DOUBLE_EQ(draft.line().price, 10);
    // For h: -5 worth -50, then +5 worth 50 gives 0, then 1 at 10 gives 1 worth 10.
    issue(w, {{h, 5, draft.line().price}});
    receive(w, {{h, 5, 10}});
    receive(w, {{h, 1, 10}});
    f = figures(w, h);
    EXPECT_EQ(f.closeQty, 1);
    EXPECT_DOUBLE_EQ(f.closeAmt, 10);
    expectConsistent();
}

TEST_P(Posting, ApproveUnapproveApproveGivesTheSameLedger) {
    const int w = warehouse("总仓"), g = product("C01"), h = product("C02");
    goLive({{w, g, 4, 2.5}});
    // g issues 1.5 + 2.5 = 4 against the opening 4, h issues 1 from nothing, so approval needs
    // negative stock allowed, set just before it.
    const QString no = slip(false, w, {{g, 1.5, 2.5}, {g, 2.5, 2.6}, {h, 1, 3}});
    setNegativeStock(true);
    ASSERT_TRUE(approve(no).ok);
    const QString approved = ledgerSnapshot();
    expectConsistent();
    ASSERT_TRUE(unapprove(no).ok);
    // Unapproval clears the approval date, so the re-approval must write it again to reach the
    // same snapshot.
    EXPECT_TRUE(db().scalar("SELECT 审核日期 FROM 出库单 WHERE 单号 = ?", {no}).isNull());
    expectConsistent();
    ASSERT_TRUE(approve(no).ok);
    EXPECT_EQ(ledgerSnapshot(), approved);
    expectConsistent();
}

TEST_P(Posting, TheSameProductOnTwoLinesPostsLineAfterLine) {
    const int w = warehouse("总仓"), g = product("D01");
    goLive({{w, g, 10, 1}});
    setNegativeStock(false);
    // Lines post one after the other: the first leaves 4 of 10, the second would leave -2, so the
    // whole slip is refused.
    const QString refused = slip(false, w, {{g, 6, 1}, {g, 6, 1}});
    EXPECT_EQ(approve(refused).message, QStringLiteral("审核将导致负库存数量，不能进行审核!"));
    // Two ledger rows, one per line: 2 × 1 + 3 × 2 = 8 in, closing 10 + 8 = 18.
    const QString in = receive(w, {{g, 2, 1}, {g, 3, 2}});
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {in}), 2);
    const Figures f = figures(w, g);
    EXPECT_EQ(f.inQty, 5);
    EXPECT_EQ(f.inAmt, 8);
    EXPECT_EQ(f.closeAmt, 18);
    expectConsistent();
}

TEST_P(Posting, UnapprovingAReceiptWhoseGoodsWereIssuedIsRefused) {
    const int w = warehouse("总仓"), g = product("E01");
    goLive();
    setNegativeStock(false);
    const QString in = receive(w, {{g, 5, 2}});
    issue(w, {{g, 4, 2}});
    // Taking back the 5 received after 4 were issued would leave -4, which the setting forbids;
    // the header keeps 审核 = 1.
    EXPECT_EQ(unapprove(in).message, QStringLiteral("反审核将导致负库存数量，不能进行反审核!"));
    EXPECT_EQ(db().scalar("SELECT 审核 FROM 入库单 WHERE 单号 = ?", {in}).toInt(), 1);
    expectConsistent();
}

// Sales and counter sales value their goods at approval; a warehouse without
// stock values them at the last known cost there, never at 0.
TEST_P(Posting, CostAtApprovalFallsBackToTheLastKnownCost) {
    setNegativeStock(true);
    const int w = warehouse("总仓"), other = warehouse("分仓");
    const int received = product("F01", 7), opened = product("F02", 7), bought = product("F03", 7),
              averaged = product("F04", 7);
    // received ends at 0 after its own receipt and issue, opened at 0 after issuing its opening,
    // averaged keeps 4 at 2.5; bought has stock only in the other warehouse.
    goLive({{w, opened, 2, 4.5}, {w, averaged, 4, 2.5}});
    receive(w, {{received, 3, 3.2}});
    issue(w, {{received, 3, 3.2}, {opened, 2, 4.5}});
    receive(other, {{bought, 1, 99}});  // another warehouse's cost does not count

    struct Case {
        const char* name;
        int product;
        StockDirection direction;
        double quantity;
        double cost;
    } cases[] = {
        {"latest receipt there", received, StockDirection::Out, 2, 3.2},
        {"opening entry", opened, StockDirection::Out, 1, 4.5},
        {"purchase price", bought, StockDirection::Out, 1, 7},
        {"return into no stock", bought, StockDirection::In, 1, 7},
        {"average of stock held", averaged, StockDirection::Out, 1, 2.5},
        {"second line sees the first", averaged, StockDirection::Out, 3, 2.5},
    };
    const Parameters params = Parameters::read(db());
    // The plan is posted straight into the ledger, not through a document, so each move's
    // valuation is seen alone.
    PostingPlan plan;
    plan.billNo = "XC202606150001";
    plan.date = QDate(2026, 6, 15);
    for (const Case& c : cases) {
        StockMove m;
        m.direction = c.direction;
        m.warehouseID = w;
        m.productID = c.product;
        m.quantity = c.quantity;
        m.valuation = Valuation::CostAtApproval;
        // Out moves use IOFlag 7 and in moves 8, matching the filter of the query below.
        m.ioFlag = c.direction == StockDirection::Out ? 7 : 8;
        plan.stock << m;
    }
    {
        // Posting runs inside a transaction and is committed before the rows are read back.
        Transaction tx(db());
        Ledger(db(), params, year, period).post(plan);
        tx.commit();
    }
    const auto rows = db().rows(
        "SELECT 入库单价, 出库单价, 入库金额, 出库金额 FROM 库存明细表 WHERE 单号 = ? AND IOFlag IN (7, 8) "
        "ORDER BY ID",
        {plan.billNo});
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Adding the in and out columns reads the row's price whichever side it was written on.
        const double price = rows[i].value(0).toDouble() + rows[i].value(1).toDouble();
        EXPECT_DOUBLE_EQ(price, cases[i].cost);
        EXPECT_DOUBLE_EQ(rows[i].value(2).toDouble() + rows[i].value(3).toDouble(),
                         cases[i].cost * cases[i].quantity);
    }
    // The summary moved by the costs, and nothing sits on zero quantity.
    EXPECT_DOUBLE_EQ(figures(w, averaged).closeAmt, 0);
    // received had 0 units, and 2 out at 3.2 leaves -2 worth -6.4.
    EXPECT_DOUBLE_EQ(figures(w, received).closeAmt, -6.4);
}

TEST_P(Posting, ApprovalPreconditionsAndTheirMessages) {
    const int w = warehouse("总仓"), g = product("G01");
    // Saved before go-live: saving is allowed, approval is not until go-live completes.
    const QString early = slip(true, w, {{g, 1, 1}});
    EXPECT_EQ(approve(early).message, QStringLiteral("期初设置尚未完成！不能对单据进行审核！"));
    goLive();
    // The stocktaking flag is set directly in the company row to reach the refusal without running
    // a count.
    db().exec("UPDATE 企业信息表 SET 盘点 = 1");
    EXPECT_EQ(approve(early).message,
              QStringLiteral("系统处于盘点进行状态,不能进行审核与反审核,请先结束盘点!"));
    db().exec("UPDATE 企业信息表 SET 盘点 = 0");
    ASSERT_TRUE(approve(early).ok);
    // Approving an approved document is refused with the message a second workstation would see.
    EXPECT_EQ(approve(early).message, QStringLiteral("单据已被他人审核！"));
    auto h = db().row("SELECT 审核人, 年度, 期间 FROM 入库单 WHERE 单号 = ?", {early});
    EXPECT_EQ(h->value(0).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(h->value(1).toInt(), year);
    EXPECT_EQ(h->value(2).toInt(), period);
    EXPECT_EQ(service().remove(*DocumentTypes::find("入库单"), early).message,
              QStringLiteral("已审核单据不能删除！"));
    EXPECT_EQ(service().openForChange(*DocumentTypes::find("入库单"), early).message,
              QStringLiteral("已审核单据不能修改！"));

    // Moving the current period to 7 makes the document's period 6 no longer the open one.
    db().exec("UPDATE 企业信息表 SET 当前期间 = 7");
    EXPECT_EQ(unapprove(early).message, QStringLiteral("非本期单据不能反审核！"));
    db().exec("UPDATE 企业信息表 SET 当前期间 = 6");
    ASSERT_TRUE(unapprove(early).ok);
    EXPECT_EQ(unapprove(early).message, QStringLiteral("单据已被他人反审核！"));

    // A role without the document's right can do nothing with it.
    db().exec("INSERT INTO 角色表 (角色名称) VALUES ('仓管')");
    const int role = db().scalar("SELECT MAX(ID) FROM 角色表").toInt();
    dm->session().setUser(TUser{2, QStringLiteral("李四"), role});
    const DocumentType& t = *DocumentTypes::find("入库单");
    // All four actions are refused alike, and the header stays unapproved.
    for (const Outcome& o : {service().approve(t, early), service().unapprove(t, early),
                             service().remove(t, early), service().openForChange(t, early)}) {
        EXPECT_EQ(o.message, QStringLiteral("无此项目操作权限！"));
    }
    EXPECT_EQ(db().scalar("SELECT 审核 FROM 入库单 WHERE 单号 = ?", {early}).toInt(), 0);
    expectConsistent();
}

TEST_P(Posting, DeletingAnUnapprovedSlipTakesItsLines) {
    const int w = warehouse("总仓"), g = product("H01");
    goLive();
    const QString no = slip(true, w, {{g, 1, 1}, {g, 2, 1}});
    ASSERT_TRUE(service().remove(*DocumentTypes::find("入库单"), no).ok);
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM 入库单子表 WHERE 单号 = ?", {no}), 0);
    // Removing again finds no header, so the message is that the document does not exist.
    EXPECT_EQ(service().remove(*DocumentTypes::find("入库单"), no).message, QStringLiteral("单据不存在！"));
}

// Instantiates every Posting test once for each database engine.
LANYI_INSTANTIATE_ENGINES(Posting);

}  // namespace
