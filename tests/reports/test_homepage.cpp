// The home page's blocks on both engines: the sales of the day and of the
// month from the journal (only sales rows, only their days, the profit only
// for a holder of 毛利查看), the largest shortages, receivables and payables,
// the waiting documents of the user's types, thirty days of sales, and which
// blocks each set of rights shows.

#include "reports/homepage.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class HomePageTest : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
    }
    // A role with exactly these rights, and its user logged in.
    void loginWithRights(const QStringList& rights) {
        const int role =
            int(db().insert("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES (?, ?, 9)",
                            {QStringLiteral("R%1").arg(++roles), QStringLiteral("角色%1").arg(roles)}));
        for (const QString& r : rights)
            db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, ?, 1)", {role, r});
        loginAs(TUser{100 + roles, QStringLiteral("张三"), role});
    }
    struct Row {
        const char* date;
        int ioFlag;
        const char* no;
        double takings, refund, inAmount, outAmount;
    };
    // Journal rows as the postings write them; the figures are read, never posted.
    void journal(const QList<Row>& rows) {
        for (const Row& r : rows) {
            db().exec(
                "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 单号, 日期, 仓库ID, 货品ID, 销售金额, 退货金额, "
                "入库金额, 出库金额) VALUES (2026, 6, ?, ?, ?, 1, 1, ?, ?, ?, ?)",
                {r.ioFlag, QString::fromUtf8(r.no), QString::fromUtf8(r.date), r.takings, r.refund,
                 r.inAmount, r.outAmount});
        }
    }
    int roles = 0;
};

TEST_P(HomePageTest, SalesOfTheDayAndMonthCountOnlySalesRowsOfTheirDays) {
    journal({
        {"2026-06-15", 7, "XC1", 100, 0, 0, 60},  // a shipment of two lines: one ticket
        {"2026-06-15", 7, "XC1", 20, 0, 0, 10},
        {"2026-06-15", 9, "POS1", 30, 0, 0, 20},  // a counter ticket
        {"2026-06-15", 10, "POS2", 0, 10, 6, 0},  // a counter return: refunded, not a ticket
        {"2026-06-15", 8, "XT1", 0, 5, 3, 0},     // a sales return
        {"2026-06-15", 5, "CS1", 0, 0, 999, 0},   // a purchase
        {"2026-06-15", 11, "XC1", 0, 0, 0, 7},    // a cost adjustment
        {"2026-06-01", 7, "XC2", 40, 0, 0, 25},   // earlier this month
        {"2026-05-31", 7, "XC0", 1000, 0, 0, 1},  // last month
        {"2026-06-16", 7, "XC9", 500, 0, 0, 1},   // after today
    });
    const HomeSales s = HomePage(session(), QDate(2026, 6, 15)).sales();
    EXPECT_DOUBLE_EQ(s.todaySales, 135);  // 100 + 20 + 30 - 10 - 5
    EXPECT_EQ(s.todayTickets, 2);
    ASSERT_TRUE(s.todayProfit && s.monthProfit);
    EXPECT_DOUBLE_EQ(*s.todayProfit, 54);  // 150 + 9 - 15 - 90
    EXPECT_DOUBLE_EQ(s.monthSales, 175);
    EXPECT_EQ(s.monthTickets, 3);
    EXPECT_DOUBLE_EQ(*s.monthProfit, 69);

    // The first of the month alone; a day without sales is all zeros.
    const HomeSales first = HomePage(session(), QDate(2026, 6, 1)).sales();
    EXPECT_DOUBLE_EQ(first.todaySales, 40);
    EXPECT_DOUBLE_EQ(first.monthSales, 40);
    EXPECT_EQ(first.monthTickets, 1);
    const HomeSales none = HomePage(session(), QDate(2026, 7, 3)).sales();
    EXPECT_EQ(none.todaySales, 0);
    EXPECT_EQ(none.monthSales, 0);
    EXPECT_EQ(none.monthTickets, 0);
    EXPECT_EQ(none.monthProfit.value_or(-1), 0);

    // Without 毛利查看 the takings stay, the profit is not given.
    loginWithRights({"首页", "商品销售汇总表"});
    const HomeSales clerk = HomePage(session(), QDate(2026, 6, 15)).sales();
    EXPECT_DOUBLE_EQ(clerk.todaySales, 135);
    EXPECT_DOUBLE_EQ(clerk.monthSales, 175);
    EXPECT_FALSE(clerk.todayProfit.has_value());
    EXPECT_FALSE(clerk.monthProfit.has_value());
}

