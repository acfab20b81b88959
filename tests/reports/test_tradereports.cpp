// The purchase, sales and money reports on a small ledger built through the
// engine: the figures and the gross profit worked out by hand, each summary's
// drill-down selecting exactly the rows it added up, the cashier's days, the
// vouchers behind money rows (with their own right), the balance lists, and
// names with quotes in every box.

#include "reports/reportchart.h"
#include "reports/reportmodel.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Each test gets the same ledger. 20 of G01 open at 6 each, H01 is bought and partly returned, G01
// is sold and partly taken back, and three vouchers move cash. Every name holds a single quote so
// each report's boxes meet text that SQL must escape.
class TradeReports : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        // Nothing is built when the base setup skipped or failed.
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总'仓");
        g = product("G01");
        h = product("H01");
        // The opening cost of 6 is what the sales are costed at: 10 × 6 = 60 and 5 × 6 = 30.
        goLive({{w, g, 20, 6.0}});
        supplier = partner("供'应商");
        customer = partner("客'户");
        dept = department("销售'部");
        clerk = employee("张'三");
        acct = account("现'金");
        // Received with a department and a salesman, returned without.
        purchase = tradeBill("采购收货单", w, supplier, {{h, 10, 2}}, clerk, dept);
        ASSERT_TRUE(approve(purchase).ok);
        purchaseReturn = tradeBill("采购退货单", w, supplier, {{h, 3, 2}});
        ASSERT_TRUE(approve(purchaseReturn).ok);
        // 10 sold for 100 at a cost of 60, 5 taken back for 50 at a cost of 30.
        sale = tradeBill("销售出货单", w, customer, {{g, 10, 10}}, clerk, dept);
        ASSERT_TRUE(approve(sale).ok);
        salesReturn = tradeBill("销售退货单", w, customer, {{g, 5, 10}}, clerk, dept);
        ASSERT_TRUE(approve(salesReturn).ok);
        receipt = voucher("收款单", acct, customer, 80, "收货款");
        ASSERT_TRUE(approve(receipt).ok);
        // 14 pays for H01 net of its return: 20 − 6.
        payment = voucher("付款单", acct, supplier, 14);
        ASSERT_TRUE(approve(payment).ok);
        // Partner 0 leaves the voucher without a partner, so this expense appears on the account
        // but not in the partner summaries.
        expense = voucher("付款单", acct, 0, 5, "费用");
        ASSERT_TRUE(approve(expense).ok);
        // Checked after every posting above, so a report test never starts from inconsistent
        // books.
        expectConsistent();
    }

    // Opens the report with exactly these parameters. Drill-downs use this overload so their own
    // range and boxes are kept.
    std::unique_ptr<ReportModel> run(const QString& title, const ReportParams& p) {
        const ReportDef* def = findReport(title);
        EXPECT_TRUE(def) << title.toStdString();
        auto m = std::make_unique<ReportModel>(session(), *def);
        m->open(p);
        return m;
    }
    // Starts from the report's defaults and fixes the range to June 2026, which holds every bill
    // dated 15 June. Each box is then set to its text.
    std::unique_ptr<ReportModel> run(const QString& title,
                                     std::initializer_list<std::pair<QString, QString>> boxes = {}) {
        ReportParams p = defaultParams(db(), *findReport(title));
        p.from = QDate(2026, 6, 1);
        p.to = QDate(2026, 6, 30);
        for (const auto& [k, v] : boxes) p.set(k, v);
        return run(title, p);
    }
    static double num(const ReportModel& m, int row, const char* field) {
        return m.value(row, QString::fromUtf8(field)).toDouble();
    }
    // Every summary row's drill-down gives detail rows whose figures add up to the row's.
    void expectDrillAddsUp(const ReportModel& summary, const QStringList& figures) {
        for (int r = 0; r < summary.rowCount(); ++r) {
            // The drill carries the detail report to open and the parameters narrowed to this row.
            const auto drill = summary.drillDown(r);
            ASSERT_TRUE(drill) << summary.def().title.toStdString();
            auto detail = run(drill->report->title, drill->params);
            for (const QString& f : figures) {
                double sum = 0;
                for (int i = 0; i < detail->rowCount(); ++i) sum += detail->value(i, f).toDouble();
                // Exact equality holds because every figure here is a small whole number.
                EXPECT_DOUBLE_EQ(sum, summary.value(r, f).toDouble())
                    << summary.def().title.toStdString() << " row " << r << " " << f.toStdString();
            }
        }
    }

    // Ids of the fixture's rows, 0 until SetUp fills them.
    int w = 0, g = 0, h = 0, supplier = 0, customer = 0, dept = 0, clerk = 0, acct = 0;
    // Bill numbers as returned by the service on save.
    QString purchase, purchaseReturn, sale, salesReturn, receipt, payment, expense;
};

