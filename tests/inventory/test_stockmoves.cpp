// Transfers, assembly and disassembly, stocktaking: posted through the
// document engine on both engines, with the ledger check after every scenario.

#include "data/database.h"
#include "data/parameters.h"
#include "inventory/stocktaking.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class StockMoves : public BooksTest {
protected:
    // A zero warehouse ID leaves that field unset, which the refusal tests use to save a transfer
    // with no warehouse chosen.
    Outcome saveTransfer(int from, int to, const QList<SlipLine>& ls, QString* no = nullptr) {
        Document d = service().create(*DocumentTypes::find("调拨单"));
        d.date = QDate(2026, 6, 15);
        if (from) d.set("调出仓库ID", from);
        if (to) d.set("调入仓库ID", to);
        d.lines = documentLines(ls);
        const Outcome o = service().save(d);
        if (no) *no = o.billNo;
        return o;
    }

    Outcome saveAssembly(int w, const QString& kind, int product, double qty, double price, double amount,
                         const QList<SlipLine>& ls, QString* no = nullptr) {
        // The header product's quantity, price and amount are set apart from the lines, so a case
        // can make them disagree with the components' total.
        Document d = service().create(*DocumentTypes::find("组装拆卸单"));
        d.date = QDate(2026, 6, 15);
        d.set("仓库ID", w);
        d.set("业务类型", kind);
        d.set("货品ID", product);
        d.set("数量", qty);
        d.set("单价", price);
        d.set("金额", amount);
        d.lines = documentLines(ls);
        const Outcome o = service().save(d);
        if (no) *no = o.billNo;
        return o;
    }

    // A sheet filled from the warehouse's stock, then the counts given
    // (product → quantity, valued at the line's price) and extra lines.
    QString sheet(int w, const QMap<int, double>& counts, const QList<SlipLine>& extra = {}) {
        const Parameters p = Parameters::read(db());
        Document d = service().create(*DocumentTypes::find("盘点单"));
        d.date = QDate(2026, 6, 20);
        d.set("仓库ID", w);
        // Products missing from counts keep the figures the fill gave them, so they settle with no
        // difference.
        fillStocktakingLines(db(), p, d, w);
        for (DocumentLine& l : d.lines) {
            if (counts.contains(l.productID)) {
                l.quantity = counts[l.productID];
                // The amount is the count times the line's price, rounded to the account set's
                // decimals; for example 8 counted at 2 gives 16.
                l.amount = p.round(l.quantity * l.price);
            }
        }
        for (DocumentLine l : documentLines(extra)) {
            // Extra lines are products the warehouse did not hold, so their book quantity and
            // amount are zero and the whole count is a surplus.
            l.extra.insert("帐面数量", 0);
            l.extra.insert("帐面金额", 0);
            d.lines << l;
        }
        const Outcome o = service().save(d);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return o.billNo;
    }

    // The transfers and their lines as stored.
    QString tableSnapshot() {
        QString out;
        // Header and line rows are both read in ID order, so any added row, changed warehouse or
        // changed quantity shows as a different string.
        for (const char* sql : {"SELECT 单号, 调出仓库ID, 调入仓库ID FROM 调拨单 ORDER BY ID",
                                "SELECT 单号, 货品ID, 数量 FROM 调拨单子表 ORDER BY ID"}) {
            for (const QSqlRecord& r : db().rows(QString::fromUtf8(sql))) {
                for (int i = 0; i < r.count(); ++i) out += r.value(i).toString() + '|';
                out += '\n';
            }
        }
        return out;
    }

    double totalValue() { return db().scalar("SELECT COALESCE(SUM(金额), 0) FROM 当前库存表").toDouble(); }
    // Counts the journal rows posted under a bill number; zero after unapproving shows that
    // nothing was left behind.
    int journal(const QString& no) {
        return db().scalar("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {no}).toInt();
    }

    // Approve, un-approve and approve again: the second approval leaves the
    // books exactly as the first did.
    void expectRoundTrip(const QString& no) {
        ASSERT_TRUE(approve(no).ok);
        const QString once = ledgerSnapshot();
        const Outcome u = unapprove(no);
        ASSERT_TRUE(u.ok) << u.message.toStdString();
        EXPECT_EQ(journal(no), 0);
        const Outcome a = approve(no);
        ASSERT_TRUE(a.ok) << a.message.toStdString();
        // Comparing with the snapshot from the first approval catches any figure that the
        // unapprove did not fully take back.
        EXPECT_EQ(ledgerSnapshot(), once);
    }
};

