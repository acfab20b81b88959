// The stock reports against a small ledger built through the engine: the
// figures worked out by hand, the running balance, drill-downs by ID, the
// cross-tab, the business types, names with quotes in every box, and the
// command line giving what the model gives.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "app/cli.h"
#include "reports/reportmodel.h"
#include "support/books.h"
#include "trade/pos.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// The fixture ledger, in June 2026: 总仓 opens with 10 of A01 for 20, takes 5 more for 15 and issues
// all 15 for 30, so a cost adjustment takes out the 5 of value left. A03 takes 4 for 4 and carries
// A01's name. 门'店 takes 2 of A01 for 5. An approved purchase brings 8 of B01 for 12 into 总仓, and
// it is the only posting with a partner and a department.
class StockReports : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        // Stops here when the base set-up skipped the engine or failed, so none of the ledger
        // below is built.
        if (IsSkipped() || HasFatalFailure()) return;
        w1 = warehouse("总仓");
        // The quote in the name checks that each box matching on this warehouse quotes its text.
        w2 = warehouse("门'店");
        // The doubled quote in the literal stores the category as 类'别. Only A01 gets this category
        // below, so a type box of 类'别 finds A01 alone.
        const int cat = int(db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('类''别', 1)"));
        a = product("A01");
        b = product("B01");
        twin = product("A03");
        // Two products of one name: their balances must never meet.
        db().exec("UPDATE 货品表 SET 货品名称 = '货品A01' WHERE ID = ?", {twin});
        db().exec("UPDATE 货品表 SET 类别ID = ? WHERE ID = ?", {cat, a});
        dept = department("销售'部");
        firm = partner("客户'甲");
        // Opening stock of 10 at 2.0, which the period reports show as an opening of 10 for 20.
        goLive({{w1, a, 10, 2.0}});
        // Kept as `receipt` because the written-back running balance of this row is read by its
        // number: 10 + 5 = 15.
        receipt = receive(w1, {{a, 5, 3}});
        receive(w1, {{twin, 4, 1}});
        // 15 out for 30 leaves 5 on nothing: a 成本调整 row clears it.
        issued = issue(w1, {{a, 15, 0, 30}});
        receive(w2, {{a, 2, 2.5}});
        // The purchase names both `firm` and `dept`, so the department and partner reports each
        // have this one row: 8 of B01 for 8 × 1.5 = 12.
        purchase = tradeBill("采购收货单", w1, firm, {{b, 8, 1.5}}, 0, dept);
        ASSERT_TRUE(approve(purchase).ok);
        // The ledger must already agree with itself before any test reads a report from it.
        expectConsistent();
    }

    // Starts from the report's own defaults and then pins the date range to June 2026, so
    // date-range reports see every fixture posting.
    ReportParams params(const QString& title) {
        ReportParams p = defaultParams(db(), *findReport(title));
        p.from = QDate(2026, 6, 1);
        p.to = QDate(2026, 6, 30);
        return p;
    }
    // The caller owns the model it gets back. The model is opened with the given params, so its
    // rows are ready on return.
    std::unique_ptr<ReportModel> run(const QString& title, const ReportParams& p) {
        auto m = std::make_unique<ReportModel>(session(), *findReport(title));
        m->open(p);
        return m;
    }
    // Sets each box by key on top of `params(title)`. An empty list leaves every box at its
    // default.
    std::unique_ptr<ReportModel> run(const QString& title,
                                     std::initializer_list<std::pair<QString, QString>> boxes) {
        ReportParams p = params(title);
        for (const auto& [k, v] : boxes) p.set(k, v);
        return run(title, p);
    }
    // The row whose field holds the value; -1 when none.
    static int rowOf(const ReportModel& m, const QString& field, const QVariant& v) {
        for (int r = 0; r < m.rowCount(); ++r) {
            if (m.value(r, field) == v || m.value(r, field).toString() == v.toString()) return r;
        }
        return -1;
    }

    int w1 = 0, w2 = 0, a = 0, b = 0, twin = 0, dept = 0, firm = 0;
    QString receipt, issued, purchase;
};