TEST_P(TradeReports, PurchaseSummariesByEverySubject) {
    struct Case {
        const char* title;
        const char* box;
        const char* text;
        const char* subjectField;  // "" for the product summary
        // Purchases are 10 at 2, giving 20. The return is 3 at 2, giving 6.
        double qty, amount, returnQty, returnAmount;
    };
    // The return carries no department or salesman: only the supplier and
    // product summaries net it.
    const Case cases[] = {
        {"供应商采购汇总表", "partner", "供'", "供应商", 10, 20, 3, 6},
        {"部门采购汇总表", "department", "销售'", "部门", 10, 20, 0, 0},
        {"业务员采购汇总表", "salesman", "张'", "业务员", 10, 20, 0, 0},
        {"商品采购汇总表", "product", "H0", "", 10, 20, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The box text is a prefix of the subject's name; "供'" finds "供'应商".
        auto m = run(c.title, {{c.box, c.text}});
        // G01 was only sold: no row for it.
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_EQ(m->value(0, "货品编号").toString(), "H01");
        // An empty subject field skips the name check.
        if (*c.subjectField) {
            EXPECT_TRUE(m->value(0, c.subjectField).toString().startsWith(QString::fromUtf8(c.text)));
        }
        EXPECT_DOUBLE_EQ(num(*m, 0, "采购数量"), c.qty);
        EXPECT_DOUBLE_EQ(num(*m, 0, "采购金额"), c.amount);
        EXPECT_DOUBLE_EQ(num(*m, 0, "退货数量"), c.returnQty);
        EXPECT_DOUBLE_EQ(num(*m, 0, "退货金额"), c.returnAmount);
        expectDrillAddsUp(*m, {"采购数量", "采购金额", "退货数量", "退货金额"});
    }
    // The department and salesman details list what their summaries add up,
    // not every purchase row with a partner.
    EXPECT_EQ(run("部门采购明细表")->rowCount(), 1);
    EXPECT_EQ(run("业务员采购明细表")->rowCount(), 1);
    // The receipt and the return, both carrying the supplier.
    EXPECT_EQ(run("供应商采购明细表")->rowCount(), 2);
    // Outside the range nothing.
    ReportParams later = defaultParams(db(), *findReport("供应商采购汇总表"));
    // A single day, the 16th, after the 15th on which everything is dated.
    later.from = later.to = QDate(2026, 6, 16);
    EXPECT_EQ(run("供应商采购汇总表", later)->rowCount(), 0);
}

TEST_P(TradeReports, GrossProfitPerRowAndPerSummary) {
    auto detail = run("客户销售明细表", {{"partner", "客'"}});
    ASSERT_EQ(detail->rowCount(), 2);
    struct Row {
        const char* no;
        double profit;
        bool returned;
    };
    // The sale's profit is 100 − 60 = 40. The return takes back 50 − 30, so its profit is −20.
    const Row rows[] = {{"sale", 40, false}, {"return", -20, true}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].no);
        EXPECT_DOUBLE_EQ(num(*detail, i, "销售毛利"), rows[i].profit);
        EXPECT_EQ(detail->isOutRow(i), rows[i].returned);
    }
    // value_or("") makes a row without a document compare unequal to the bill number.
    EXPECT_EQ(detail->documentAt(0).value_or(""), sale);
    EXPECT_EQ(detail->documentAt(1).value_or(""), salesReturn);

    struct Case {
        const char* title;
        const char* box;
        const char* text;
    };
    const Case cases[] = {{"客户销售汇总表", "partner", "客'"},
                          {"部门销售汇总表", "department", "销售'"},
                          {"业务员销售汇总表", "salesman", "张'"},
                          {"商品销售汇总表", "product", "G0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto m = run(c.title, {{c.box, c.text}});
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_DOUBLE_EQ(num(*m, 0, "销售数量"), 10);
        EXPECT_DOUBLE_EQ(num(*m, 0, "销售金额"), 100);
        EXPECT_DOUBLE_EQ(num(*m, 0, "退货数量"), 5);
        EXPECT_DOUBLE_EQ(num(*m, 0, "退货金额"), 50);
        // 40 − 20: the return's profit is netted into the summary.
        EXPECT_DOUBLE_EQ(num(*m, 0, "销售毛利"), 20);
        expectDrillAddsUp(*m, {"销售数量", "销售金额", "退货数量", "退货金额", "销售毛利"});
    }
    // 60 is the cost of the 10 sold, 10 × 6; the returned goods' 30 is not netted here.
    EXPECT_DOUBLE_EQ(num(*run("商品销售汇总表"), 0, "销售成本"), 60);
    // A box naming nobody finds nothing; wildcards are text.
    EXPECT_EQ(run("客户销售汇总表", {{"partner", "%"}})->rowCount(), 0);
    // The supplier is also flagged as a customer, but it bought nothing, so there is no row.
    EXPECT_EQ(run("客户销售汇总表", {{"partner", "供'"}})->rowCount(), 0);
}