TEST_P(StockMoves, TransferMovesValueBetweenWarehousesAndBack) {
    const int a = warehouse("总仓"), b = warehouse("门店"), g = product("T01"), h = product("T02");
    goLive({{a, g, 10, 2.5}, {a, h, 3, 1.0 / 3}});
    const double before = totalValue();
    QString no;
    ASSERT_TRUE(saveTransfer(a, b, {{g, 4, 2.5}, {h, 3, 0.33, 1.0}}, &no).ok);
    expectRoundTrip(no);
    // A transfer only moves value, so the total across warehouses is unchanged. Moving 4 of g at
    // 2.5 leaves 15 in a and puts 10 in b.
    EXPECT_DOUBLE_EQ(totalValue(), before);
    EXPECT_EQ(figures(a, g).closeQty, 6);
    EXPECT_DOUBLE_EQ(figures(a, g).closeAmt, 15);
    EXPECT_EQ(figures(b, g).closeQty, 4);
    EXPECT_DOUBLE_EQ(figures(b, g).closeAmt, 10);
    // One receiving row per transfer line is booked into b under IOFlag 2.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ? AND IOFlag = 2 AND 业务类型 = "
                          "'调拨入库' AND 仓库ID = ?",
                          {no, b})
                  .toInt(),
              2);
    EXPECT_EQ(db().scalar("SELECT 业务类型 FROM 调拨单 WHERE 单号 = ?", {no}).toString(), "仓库调拨");
    // The goods leave the receiving warehouse: taking the transfer back would leave it short.
    issue(b, {{g, 3, 2.5}});
    setNegativeStock(false);
    EXPECT_EQ(unapprove(no).message, QStringLiteral("反审核将导致负库存数量，不能进行反审核!"));
    expectConsistent();
}

TEST_P(StockMoves, TransferRefusalsLeaveNothingPosted) {
    const int a = warehouse("总仓"), b = warehouse("门店"), g = product("R01"), never = product("R02");
    goLive({{a, g, 5, 1}});
    setNegativeStock(false);
    // One warehouse on both sides, or none chosen: refused before anything else is checked.
    EXPECT_EQ(saveTransfer(a, a, {{g, 1, 1}}).message, QStringLiteral("调出仓与调入仓不能相同！"));
    // Two unset warehouses count as the same one, so this gives the same-warehouse refusal, not
    // the missing-warehouse one.
    EXPECT_EQ(saveTransfer(0, 0, {}).message, QStringLiteral("调出仓与调入仓不能相同！"));
    EXPECT_EQ(saveTransfer(a, 0, {{g, 1, 1}}).message, QStringLiteral("请输入调入仓库！"));

    struct Case {
        QList<SlipLine> lines;
        const char* refusal;
    } cases[] = {
        {{{g, 1, 1}, {never, 1, 1}}, "系统不允许产生负库存，审核失败！"},
        {{{g, 2, 1}, {g, 4, 1}}, "审核将导致负库存数量，不能进行审核!"},
    };
    for (const Case& c : cases) {
        QString no;
        ASSERT_TRUE(saveTransfer(a, b, c.lines, &no).ok);
        const QString before = ledgerSnapshot();
        EXPECT_EQ(approve(no).message, QString::fromUtf8(c.refusal));
        // The snapshot taken before approving shows that a refused approval posts nothing, and the
        // bill stays unapproved.
        EXPECT_EQ(ledgerSnapshot(), before) << c.refusal;
        EXPECT_EQ(db().scalar("SELECT 审核 FROM 调拨单 WHERE 单号 = ?", {no}).toInt(), 0);
    }
    expectConsistent();
}