TEST_P(HomePageTest, EachBlockShowsOnlyWithItsRightAndThePagesOwn) {
    const QList<HomeBlock> all = {HomeBlock::Sales,    HomeBlock::Shortage, HomeBlock::Receivables,
                                  HomeBlock::Payables, HomeBlock::Waiting,  HomeBlock::Chart};
    const struct {
        QStringList rights;
        QList<HomeBlock> shown;
    } cases[] = {
        {{"首页"}, {}},
        {{"商品销售汇总表", "短缺物资表", "应收应付款", "入库单"}, {}},  // not the page itself
        {{"首页", "商品销售汇总表"}, {HomeBlock::Sales, HomeBlock::Chart}},
        {{"首页", "短缺物资表"}, {HomeBlock::Shortage}},
        {{"首页", "应收应付款"}, {HomeBlock::Receivables, HomeBlock::Payables}},
        {{"首页", "出库单"}, {HomeBlock::Waiting}},
        {{"首页", "毛利查看"}, {}},
    };
    for (const auto& c : cases) {
        loginWithRights(c.rights);
        for (HomeBlock b : all) {
            EXPECT_EQ(mayShowHomeBlock(session(), b), c.shown.contains(b))
                << c.rights.join(',').toStdString() << " block " << int(b);
        }
    }
    loginAs(TUser{1, QStringLiteral("管理员"), 1});
    for (HomeBlock b : all) EXPECT_TRUE(mayShowHomeBlock(session(), b)) << int(b);
}

TEST_P(HomePageTest, ShortagesAreTheTenLargestRowsOfTheShortageReport) {
    const int a = warehouse("甲仓"), b = warehouse("乙仓");
    QList<std::tuple<int, int, double, double>> opening;
    QList<int> products;
    for (int i = 1; i <= 12; ++i) {
        const int g = product(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')));
        products << g;
        db().exec("UPDATE 货品表 SET 库存下限 = 100, 库存上限 = 300 WHERE ID = ?", {g});
        opening << std::make_tuple(i % 2 ? a : b, g, double(i * 7), 1.0);  // short by 100 - 7i
    }
    const int unlimited = product("N01");  // no lower limit: never short
    const int enough = product("E01");
    db().exec("UPDATE 货品表 SET 库存下限 = 5 WHERE ID = ?", {enough});
    opening << std::make_tuple(a, unlimited, 1.0, 1.0) << std::make_tuple(a, enough, 5.0, 1.0);
    goLive(opening);

    const QList<HomeShortage> rows = HomePage(session(), QDate(2026, 6, 15)).shortages();
    ASSERT_EQ(rows.size(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].productID, products[i]);
        EXPECT_EQ(rows[i].warehouseID, (i + 1) % 2 ? a : b);
        EXPECT_EQ(rows[i].warehouse, (i + 1) % 2 ? "甲仓" : "乙仓");
        EXPECT_DOUBLE_EQ(rows[i].quantity, (i + 1) * 7);
        EXPECT_DOUBLE_EQ(rows[i].lowerLimit, 100);
        EXPECT_DOUBLE_EQ(rows[i].shortage, 100 - (i + 1) * 7);
    }
    EXPECT_EQ(rows[0].number, "G01");
    EXPECT_EQ(HomePage(session(), QDate(2026, 6, 15)).shortages(3).size(), 3);
}

TEST_P(HomePageTest, ReceivablesAndPayablesAreTheFiveLargestOfEach) {
    const struct {
        const char* name;
        double receivable, payable;
    } partners[] = {
        {"甲", 500, 0}, {"乙", 80, 10}, {"丙", 0, 900}, {"丁", 300, 20}, {"戊", -50, 30},
        {"己", 90, 0},  {"庚", 700, 5}, {"辛", 85, 0},  {"壬", 0, 0},    {"癸", 81, 40},
    };
    for (const auto& p : partners) {
        const int id = partner(QString::fromUtf8(p.name));
        db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, ?, ?)",
                  {id, p.receivable, p.payable});
    }
    const HomePage page(session(), QDate(2026, 6, 15));
    auto text = [](const QList<HomeBalance>& rows) {
        QStringList out;
        for (const HomeBalance& r : rows) out << QStringLiteral("%1 %2").arg(r.name).arg(r.amount);
        return out;
    };
    EXPECT_EQ(text(page.receivables()), QStringList({"庚 700", "甲 500", "丁 300", "己 90", "辛 85"}));
    // Only what is owed: a partner owed nothing or in credit is not listed.
    EXPECT_EQ(text(page.payables()), QStringList({"丙 900", "癸 40", "戊 30", "丁 20", "乙 10"}));
}

