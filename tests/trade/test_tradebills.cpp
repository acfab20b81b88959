// Purchase receipts and returns, sales shipments and returns on both engines:
// stock, the partner balances after every step, the cost written to sales
// lines, and the ledger check after every scenario.

#include "data/database.h"
#include "data/parameters.h"
#include "documents/headerlookup.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class TradeBills : public BooksTest {
protected:
    // 应收款, 应付款 of a partner; a missing row fails the test.
    std::pair<double, double> balance(int partnerID) {
        auto b = partnerBalance(partnerID);
        EXPECT_TRUE(b) << "no balance row for partner " << partnerID;
        return b.value_or(std::make_pair(-999.0, -999.0));
    }
    void approveOk(const QString& no) {
        const Outcome o = approve(no);
        ASSERT_TRUE(o.ok) << no.toStdString() << ": " << o.message.toStdString();
    }
    QSqlRecord journal(const QString& no, int ioFlag) {
        auto r = db().row("SELECT * FROM 库存明细表 WHERE 单号 = ? AND IOFlag = ?", {no, ioFlag});
        EXPECT_TRUE(r) << no.toStdString();
        return r.value_or(QSqlRecord());
    }
    std::pair<double, double> lineCost(const QString& table, const QString& no, int nth = 0) {
        const auto rows = db().rows(
            QStringLiteral("SELECT 成本价, 成本金额 FROM %1 WHERE 单号 = ? ORDER BY ID").arg(table), {no});
        EXPECT_GT(rows.size(), nth);
        if (rows.size() <= nth) return {-1, -1};
        return {rows[nth].value(0).toDouble(), rows[nth].value(1).toDouble()};
    }
};

// Buy twice, sell at the moving average, take a return each way, then take
// the shipment back and post it again after a dearer receipt.
TEST_P(TradeBills, ABuyingAndSellingDayMovesStockAndBalances) {
    setNegativeStock(false);
    const int w = warehouse("总仓"), g = product("A01", 2);
    const int supplier = partner("供应商甲"), customer = partner("客户乙"), salesman = employee("张三");
    goLive();
    struct Expect {
        double qty, amt, receivable, payable;  // the customer's receivable, the supplier's payable
    };
    auto check = [&](const char* step, const Expect& e) {
        SCOPED_TRACE(step);
        const Figures f = figures(w, g);
        EXPECT_DOUBLE_EQ(f.curQty, e.qty);
        EXPECT_DOUBLE_EQ(f.curAmt, e.amt);
        if (auto c = partnerBalance(customer)) {
            EXPECT_DOUBLE_EQ(c->first, e.receivable);
            EXPECT_EQ(c->second, 0);  // sales never touch the payable
        } else {
            EXPECT_EQ(e.receivable, 0);
        }
        const auto s = balance(supplier);
        EXPECT_EQ(s.first, 0);  // purchases never touch the receivable
        EXPECT_DOUBLE_EQ(s.second, e.payable);
        expectConsistent();
    };

    approveOk(tradeBill("采购收货单", w, supplier, {{g, 10, 2.00}}));
    check("receipt", {10, 20, 0, 20});
    approveOk(tradeBill("采购收货单", w, supplier, {{g, 10, 2.60}}));
    check("second receipt", {20, 46, 0, 46});

    const QString ship = tradeBill("销售出货单", w, customer, {{g, 5, 5.00}}, salesman);
    approveOk(ship);
    check("shipment at 46 / 20", {15, 34.5, 25, 46});
    EXPECT_EQ(lineCost("销售出货单子表", ship), std::make_pair(2.3, 11.5));
    QSqlRecord j = journal(ship, 7);
    EXPECT_EQ(j.value("业务类型").toString(), "销售出货");
    EXPECT_DOUBLE_EQ(j.value("出库单价").toDouble(), 2.3);
    EXPECT_DOUBLE_EQ(j.value("出库金额").toDouble(), 11.5);
    EXPECT_DOUBLE_EQ(j.value("销售单价").toDouble(), 5);
    EXPECT_DOUBLE_EQ(j.value("销售金额").toDouble(), 25);
    EXPECT_EQ(j.value("业务员ID").toInt(), salesman);
    EXPECT_EQ(j.value("往来单位ID").toInt(), customer);

    // Taken back at the warehouse's average, not at the price it was sold for.
    const QString back = tradeBill("销售退货单", w, customer, {{g, 2, 5.00}});
    approveOk(back);
    check("sales return", {17, 39.1, 15, 46});
    EXPECT_EQ(lineCost("销售退货单子表", back), std::make_pair(2.3, 4.6));
    j = journal(back, 8);
    EXPECT_DOUBLE_EQ(j.value("入库金额").toDouble(), 4.6);
    EXPECT_DOUBLE_EQ(j.value("退货单价").toDouble(), 5);
    EXPECT_DOUBLE_EQ(j.value("退货金额").toDouble(), 10);
    EXPECT_EQ(j.value("业务员ID").toInt(), -1);  // no salesman on the document

    approveOk(tradeBill("采购退货单", w, supplier, {{g, 3, 2.00}}));
    check("purchase return", {14, 33.1, 15, 40});

    ASSERT_TRUE(unapprove(ship).ok);
    check("shipment taken back", {19, 44.6, -10, 40});
    approveOk(tradeBill("采购收货单", w, supplier, {{g, 1, 10.00}}));
    check("dearer receipt", {20, 54.6, -10, 50});
    approveOk(ship);
    check("shipment again at 54.6 / 20", {15, 40.95, 15, 50});
    EXPECT_EQ(lineCost("销售出货单子表", ship), std::make_pair(2.73, 13.65));
}