TEST_P(TradeReports, CashierSummaryIsOneRowPerCashierAndDay) {
    // Point-of-sale tickets as the journal holds them: a sale on the 10th, a
    // return on the 11th, both by one cashier; another cashier on the 10th.
    const int cashier =
        int(db().insert("INSERT INTO 用户表 (用户名, 角色ID, 排序) VALUES ('收银''员', 1, 9)"));
    const int other = int(db().insert("INSERT INTO 用户表 (用户名, 角色ID, 排序) VALUES ('夜班', 1, 10)"));
    // Flag 9 is a sale, with quantity and cost in the out columns. Anything else is a return,
    // using the in columns. Every ticket of one kind shares the number PS<flag>.
    auto ticket = [&](int user, const char* date, int flag, double qty, double cost, double takings) {
        const bool sale = flag == 9;
        db().exec(
            "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 单号, 日期, 仓库ID, 操作员ID, 货品ID, "
            "入库数量, 入库金额, 出库数量, 出库金额, 销售金额, 退货金额) VALUES (2026, 6, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?)",
            {flag, sale ? "前台销售" : "前台退货", QStringLiteral("PS%1").arg(flag),
             sqlDate(QDate::fromString(date, Qt::ISODate)), w, user, g, sale ? 0 : qty, sale ? 0 : cost,
             sale ? qty : 0, sale ? cost : 0, sale ? takings : 0, sale ? 0 : takings});
    };
    // Day 10 for this cashier: 3 sold for 45 at a cost of 18, a profit of 27.
    ticket(cashier, "2026-06-10", 9, 2, 12, 30);
    ticket(cashier, "2026-06-10", 9, 1, 6, 15);
    // The return on the 11th gives back 15 for goods costing 6, a profit of −(15 − 6) = −9.
    ticket(cashier, "2026-06-11", 10, 1, 6, 15);
    ticket(other, "2026-06-10", 9, 1, 6, 16);

    // The box keeps out the night cashier. Without it there are 3 rows: this cashier's two days
    // and the other's 10th.
    auto m = run("收银员销售日汇总表", {{"operator", "收银'"}});
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->value(0, "收银员").toString(), "收银'员");
    EXPECT_EQ(toDate(m->value(0, "日期")), QDate(2026, 6, 10));
    EXPECT_DOUBLE_EQ(num(*m, 0, "销售数量"), 3);
    EXPECT_DOUBLE_EQ(num(*m, 0, "销售金额"), 45);
    EXPECT_DOUBLE_EQ(num(*m, 0, "销售毛利"), 27);
    EXPECT_DOUBLE_EQ(num(*m, 1, "退货金额"), 15);
    EXPECT_DOUBLE_EQ(num(*m, 1, "销售毛利"), -9);
    EXPECT_EQ(run("收银员销售日汇总表")->rowCount(), 3);

    // Drilling row 0 narrows the range to that one day and the box to that cashier's id.
    const auto drill = m->drillDown(0);
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->report->title, "收银员销售日明细表");
    EXPECT_EQ(drill->params.from, QDate(2026, 6, 10));
    EXPECT_EQ(drill->params.to, QDate(2026, 6, 10));
    EXPECT_EQ(drill->params.boxes.value("operator").id, cashier);
    auto d = run(drill->report->title, drill->params);
    ASSERT_EQ(d->rowCount(), 2);  // that day's tickets of that cashier
    // Tickets have no document behind them to open.
    for (int i = 0; i < d->rowCount(); ++i) EXPECT_FALSE(d->documentAt(i));
    expectDrillAddsUp(*m, {"销售数量", "销售金额", "退货金额", "销售毛利"});
    // The chart's line is the takings by day over the range, from these rows.
    const ReportChart chart = reportChart(*m);
    ASSERT_EQ(chart.panels.size(), 3);
    const ChartPanel& line = chart.panels[2];
    EXPECT_EQ(line.kind, ChartPanel::Line);
    // One category per day of June, so index 9 is the 10th.
    ASSERT_EQ(line.categories.size(), 30);
    EXPECT_EQ(line.categories[9], "2026-06-10");
    EXPECT_DOUBLE_EQ(line.series[0].values[9], 45);
    double total = 0;
    for (double v : line.series[0].values) total += v;
    // Only day 10 has takings; the 11th holds a return alone, and the night cashier is filtered
    // out.
    EXPECT_DOUBLE_EQ(total, 45);
    EXPECT_EQ(chart.panels[0].categories, QStringList{"收银'员"});
    // The profit panel totals the cashier's days: 27 − 9.
    EXPECT_DOUBLE_EQ(chart.panels[1].series[0].values[0], 27 - 9);
    // The customer sales report holds the tickets too; the department one does not.
    EXPECT_EQ(run("商品销售明细表")->rowCount(), 6);
    // The tickets carry no department, so only the two bill lines remain.
    EXPECT_EQ(run("部门销售明细表")->rowCount(), 2);
}