TEST_P(StockMoves, ADocumentNamingARecordDeletedMeanwhileIsNotSaved) {
    const int a = warehouse("总仓"), b = warehouse("门店"), closed = warehouse("关闭仓");
    const int keep = product("K01"), gone = product("G01");
    goLive({{a, keep, 5, 1}});
    QString no;
    ASSERT_TRUE(saveTransfer(a, b, {{keep, 1, 1}}, &no).ok);
    // Another workstation deletes what open windows still show: nothing stored named them yet.
    db().exec("DELETE FROM 货品表 WHERE ID = ?", {gone});
    db().exec("DELETE FROM 仓库表 WHERE ID = ?", {closed});
    const QString before = tableSnapshot();

    Document fresh = service().create(*DocumentTypes::find("调拨单"));
    fresh.date = QDate(2026, 6, 15);
    fresh.set("调出仓库ID", a);
    fresh.set("调入仓库ID", b);
    fresh.lines = documentLines({{keep, 1, 1}, {gone, 1, 1}});
    // The product number is set by hand so that the refusal can name it.
    fresh.lines[1].productNumber = QStringLiteral("G01");
    EXPECT_EQ(service().save(fresh).message, QStringLiteral("货品G01已被删除！"));
    EXPECT_EQ(saveTransfer(closed, b, {{keep, 1, 1}}).message, QStringLiteral("无此仓库请检查输入！"));

    // Changing a stored one the same way leaves it as it was.
    std::optional<Document> stored = service().load(*DocumentTypes::find("调拨单"), no);
    ASSERT_TRUE(stored);
    // Adding a line for the deleted product to the stored bill is refused as well, and the
    // snapshot shows the transfer and its lines unchanged.
    stored->lines << documentLines({{gone, 2, 1}});
    EXPECT_FALSE(service().save(*stored).ok);
    EXPECT_EQ(tableSnapshot(), before);
    expectConsistent();
}

TEST_P(StockMoves, AssemblyAndDisassemblyKeepTheWarehouseValue) {
    const int w = warehouse("总仓"), kit = product("K01"), c1 = product("C01"), c2 = product("C02");
    goLive({{w, c1, 10, 0.1}, {w, c2, 10, 0.2}});
    const double before = totalValue();
    // 0.10 + 0.20 is 0.30 at the account set's decimals, whatever the doubles say.
    QString assemble, dismantle;
    ASSERT_TRUE(saveAssembly(w, "组装", kit, 1, 0.3, 0.3, {{c1, 1, 0.1}, {c2, 1, 0.2}}, &assemble).ok);
    expectRoundTrip(assemble);
    EXPECT_EQ(figures(w, kit).closeQty, 1);
    EXPECT_DOUBLE_EQ(figures(w, kit).closeAmt, 0.3);
    EXPECT_EQ(figures(w, c1).closeQty, 9);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ? AND IOFlag = 3 AND 业务类型 = "
                          "'组装入库' AND 主表ID = 子表ID",
                          {assemble})
                  .toInt(),
              1);
    // Dismantling the same kit into the same components returns c1 and c2 to the opening 10 and
    // the kit to 0.
    ASSERT_TRUE(saveAssembly(w, "拆卸", kit, 1, 0.3, 0.3, {{c1, 1, 0.1}, {c2, 1, 0.2}}, &dismantle).ok);
    expectRoundTrip(dismantle);
    EXPECT_EQ(figures(w, kit).closeQty, 0);
    EXPECT_EQ(figures(w, c2).closeQty, 10);
    // The small tolerance lets the double sums of several amounts differ in the last bits.
    EXPECT_NEAR(totalValue(), before, 1e-9);
    expectConsistent();
}

TEST_P(StockMoves, AssemblySavingAndApprovalRefusals) {
    const int w = warehouse("总仓"), kit = product("K01"), c1 = product("C01");
    goLive({{w, c1, 10, 1}});
    setNegativeStock(false);
    struct Case {
        const char* kind;
        double amount;
        QList<SlipLine> lines;
        const char* refusal;
    } cases[] = {
        // Any text but the two would send both sides out of the warehouse.
        {"调整", 1, {{c1, 1, 1}}, "请输入入库类型!"},
        {"", 1, {{c1, 1, 1}}, "请输入入库类型!"},
        {"组装", 1.01, {{c1, 1, 1}}, "组装拆卸的货品金额与明细货品金额不等！"},
        {"组装", 0, {}, "请输入被组装或拆卸的货品"},
    };
    // Each message is the one save returns, so none of these documents is stored.
    for (const Case& c : cases) {
        EXPECT_EQ(saveAssembly(w, QString::fromUtf8(c.kind), kit, 1, c.amount, c.amount, c.lines).message,
                  QString::fromUtf8(c.refusal));
    }
    // Components leave at the average cost when assembling; when dismantling their cost may be changed.
    db().exec("UPDATE 参数表 SET 允许修改出库价 = 0");
    Document d = service().create(*DocumentTypes::find("组装拆卸单"));
    d.set("仓库ID", w);
    // One document is reused and only 业务类型 changes. With 允许修改出库价 at 0, the price stays editable
    // only for 拆卸.
    for (const auto& [kind, editable] : {std::pair{"组装", false}, std::pair{"拆卸", true}}) {
        d.set("业务类型", QString::fromUtf8(kind));
        EXPECT_EQ(LineDraft(db(), d, Parameters::read(db())).priceEditable(), editable) << kind;
    }
    // Dismantling what the warehouse does not hold.
    QString no;
    // The kit has no stock, so the dismantling saves, but approving it would take the kit below
    // zero.
    ASSERT_TRUE(saveAssembly(w, "拆卸", kit, 1, 1, 1, {{c1, 1, 1}}, &no).ok);
    const QString before = ledgerSnapshot();
    EXPECT_EQ(approve(no).message, QStringLiteral("系统不允许产生负库存，审核失败！"));
    EXPECT_EQ(ledgerSnapshot(), before);
    expectConsistent();
}