TEST_P(TradeBills, LaterLinesOfAShipmentAreValuedAtWhatEarlierLinesLeft) {
    const int w = warehouse("总仓"), g = product("A01"), c = partner("客户");
    goLive();
    receive(w, {{g, 3, 3.33, 10}});
    // 10 / 3 = 3.33; the first unit leaves 6.67 on 2, so the second costs 3.34.
    const QString ship = tradeBill("销售出货单", w, c, {{g, 1, 8}, {g, 1, 8}});
    approveOk(ship);
    EXPECT_EQ(lineCost("销售出货单子表", ship, 0), std::make_pair(3.33, 3.33));
    EXPECT_EQ(lineCost("销售出货单子表", ship, 1), std::make_pair(3.34, 3.34));
    EXPECT_DOUBLE_EQ(figures(w, g).curAmt, 3.33);
    EXPECT_DOUBLE_EQ(balance(c).first, 16);
    expectConsistent();
}

// A return of all the goods at a price other than their cost is not refused:
// the difference is cleared by a row of its own, and the supplier's balance
// and the return's own row keep the document's amount.
TEST_P(TradeBills, APurchaseReturnThatEmptiesTheStockAtAnotherPriceIsClearedNotRefused) {
    struct Case {
        const char* name;
        double returnPrice;
        double adjustIn, adjustOut;
    } cases[] = {{"dearer", 2.5, 5, 0}, {"cheaper", 1.5, 0, 5}, {"at cost", 2.0, 0, 0}};
    setNegativeStock(false);
    const int w = warehouse("总仓"), s = partner("供应商");
    goLive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int g = product(QString::fromUtf8(c.name));
        approveOk(tradeBill("采购收货单", w, s, {{g, 10, 2}}));
        const double payable = balance(s).second;
        const QString before = ledgerSnapshot();
        const QString no = tradeBill("采购退货单", w, s, {{g, 10, c.returnPrice}});
        approveOk(no);
        const Figures f = figures(w, g);
        EXPECT_EQ(f.curQty, 0);
        EXPECT_EQ(f.curAmt, 0);
        EXPECT_DOUBLE_EQ(journal(no, 6).value("出库金额").toDouble(), 10 * c.returnPrice);
        EXPECT_DOUBLE_EQ(balance(s).second, payable - 10 * c.returnPrice);
        auto adj = db().row("SELECT 入库金额, 出库金额 FROM 库存明细表 WHERE IOFlag = 11 AND 单号 = ?", {no});
        EXPECT_EQ(adj.has_value(), c.adjustIn + c.adjustOut > 0);
        if (adj) {
            EXPECT_DOUBLE_EQ(adj->value(0).toDouble(), c.adjustIn);
            EXPECT_DOUBLE_EQ(adj->value(1).toDouble(), c.adjustOut);
        }
        expectConsistent();
        ASSERT_TRUE(unapprove(no).ok);
        EXPECT_EQ(ledgerSnapshot(), before);
        expectConsistent();
    }
}