TEST_P(StockReports, EveryReportOpensEmptyUntilQueried) {
    for (const ReportDef& d : reportDefs()) {
        // Each definition gets a fresh model opened without a query.
        ReportModel m(session(), d);
        m.openEmpty();
        // No query has run, so there are no rows. The columns still come from the definition,
        // which is why more than one is expected.
        EXPECT_EQ(m.rowCount(), 0) << d.title.toStdString();
        EXPECT_GT(m.columnCount(), 1) << d.title.toStdString();
    }
}

TEST_P(StockReports, CurrentStockWithEmptyBoxesShowsAllAndBoxesFilterByName) {
    // Four rows when no box is set: A01, A03 and B01 in 总仓, and A01 in 门'店. The A01 row in 总仓 has
    // a quantity of 0.
    EXPECT_EQ(run("当前库存表", {})->rowCount(), 4);
    // Part of a name that holds a quote finds 门'店, which holds A01's 2.
    auto shop = run("当前库存表", {{"warehouse", "门'"}});
    ASSERT_EQ(shop->rowCount(), 1);
    EXPECT_DOUBLE_EQ(shop->value(0, "数量").toDouble(), 2);
    EXPECT_EQ(run("当前库存表", {{"type", "类'别"}})->rowCount(), 2);  // A01 in both warehouses
    // A "%" is matched as plain text, not as a SQL wildcard, so it finds nothing.
    EXPECT_EQ(run("当前库存表", {{"type", "%"}})->rowCount(), 0);      // wildcards are text
}

TEST_P(StockReports, PeriodSummaryAndItsDrillDownByIds) {
    // In 总仓 there are three products: A01, A03 and B01.
    auto m = run("库存汇总表", {{"warehouse", "总仓"}});
    ASSERT_EQ(m->rowCount(), 3);
    const int r = rowOf(*m, "货品ID", a);
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(m->value(r, "期初数量").toDouble(), 10);
    EXPECT_DOUBLE_EQ(m->value(r, "期初金额").toDouble(), 20);
    EXPECT_DOUBLE_EQ(m->value(r, "入库数量").toDouble(), 5);
    EXPECT_DOUBLE_EQ(m->value(r, "入库金额").toDouble(), 15);
    // The balance is 10 + 5 − 15 = 0 in quantity and 20 + 15 − 30 − 5 = 0 in amount, the 5 being
    // the cost adjustment.
    EXPECT_DOUBLE_EQ(m->value(r, "结存数量").toDouble(), 0);
    EXPECT_DOUBLE_EQ(m->value(r, "结存金额").toDouble(), 0);

    // The drill-down picks the detail report and fills its product box with the name. Every detail
    // row still has A01's ID, although A03 has the same name, so the row's ID is carried as well.
    const auto drill = m->drillDown(r);
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->report->title, "库存明细表");
    EXPECT_EQ(drill->params.text("product"), "货品A01");
    auto d = run("库存明细表", drill->params);
    ASSERT_GT(d->rowCount(), 0);
    for (int i = 0; i < d->rowCount(); ++i) EXPECT_EQ(d->value(i, "货品ID").toInt(), a);
}