TEST_P(StockMoves, StocktakingStateGuardsApprovals) {
    const int w = warehouse("总仓"), g = product("P01");
    // Before goLive there are no opening figures, so stocktaking cannot start.
    EXPECT_EQ(startStocktaking(session()).message, QStringLiteral("期初设置尚未完成！"));
    goLive({{w, g, 5, 1}});
    const QString pd = sheet(w, {{g, 4}});  // saved in either state
    const QString in = slip(true, w, {{g, 1, 1}});
    // A sheet cannot be approved until stocktaking starts, and an ordinary slip cannot be approved
    // while it runs.
    EXPECT_EQ(approve(pd).message,
              QStringLiteral("系统处于非盘点进行状态,不能进行审核与反审核,请先启动盘点!"));
    EXPECT_EQ(endStocktaking(session()).message, QStringLiteral("非盘点进行状态中!"));
    ASSERT_TRUE(startStocktaking(session()).ok);
    EXPECT_EQ(startStocktaking(session()).message, QStringLiteral("已经是盘点状态！"));
    EXPECT_EQ(approve(in).message, QStringLiteral("系统处于盘点进行状态,不能进行审核与反审核,请先结束盘点!"));
    ASSERT_TRUE(approve(pd).ok);
    // After stocktaking ends, the approved sheet cannot be unapproved either, and 盘点 in 企业信息表 is
    // back to 0.
    ASSERT_TRUE(endStocktaking(session()).ok);
    EXPECT_EQ(unapprove(pd).message,
              QStringLiteral("系统处于非盘点进行状态,不能进行审核与反审核,请先启动盘点!"));
    EXPECT_EQ(db().scalar("SELECT 盘点 FROM 企业信息表").toInt(), 0);
    expectConsistent();
}

TEST_P(StockMoves, UnchangedSheetPostsNothing) {
    const int w = warehouse("总仓"), g = product("U01"), h = product("U02");
    goLive({{w, g, 5, 1.2}, {w, h, 3, 0.7}});
    const QString pd = sheet(w, {});
    // Both held products get a line even though nothing was counted.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 盘点单子表 WHERE 单号 = ?", {pd}).toInt(), 2);
    ASSERT_TRUE(startStocktaking(session()).ok);
    const QString before = ledgerSnapshot();
    // Counts equal to the book figures post no journal rows.
    ASSERT_TRUE(approve(pd).ok);
    EXPECT_EQ(ledgerSnapshot(), before);
    expectConsistent();
}