TEST_P(TradeBills, SavingChecksInOrderAndStoresTheDocumentsOwnFigures) {
    const int w = warehouse("总仓"), g = product("A01"), p = partner("甲");
    struct Case {
        const char* name;
        bool number, warehouse, partner, line;
        const char* message;
    } cases[] = {
        {"no number", false, false, false, false, "请输入单号!"},
        {"no warehouse", true, false, false, false, "请输入仓库！"},
        {"no partner", true, true, false, false, "请输入往来单位！"},
        {"no lines", true, true, true, false, "请输入货品"},
    };
    const DocumentType& cs = *DocumentTypes::find("采购收货单");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = service().create(cs);
        if (!c.number) d.billNo.clear();
        if (c.warehouse) d.set("仓库ID", w);
        if (c.partner) d.set("往来单位ID", p);
        const Outcome o = service().save(d);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 采购收货单").toInt(), 0);

    struct Type {
        const char* name;
        const char* prefix;
        const char* business;
    } types[] = {{"采购收货单", "CS", "采购收货"},
                 {"采购退货单", "CT", "采购退货"},
                 {"销售出货单", "XC", "销售出货"},
                 {"销售退货单", "XT", "销售退货"}};
    for (const Type& t : types) {
        SCOPED_TRACE(t.name);
        const QString no = tradeBill(QString::fromUtf8(t.name), w, p, {{g, 2, 1.25}, {g, 1, 0.5}});
        EXPECT_TRUE(no.startsWith(QString::fromUtf8(t.prefix) + "20260615")) << no.toStdString();
        auto h = db().row(QStringLiteral("SELECT 业务类型, 部门ID, 业务员ID, 总金额 FROM %1 WHERE 单号 = ?")
                              .arg(QString::fromUtf8(t.name)),
                          {no});
        ASSERT_TRUE(h);
        EXPECT_EQ(h->value(0).toString(), QString::fromUtf8(t.business));
        EXPECT_EQ(h->value(1).toInt(), -1);  // department left empty
        EXPECT_EQ(h->value(2).toInt(), -1);  // salesman left empty
        EXPECT_DOUBLE_EQ(h->value(3).toDouble(), 3);
    }
}

// Goods going out where there are none: refused unless negative stock is
// allowed (valued then at the last known cost); goods coming back are never refused.
TEST_P(TradeBills, SalesOfGoodsNotInStock) {
    struct Case {
        const char* name;
        const char* type;
        bool allowNegative;
        const char* refusal;
        double cost;  // 成本价 written to the line
    } cases[] = {
        {"shipment, not allowed", "销售出货单", false, "系统不允许产生负库存，审核失败！", 0},
        {"shipment, allowed", "销售出货单", true, nullptr, 4},
        {"return, not allowed", "销售退货单", false, nullptr, 4},
    };
    const int w = warehouse("总仓"), c = partner("客户");
    goLive();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setNegativeStock(k.allowNegative);
        const int g = product(QString::fromUtf8(k.name), 4);
        const QString no = tradeBill(QString::fromUtf8(k.type), w, c, {{g, 2, 9}});
        const Outcome o = approve(no);
        EXPECT_EQ(o.message, k.refusal ? QString::fromUtf8(k.refusal) : QString());
        EXPECT_DOUBLE_EQ(lineCost(QString::fromUtf8(k.type) + "子表", no).first, k.cost);
        expectConsistent();
    }
    EXPECT_DOUBLE_EQ(balance(c).first, 0);  // +18 shipped, −18 taken back, the refused one nothing
}

// A box whose text finds nothing leaves no earlier choice behind it: the
// document then holds what the user sees, and the save refuses or stores −1.
TEST_P(TradeBills, ALookUpThatFindsNothingLeavesNoStaleChoice) {
    const int w = warehouse("总仓"), p = partner("甲公司"), e = employee("张三"), d = department("销售部");
    const int a = account("工商银行");
    Document doc = service().create(*DocumentTypes::find("销售出货单"));
    Document voucherDoc = service().create(*DocumentTypes::find("付款单"));
    struct Case {
        Document* doc;
        const char* column;
        const char* found;
        int id;
        const char* message;
    } cases[] = {
        {&doc, "仓库ID", "总", w, "无此仓库请检查输入！"},
        {&doc, "往来单位ID", "甲", p, "无此单位请检查输入！"},
        {&doc, "业务员ID", "张", e, "无此员工请检查输入！"},
        {&doc, "部门ID", "销售", d, "无此部门请检查输入！"},
        {&voucherDoc, "帐户ID", "工商", a, "无此帐户请检查输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const HeaderField& f = *c.doc->type().field(QString::fromUtf8(c.column));
        EXPECT_EQ(lookUpField(db(), *c.doc, f, QString::fromUtf8(c.found)), std::nullopt);
        EXPECT_EQ(c.doc->id(f.column), c.id);
        EXPECT_FALSE(c.doc->name(f.column).isEmpty());
        EXPECT_EQ(lookUpField(db(), *c.doc, f, QStringLiteral("没有这个")), QString::fromUtf8(c.message));
        EXPECT_EQ(c.doc->id(f.column), 0);
        EXPECT_TRUE(c.doc->name(f.column).isEmpty());
        // An emptied box is no choice either.
        ASSERT_EQ(lookUpField(db(), *c.doc, f, QString::fromUtf8(c.found)), std::nullopt);
        EXPECT_EQ(lookUpField(db(), *c.doc, f, QStringLiteral("  ")), std::nullopt);
        EXPECT_EQ(c.doc->id(f.column), 0);
    }
}

LANYI_INSTANTIATE_ENGINES(TradeBills);

}  // namespace