TEST_P(TradeReports, MoneySummariesDrillToTheirVouchers) {
    // voucher() sets no department, so it is written onto the receipt's money row directly.
    db().exec("UPDATE 帐户收支明细表 SET 部门ID = ? WHERE 单号 = ?", {dept, receipt});
    struct Case {
        const char* title;
        const char* box;
        const char* text;
        int rows;
        double in, out;  // of the first row
    };
    const Case cases[] = {
        {"往来单位收支汇总表", "partner", "", 2, 0, 14},  // 供'应商 before 客'户; the expense has no partner
        {"往来单位收支汇总表", "partner", "客'", 1, 80, 0},
        {"部门收支汇总表", "department", "销售'", 1, 80, 0},
        {"帐户收支汇总表", "account", "现'", 1, 80, 19},
    };
    // The account row pays out 14 + 5 = 19: the supplier payment and the expense.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto m = run(c.title, {{c.box, c.text}});
        ASSERT_EQ(m->rowCount(), c.rows);
        // With two rows the supplier's row is checked, wherever it sorts; otherwise row 0.
        const int r = m->rowCount() == 2 && m->value(0, "对方单位").toString() != "供'应商" ? 1 : 0;
        EXPECT_DOUBLE_EQ(num(*m, r, "收款金额"), c.in);
        EXPECT_DOUBLE_EQ(num(*m, r, "付款金额"), c.out);
        expectDrillAddsUp(*m, {"收款金额", "付款金额"});
    }
    auto detail = run("帐户收支明细表", {{"account", "现'"}});
    // Receipt, payment and expense; only the receipt is money coming in.
    ASSERT_EQ(detail->rowCount(), 3);
    EXPECT_EQ(detail->documentAt(0).value_or(""), receipt);
    EXPECT_FALSE(detail->isOutRow(0));
    EXPECT_TRUE(detail->isOutRow(1));
    // Point-of-sale kinds lead to no document.
    EXPECT_FALSE(documentOfMoneyRow("前台售货", "PS1"));
    EXPECT_FALSE(documentOfMoneyRow("前台退货", "PS2"));
    EXPECT_EQ(documentOfMoneyRow("收货款", receipt).value_or(""), receipt);

    // A role with the report but not 收款单 sees the row, never the voucher.
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('09', '出纳', 9)");
    // The role just inserted has the highest id.
    const int role = db().scalar("SELECT MAX(ID) FROM 角色表").toInt();
    // The role is granted 付款单 only, not 收款单.
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, '付款单', 1)", {role});
    loginAs(TUser{7, QStringLiteral("李四"), role});
    // The receipt is refused with this message, while the payment opens.
    EXPECT_EQ(documentOpenRefusal(session(), receipt).value_or(""), "无此项目操作权限！");
    EXPECT_FALSE(documentOpenRefusal(session(), payment));
}