TEST_P(StockMoves, CountsPostShortageSurplusAndValueAtBookCost) {
    const int w = warehouse("总仓");
    const int shortP = product("S01"), extra = product("S02"), value = product("S03"), none = product("S04");
    goLive({{w, shortP, 10, 2}, {w, value, 4, 2.5}, {w, none, 3, 1}});
    // shortP is counted 8 of 10 and none 0 of 3; extra adds 5 at 3 that were not held before, and
    // value keeps its 4 units.
    const QString pd = sheet(w, {{shortP, 8}, {none, 0}}, {{extra, 5, 3}});
    // Same quantity, another value; and a count of 0 that still carries an amount.
    db().exec("UPDATE 盘点单子表 SET 金额 = 12 WHERE 单号 = ? AND 货品ID = ?", {pd, value});
    // value's amount goes from 10 to 12 at the same quantity, which gives a value-only surplus of
    // 2.
    db().exec("UPDATE 盘点单子表 SET 金额 = 7 WHERE 单号 = ? AND 货品ID = ?", {pd, none});
    ASSERT_TRUE(startStocktaking(session()).ok);
    expectRoundTrip(pd);
    // The zero count's amount went, from the line and from the sheet's total.
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 盘点单子表 WHERE 单号 = ? AND 货品ID = ?", {pd, none}).toDouble(),
              0);
    // The total is 16 for shortP's 8 at 2, 15 for extra's 5 at 3 and 12 for value; none's 7 is
    // dropped.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 总金额 FROM 盘点单 WHERE 单号 = ?", {pd}).toDouble(), 16 + 15 + 12);

    struct Expect {
        int product;
        const char* type;
        double inQty, inAmt, outQty, outAmt, closeQty, closeAmt;
    } expects[] = {
        {shortP, "盘亏出库", 0, 0, 2, 4, 8, 16},
        {extra, "盘盈入库", 5, 15, 0, 0, 5, 15},
        {value, "盘盈入库", 0, 2, 0, 0, 4, 12},
        {none, "盘亏出库", 0, 0, 3, 3, 0, 0},
    };
    for (const Expect& e : expects) {
        const auto j = db().row(
            "SELECT 业务类型, 入库数量, 入库金额, 出库数量, 出库金额, 入库单价 FROM 库存明细表 WHERE 单号 = "
            "? "
            "AND 货品ID = ? AND IOFlag = 4",
            {pd, e.product});
        ASSERT_TRUE(j.has_value()) << e.type;
        EXPECT_EQ(j->value(0).toString(), QString::fromUtf8(e.type));
        EXPECT_DOUBLE_EQ(j->value(1).toDouble(), e.inQty);
        EXPECT_DOUBLE_EQ(j->value(2).toDouble(), e.inAmt);
        EXPECT_DOUBLE_EQ(j->value(3).toDouble(), e.outQty);
        EXPECT_DOUBLE_EQ(j->value(4).toDouble(), e.outAmt);
        // A value-only line moves no quantity, so its stored unit price is 0.
        if (e.inQty == 0 && e.outQty == 0) {
            EXPECT_EQ(j->value(5).toDouble(), 0);
        }
        const Figures f = figures(w, e.product);
        EXPECT_DOUBLE_EQ(f.closeQty, e.closeQty);
        EXPECT_DOUBLE_EQ(f.closeAmt, e.closeAmt);
    }
    expectConsistent();
}

TEST_P(StockMoves, StaleBookFiguresAreReadAgainWhenApproving) {
    const int w = warehouse("总仓"), g = product("B01");
    goLive({{w, g, 10, 1}});
    // Filled at 10, stock moves to 15 before the count is approved: the 8
    // counted settle against 15.
    const QString stale = sheet(w, {{g, 8}});
    receive(w, {{g, 5, 1}});
    // Two sheets of one warehouse counting the same 8 settle once.
    const QString first = sheet(w, {{g, 8}});
    const QString second = sheet(w, {{g, 8}});
    ASSERT_TRUE(startStocktaking(session()).ok);
    ASSERT_TRUE(approve(stale).ok);
    EXPECT_EQ(figures(w, g).closeQty, 8);
    // stale settles against the current book of 15, so 7 leave, not the 2 that the 10 at fill time
    // would give.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 出库数量 FROM 库存明细表 WHERE 单号 = ?", {stale}).toDouble(), 7);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 帐面数量 FROM 盘点单子表 WHERE 单号 = ?", {stale}).toDouble(), 15);
    ASSERT_TRUE(approve(first).ok);
    ASSERT_TRUE(approve(second).ok);
    // With the book already at 8 after stale, counting 8 posts nothing for first or second.
    EXPECT_EQ(journal(first) + journal(second), 0);
    EXPECT_EQ(figures(w, g).closeQty, 8);
    expectConsistent();
    // Un-approved, the shortage goes back and the sheet still shows the book it settled against.
    for (const QString& no : {second, first, stale}) ASSERT_TRUE(unapprove(no).ok) << no.toStdString();
    EXPECT_EQ(figures(w, g).closeQty, 15);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 帐面数量 FROM 盘点单子表 WHERE 单号 = ?", {stale}).toDouble(), 15);
    expectConsistent();
}

LANYI_INSTANTIATE_ENGINES(StockMoves);

}  // namespace