TEST_P(StockReports, RunningBalancePerProductAndWarehouseReachingZero) {
    // The product box names two products: each keeps its own balance.
    auto d = run("库存明细表", {{"product", "货品A01"}, {"warehouse", "总仓"}});
    int twinRow = -1, issueRow = -1;
    for (int i = 0; i < d->rowCount(); ++i) {
        // A03's only row in 总仓 is its receipt, flag 1. The issue is picked out by its number
        // together with flag 0.
        if (d->value(i, "货品ID").toInt() == twin && d->value(i, "IOFlag").toInt() == 1) twinRow = i;
        if (d->value(i, "单号").toString() == issued && d->value(i, "IOFlag").toInt() == 0) issueRow = i;
    }
    ASSERT_GE(twinRow, 0);
    ASSERT_GE(issueRow, 0);
    // A03's own balance: 4 received for 4, so the unit price is 4 / 4 = 1.
    EXPECT_DOUBLE_EQ(d->value(twinRow, "结存数量").toDouble(), 4);
    EXPECT_DOUBLE_EQ(d->value(twinRow, "结存金额").toDouble(), 4);
    EXPECT_DOUBLE_EQ(d->value(twinRow, "结存单价").toDouble(), 1);
    // Quantity 0: amount and unit price 0, though the issue left 5 of value.
    EXPECT_DOUBLE_EQ(d->value(issueRow, "结存数量").toDouble(), 0);
    EXPECT_DOUBLE_EQ(d->value(issueRow, "结存金额").toDouble(), 0);
    EXPECT_DOUBLE_EQ(d->value(issueRow, "结存单价").toDouble(), 0);
    // The issue row is reported as an out row and the receipt row is not.
    EXPECT_TRUE(d->isOutRow(issueRow));
    EXPECT_FALSE(d->isOutRow(twinRow));
    // Written back: the rows read as the balance left them.
    const QVariant stored =
        db().scalar("SELECT 结存数量 FROM 库存明细表 WHERE 单号 = ? AND 货品ID = ?", {receipt, a});
    // The receipt row read straight from the table holds 15, so running the detail wrote the
    // balances back.
    EXPECT_DOUBLE_EQ(stored.toDouble(), 15);
    // A second pass over the same condition must give 0, because the run above has already written
    // each row.
    EXPECT_EQ(
        updateRunningBalances(db(), session().parameters(), reportCondition(db(), d->def(), d->params())), 0);

    ReportParams empty = params("库存明细表");
    // With no box set, the product is asked for first. Once it is given, the warehouse is asked
    // for next.
    EXPECT_EQ(checkParams(*findReport("库存明细表"), empty).value_or(""), "请输入要查询的货品！");
    empty.set("product", "货品A01");
    EXPECT_EQ(checkParams(*findReport("库存明细表"), empty).value_or(""), "请输入要查询的仓库！");
}

TEST_P(StockReports, DateRangeSummariesAgainstHandFigures) {
    struct Case {
        const char* title;
        QList<std::pair<QString, QString>> boxes;
        int product;
        double inQty, inAmt, outQty, outAmt;
        int rows;
    };
    // Each case gives the report, its boxes, the expected in and out figures of its product's row,
    // and its row count. The inbound figures never include opening stock.
    const Case cases[] = {
        {"部门汇总表", {{"department", "销售'"}}, 0, 8, 12, 0, 0, 1},
        {"往来单位汇总表", {{"partner", "客户'甲"}}, 0, 8, 12, 0, 0, 1},
        {"业务类型汇总表", {{"business", "其他入库"}, {"warehouse", "门'店"}}, 0, 2, 5, 0, 0, 1},
        // The stored amounts: the issue's 30 and the adjustment's 5.
        {"商品汇总表", {{"type", "类'别"}}, 0, 7, 20, 15, 35, 1},
        {"商品汇总表", {{"warehouse", "总仓"}}, 0, 5, 15, 15, 35, 3},
    };
    // Lined up by position with `cases`: B01 for the department and partner cases, A01 for the
    // rest.
    const int products[] = {b, b, a, a, a};
    int i = 0;
    for (const Case& c : cases) {
        ReportParams p = params(c.title);
        for (const auto& [k, v] : c.boxes) p.set(k, v);
        auto m = run(c.title, p);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(m->rowCount(), c.rows);
        const int r = rowOf(*m, "货品ID", products[i++]);
        ASSERT_GE(r, 0);
        EXPECT_DOUBLE_EQ(m->value(r, "入库数量").toDouble(), c.inQty);
        EXPECT_DOUBLE_EQ(m->value(r, "入库金额").toDouble(), c.inAmt);
        EXPECT_DOUBLE_EQ(m->value(r, "出库数量").toDouble(), c.outQty);
        EXPECT_DOUBLE_EQ(m->value(r, "出库金额").toDouble(), c.outAmt);
    }
    // A product named with a quote is found by its name.
    db().exec("UPDATE 货品表 SET 货品名称 = '螺''母' WHERE ID = ?", {b});
    auto named = run("货品明细表", {{"product", "螺'母"}});
    ASSERT_EQ(named->rowCount(), 1);
    EXPECT_EQ(named->documentAt(0).value_or(""), purchase);

    // Outside the range nothing.
    ReportParams p = params("商品汇总表");
    // Nothing is posted on the 16th, so a one-day range on that date is empty.
    p.from = p.to = QDate(2026, 6, 16);
    EXPECT_EQ(run("商品汇总表", p)->rowCount(), 0);
}