TEST_P(TradeReports, BalanceListsByPartnerAndAccount) {
    auto all = run("应收应付款");
    // Unfiltered, the list shows every row of the balance table.
    EXPECT_EQ(all->rowCount(), db().scalar("SELECT COUNT(*) FROM 当前应收应付表").toInt());
    auto cust = run("应收应付款", {{"partner", "客'"}});
    ASSERT_EQ(cust->rowCount(), 1);
    EXPECT_EQ(cust->value(0, "往来单位").toString(), "客'户");
    // Sales of 100, less the 50 returned, less the 80 received: −30.
    EXPECT_DOUBLE_EQ(num(*cust, 0, "应收款"), 100 - 50 - 80);
    auto supp = run("应收应付款", {{"partner", "供'"}});
    ASSERT_EQ(supp->rowCount(), 1);
    // Purchases of 20, less the 6 returned, less the 14 paid: nothing owed.
    EXPECT_DOUBLE_EQ(num(*supp, 0, "应付款"), 20 - 6 - 14);
    auto cash = run("帐户余额", {{"account", "现'"}});
    ASSERT_EQ(cash->rowCount(), 1);
    // 80 received, less 14 and 5 paid out: 61.
    EXPECT_DOUBLE_EQ(num(*cash, 0, "金额"), 80 - 14 - 5);
    EXPECT_EQ(run("帐户余额", {{"account", "%"}})->rowCount(), 0);
    // This list prints only its account box, followed by three blanks.
    EXPECT_EQ(printVariables(db(), cash->def(), cash->params()), (QStringList{"现'", "", "", ""}));
}