TEST_P(HomePageTest, WaitingDocumentsAreCountedByTypeWithTheirDatesForTheUsersTypes) {
    const int w = warehouse("总仓"), g = product("A01", 2);
    const int supplier = partner("供应商甲");
    goLive({{w, g, 100, 2.0}});
    const QString in1 = slip(true, w, {{g, 1, 2}});
    const QString in2 = slip(true, w, {{g, 1, 2}});
    db().exec("UPDATE 入库单 SET 日期 = '2026-06-03' WHERE 单号 = ?", {in1});
    const QString in3 = slip(true, w, {{g, 1, 2}});
    ASSERT_TRUE(approve(in3).ok);  // approved: not waiting
    slip(false, w, {{g, 1, 2}});
    tradeBill("采购收货单", w, supplier, {{g, 2, 2}});

    const HomePage page(session(), QDate(2026, 6, 20));
    QList<HomeWaiting> waiting = page.waiting();
    ASSERT_EQ(waiting.size(), 3);
    EXPECT_EQ(waiting[0].typeName, "入库单");
    EXPECT_EQ(waiting[0].listAction, "actInvokeList");
    EXPECT_EQ(waiting[0].count, 2);
    EXPECT_EQ(waiting[0].earliest, QDate(2026, 6, 3));
    EXPECT_EQ(waiting[0].latest, QDate(2026, 6, 15));
    EXPECT_EQ(waiting[1].typeName, "出库单");
    EXPECT_EQ(waiting[1].count, 1);
    EXPECT_EQ(waiting[2].typeName, "采购收货单");
    EXPECT_EQ(waiting[2].listAction, "actListCGSHD");

    ASSERT_TRUE(approve(in2).ok);
    EXPECT_EQ(page.waiting()[0].count, 1);

    // A clerk of receipts sees receipts only.
    loginWithRights({"首页", "入库单"});
    waiting = HomePage(session(), QDate(2026, 6, 20)).waiting();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].typeName, "入库单");
    EXPECT_EQ(waiting[0].count, 1);
}

TEST_P(HomePageTest, ThirtyDaysOfSalesHaveEveryDayAndOnlySalesRows) {
    journal({
        {"2026-06-20", 7, "XC1", 100, 0, 0, 60},
        {"2026-06-20", 9, "POS1", 30, 0, 0, 20},
        {"2026-06-20", 5, "CS1", 0, 0, 999, 0},
        {"2026-06-01", 8, "XT1", 0, 40, 30, 0},   // a day of returns only: below zero
        {"2026-05-22", 7, "XC2", 12, 0, 0, 6},    // the first day of the thirty
        {"2026-05-21", 7, "XC3", 1000, 0, 0, 6},  // one day too early
        {"2026-06-21", 7, "XC4", 1000, 0, 0, 6},  // tomorrow
    });
    const QList<HomeDay> days = HomePage(session(), QDate(2026, 6, 20)).salesByDay();
    ASSERT_EQ(days.size(), 30);
    EXPECT_EQ(days.first().day, QDate(2026, 5, 22));
    EXPECT_EQ(days.last().day, QDate(2026, 6, 20));
    double total = 0;
    for (int i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].day, QDate(2026, 5, 22).addDays(i));
        total += days[i].sales;
    }
    EXPECT_DOUBLE_EQ(days.first().sales, 12);
    EXPECT_DOUBLE_EQ(days.last().sales, 130);
    EXPECT_DOUBLE_EQ(days[10].sales, -40);  // 2026-06-01
    EXPECT_DOUBLE_EQ(total, 102);
}

INSTANTIATE_TEST_SUITE_P(Engines, HomePageTest, ::testing::ValuesIn(engines()), engineName);

}  // namespace