TEST_P(StockReports, PartnerReportsNameThePartnerOnlyWhereTheRowHasOne) {
    // A counter sale: partner 0 is the retail customer there, and nowhere else.
    const int cash = account("现金");
    db().exec("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?, 抹零限额 = 1", {w2, cash});
    PosCounter till(session());
    till.setMode(InputMode::Code);
    ASSERT_TRUE(till.enter("A01").ok);
    till.setMode(InputMode::Payment);
    ASSERT_TRUE(till.enter("0").ok);

    ReportParams p = params("往来单位汇总表");
    // The counter sale is dated today, so the range is stretched to reach it.
    p.to = QDate::currentDate();
    auto m = run("往来单位汇总表", p);
    // Two rows: 客户'甲 from the purchase, and 零售客户 for the counter sale, which names no partner.
    ASSERT_EQ(m->rowCount(), 2);  // the purchase's supplier and the counter's retail customer
    const int retail = rowOf(*m, "对方单位", QStringLiteral("零售客户"));
    ASSERT_GE(retail, 0);
    EXPECT_EQ(m->value(retail, "货品ID").toInt(), a);
    EXPECT_DOUBLE_EQ(m->value(retail, "入库数量").toDouble(), 0);  // no opening stock or slip
    EXPECT_DOUBLE_EQ(m->value(retail, "出库数量").toDouble(), 1);
    // The supplier still appears by its own name.
    EXPECT_EQ(rowOf(*m, "对方单位", QStringLiteral("客户'甲")) >= 0, true);

    p = params("往来单位明细表");
    p.to = QDate::currentDate();
    p.set("partner", QStringLiteral("零售客户"));
    auto detailRows = run("往来单位明细表", p);
    ASSERT_EQ(detailRows->rowCount(), 1);
    // The retail customer's only detail row is the counter sale, with flag 9.
    EXPECT_EQ(detailRows->value(0, "IOFlag").toInt(), 9);

    // The period detail names no partner on opening stock, slips and their cost adjustment.
    ReportParams q = params("库存明细表");
    q.set("product", QStringLiteral("货品A01"));
    q.set("warehouse", QStringLiteral("总仓"));
    auto journal = run("库存明细表", q);
    // At least four rows: the opening, both receipts of the shared name, the issue and its
    // adjustment.
    ASSERT_GE(journal->rowCount(), 4);
    for (int r = 0; r < journal->rowCount(); ++r) {
        SCOPED_TRACE(journal->value(r, "业务类型").toString().toStdString());
        // None of these rows names a partner. Only the counter sale is given the retail customer.
        EXPECT_TRUE(journal->value(r, "对方单位").toString().isEmpty());
    }
}

TEST_P(StockReports, SummaryDrillsDownToDetailAndDetailToTheDocument) {
    auto m = run("部门汇总表", {{"department", "销售'"}});
    ASSERT_EQ(m->rowCount(), 1);
    const auto drill = m->drillDown(0);
    ASSERT_TRUE(drill);
    // The department summary drills to the department detail. It carries the department's ID and
    // the summary's start date.
    EXPECT_EQ(drill->report->title, "部门明细表");
    EXPECT_EQ(drill->params.boxes.value("department").id, dept);
    EXPECT_EQ(drill->params.from, QDate(2026, 6, 1));
    auto d = run("部门明细表", drill->params);
    ASSERT_EQ(d->rowCount(), 1);
    EXPECT_EQ(d->documentAt(0).value_or(""), purchase);
    // The set-up user may open the purchase.
    EXPECT_FALSE(documentOpenRefusal(session(), purchase));

    // A role without 采购收货单 may see the row, not open the document.
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('09', '库管', 9)");
    const int role = db().scalar("SELECT MAX(ID) FROM 角色表").toInt();
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, '入库单', 1)", {role});
    loginAs(TUser{7, QStringLiteral("李四"), role});
    // Without 采购收货单 the refusal gives the standard message.
    EXPECT_EQ(documentOpenRefusal(session(), purchase).value_or(""), "无此项目操作权限！");
    EXPECT_FALSE(documentOpenRefusal(session(), receipt));

    // The other drill-downs keep the row's own record.
    auto biz = run("业务类型汇总表", {{"business", "采购"}});
    ASSERT_EQ(biz->rowCount(), 1);
    // The business-type detail opened with the summary's drill params finds the one purchase row.
    auto bizDetail = run("业务类型明细表", biz->drillDown(0)->params);
    EXPECT_EQ(bizDetail->rowCount(), 1);
    auto prod = run("商品汇总表", {{"warehouse", "总仓"}});
    // The drill from A03's row keeps A03's ID. The name alone would also reach A01, which has the
    // same name.
    const auto pd = prod->drillDown(rowOf(*prod, "货品ID", twin));
    ASSERT_TRUE(pd);
    auto twinRows = run("货品明细表", pd->params);
    ASSERT_EQ(twinRows->rowCount(), 1);  // not the other 货品A01
    EXPECT_EQ(twinRows->value(0, "货品ID").toInt(), twin);
}