TEST_P(TradeReports, PrintVariablesFollowEachReport) {
    struct Case {
        const char* title;
        QStringList vars;
    };
    const Case cases[] = {
        {"供应商采购汇总表", {"2026-06-01", "2026-06-30", "供'", ""}},
        {"商品采购明细表", {"2026-06-01", "2026-06-30", "类'", ""}},
        {"往来单位收支汇总表", {"供'", "2026-06-01", "2026-06-30", ""}},
        {"帐户收支明细表", {"2026-06-01", "2026-06-30", "现'", ""}},
    };
    for (const Case& c : cases) {
        const ReportDef& def = *findReport(QString::fromUtf8(c.title));
        ReportParams p = defaultParams(db(), def);
        p.from = QDate(2026, 6, 1);
        p.to = QDate(2026, 6, 30);
        // Every report gets the same partner, account and type texts. Each prints only its own
        // boxes in its own order, and the money summary puts the partner before the dates.
        for (const char* k : {"partner", "account"}) p.set(k, k == QStringLiteral("partner") ? "供'" : "现'");
        p.set("type", "类'");
        EXPECT_EQ(printVariables(db(), def, p), c.vars) << c.title;
    }
}

TEST_P(TradeReports, ChartSeriesAreTheReportsFigures) {
    auto sales = run("客户销售汇总表");
    ReportChart chart = reportChart(*sales);
    EXPECT_EQ(chart.title, "客户销售汇总表");
    EXPECT_EQ(chart.subtitle, "2026-06-01 至 2026-06-30");
    ASSERT_EQ(chart.panels.size(), 2);  // amount and gross profit; no dates, no line
    EXPECT_EQ(chart.panels[0].categories, QStringList{"客'户"});
    ASSERT_EQ(chart.panels[0].series.size(), 1);
    EXPECT_EQ(chart.panels[0].series[0].name, "销售金额");
    EXPECT_EQ(chart.panels[0].series[0].values, QList<double>{100});
    // The profit panel holds the summary's 20.
    EXPECT_EQ(chart.panels[1].series[0].values, QList<double>{20});

    // Ranked by the first amount; beyond the top the rest is 其他.
    auto money = run("往来单位收支汇总表");
    // Only the top 1 is kept. The customer leads with 80 received, and the supplier's 14 paid out
    // is folded into 其他.
    chart = reportChart(*money, 1);
    ASSERT_EQ(chart.panels.size(), 1);
    const ChartPanel& bars = chart.panels[0];
    EXPECT_EQ(bars.categories, (QStringList{"客'户", "其他"}));
    ASSERT_EQ(bars.series.size(), 2);
    // One series per amount field, each with a value for every bar.
    EXPECT_EQ(bars.series[0].values, (QList<double>{80, 0}));
    EXPECT_EQ(bars.series[1].name, "付款金额");
    EXPECT_EQ(bars.series[1].values, (QList<double>{0, 14}));

    // The distribution: a bar per warehouse, stacked by product.
    auto spread = run("库存分布状况表");
    chart = reportChart(*spread);
    ASSERT_EQ(chart.panels.size(), 1);
    EXPECT_EQ(chart.panels[0].kind, ChartPanel::StackedBars);
    EXPECT_EQ(chart.panels[0].categories, QStringList{"总'仓"});
    QMap<QString, double> byProduct;
    for (const ChartSeries& s : chart.panels[0].series) byProduct[s.name] = s.values.value(0);
    // product() names each product "货品" plus its number.
    const auto name = [&](int id) {
        return db().scalar("SELECT 货品名称 FROM 货品表 WHERE ID = ?", {id}).toString();
    };
    // 20 opening, less 10 sold, plus 5 returned.
    EXPECT_DOUBLE_EQ(byProduct.value(name(g)), 20 - 10 + 5);
    // 10 received, less 3 returned.
    EXPECT_DOUBLE_EQ(byProduct.value(name(h)), 10 - 3);
    // Detail reports have no chart.
    EXPECT_TRUE(reportChart(*run("客户销售明细表")).panels.isEmpty());
}

// Runs every test of this fixture once per engine.
LANYI_INSTANTIATE_ENGINES(TradeReports);

}  // namespace