TEST_P(StockReports, APurchaseSummaryIsOneMoreDeclaration) {
    // A report built only from a declaration: a date-range grouped summary by partner, over the
    // rows with IOFlag 5 or 6. Its four figures are SQL aggregates and it drills to the partner
    // detail.
    ReportDef d;
    d.title = QStringLiteral("供应商采购汇总表");
    d.time = ReportTime::DateRange;
    d.shape = ReportShape::Grouped;
    d.group = ReportGroup::Partner;
    d.groupCaption = QStringLiteral("供应商");
    d.base = SqlCondition{QStringLiteral("IOFlag IN (5, 6)"), {}};
    d.figures = {{"采购数量", "SUM(入库数量)"},
                 {"采购金额", "SUM(入库金额)"},
                 {"退货数量", "SUM(出库数量)"},
                 {"退货金额", "SUM(出库金额)"}};
    d.boxes = {ReportBox{"partner", "供应商：", BoxSubject::Partner, BoxMatch::Contains, {}, {}}};
    d.drillTo = QStringLiteral("往来单位明细表");
    ReportModel m(session(), d);
    // Borrows the department summary's defaults for the June range. Only the partner box set here
    // counts for this declaration.
    ReportParams p = params("部门汇总表");
    p.set("partner", "客户'");
    m.open(p);
    // Part of the partner's name, quote included, finds 客户'甲 and its purchase of 8 for 12.
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.value(0, "供应商").toString(), "客户'甲");
    EXPECT_DOUBLE_EQ(m.value(0, "采购数量").toDouble(), 8);
    EXPECT_DOUBLE_EQ(m.value(0, "采购金额").toDouble(), 12);
    const auto drill = m.drillDown(0);
    ASSERT_TRUE(drill);
    // The drill carries the partner's ID, not just its text.
    EXPECT_EQ(drill->params.boxes.value("partner").id, firm);
    EXPECT_EQ(run("往来单位明细表", drill->params)->rowCount(), 1);
}

TEST_P(StockReports, JournalRowsOpenTheirDocumentOnly) {
    struct Case {
        int ioFlag;
        const char* no;
        bool opens;
    };
    const Case cases[] = {
        {1, "YK1", true}, {8, "XT1", true},  {11, "CK1", true},  {11, "", false},
        {-1, "", false},  {9, "PS1", false}, {10, "PS2", false}, {11, "POS20260601001", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(documentOfJournalRow(c.ioFlag, c.no).has_value(), c.opens) << c.ioFlag << " " << c.no;
    }
    // The adjustment row of the issue carries its number and opens it.
    auto d = run("业务类型明细表", {{"business", "成本调整"}});
    ASSERT_EQ(d->rowCount(), 1);
    EXPECT_EQ(d->documentAt(0).value_or(""), issued);
}

TEST_P(StockReports, BusinessTypesOfferWhatTheLedgerStores) {
    // The slips' types come from the in/out types of the account set.
    db().exec(
        "INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1), ('其他出库', "
        "'出库', 2)");
    const QStringList offered = businessTypeChoices(db());
    // Each business type stored in the ledger is offered, apart from rows with flag −1.
    for (const QSqlRecord& r : db().rows("SELECT DISTINCT 业务类型 FROM 库存明细表 WHERE IOFlag <> -1")) {
        EXPECT_TRUE(offered.contains(r.value(0).toString())) << qPrintable(r.value(0).toString());
    }
    // These types are offered even when the ledger holds none of them. The bare word 组装 is not
    // offered.
    for (const char* t : {"组装入库", "拆卸出库", "盘盈入库", "盘亏出库", "调拨入库", "成本调整", "前台销售"})
        EXPECT_TRUE(offered.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(offered.contains("组装"));
}

TEST_P(StockReports, DistributionHasAColumnPerWarehouseAndFollowsNewOnes) {
    auto m = run("库存分布状况表", {});
    // One column per warehouse, named "w" followed by the warehouse ID.
    const int c1 = m->fieldIndex(QStringLiteral("w%1").arg(w1)),
              c2 = m->fieldIndex(QStringLiteral("w%1").arg(w2));
    ASSERT_GE(c1, 0);
    ASSERT_GE(c2, 0);
    EXPECT_EQ(m->columns()[c2].caption, "门'店");
    const int r = rowOf(*m, "货品编号", "A01");
    ASSERT_GE(r, 0);
    // A01 in 总仓 has 0 left after the issue, and 2 in 门'店.
    EXPECT_DOUBLE_EQ(m->value(r, c1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(m->value(r, c2).toDouble(), 2);
    // One row per product: A01, A03 and B01.
    EXPECT_EQ(m->rowCount(), 3);

    // A caption of the user's stays while the warehouses stay.
    db().exec("UPDATE 表格显示 SET 显示名称 = '品名' WHERE 表名 = '库存分布状况表' AND 字段 = '货品名称'");
    m->open(m->params());
    EXPECT_EQ(m->columns()[m->fieldIndex("货品名称")].caption, "品名");

    const int w3 = warehouse("新'库");
    // The stock received in the new warehouse adds a column for it.
    receive(w3, {{b, 1, 1}});
    m->open(m->params());
    const int c3 = m->fieldIndex(QStringLiteral("w%1").arg(w3));
    ASSERT_GE(c3, 0);
    EXPECT_EQ(m->columns()[c3].caption, "新'库");
    // The layout is made again for the new set of warehouses.
    EXPECT_EQ(m->columns()[m->fieldIndex("货品名称")].caption, "货品名称");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 表格显示 WHERE 表名 = '库存分布状况表'").toInt(),
              m->columnCount());
    EXPECT_DOUBLE_EQ(m->value(rowOf(*m, "货品编号", "B01"), c3).toDouble(), 1);
    // The type box leaves A01 alone, as one row across its warehouses.
    EXPECT_EQ(run("库存分布状况表", {{"type", "类'别"}})->rowCount(), 1);
}

TEST_P(StockReports, OverstockAndShortageByTheirBoxes) {
    // B01 holds 8 against a ceiling of 5, so 3 is over. A03 holds 4 against a floor of 10, so 6 is
    // short.
    db().exec("UPDATE 货品表 SET 库存上限 = 5 WHERE ID = ?", {b});
    db().exec("UPDATE 货品表 SET 库存下限 = 10 WHERE ID = ?", {twin});
    auto high = run("物资超储表", {});
    ASSERT_EQ(high->rowCount(), 1);
    EXPECT_DOUBLE_EQ(high->value(0, "超储数量").toDouble(), 3);
    auto low = run("物资短缺表", {{"warehouse", "总仓"}});
    ASSERT_EQ(low->rowCount(), 1);
    EXPECT_DOUBLE_EQ(low->value(0, "短缺数量").toDouble(), 6);
    // A box that means one record: its very name wins over names containing
    // it, and a part of a name finds the names containing it.
    receive(warehouse("总仓二"), {{twin, 1, 1}});
    // "总仓" is a warehouse's full name, so only that warehouse is taken. "总" matches both
    // warehouses.
    EXPECT_EQ(run("物资短缺表", {{"warehouse", "总仓"}})->rowCount(), 1);
    EXPECT_EQ(run("物资短缺表", {{"warehouse", "总"}})->rowCount(), 2);
    const QStringList vars = printVariables(db(), *findReport("物资短缺表"), low->params());
    // Year, period, an empty third variable, and the warehouse box's text.
    EXPECT_EQ(vars, (QStringList{"2026", "6", "", "总仓"}));
}

LANYI_INSTANTIATE_ENGINES(StockReports);

}  // namespace
