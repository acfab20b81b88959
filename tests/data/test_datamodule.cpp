/*
 * Tests the data layer: rounding and string splitting on their own, and, once per engine on a
 * seeded account database from DbTest, bill numbering including concurrent saves. It also covers
 * rights by role, parameters, lookups, prices and stock figures, book state, the audit log and
 * reconnecting.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <thread>

#include "data/auditlog.h"
#include "data/bookstate.h"
#include "data/lookups.h"
#include "data/numbering.h"
#include "data/parameters.h"
#include "data/rights.h"
#include "data/rounding.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "data/textutil.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

TEST(Rounding, HalfAwayFromZeroOnTheShortestDecimalText) {
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.13},   {2.675, 2, 2.68},   {1.005, 2, 1.01},
        {-0.125, 2, -0.13}, {-2.675, 2, -2.68}, {0.124, 2, 0.12},
        {1.0, 2, 1.0},      {9.995, 2, 10.0},   {99.5, 0, 100.0},
        {-0.5, 0, -1.0},    {0.0005, 3, 0.001}, {1234.5678, 3, 1234.568},
        {-0.004, 2, 0.0},   {1e-7, 2, 0.0},     {123456789.125, 2, 123456789.13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfAway(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
    }
    EXPECT_FALSE(std::signbit(roundHalfAway(-0.001, 2)));
}

TEST(TextUtil, SplitStringKeepsEmptyPieces) {
    // Empty pieces are kept, a trailing one included, so ";" gives two empty strings.
    EXPECT_EQ(SplitString("a;b;", ';'), QStringList({"a", "b", ""}));
    EXPECT_EQ(SplitString("abc", ';'), QStringList({"abc"}));
    EXPECT_EQ(SplitString(";", ';'), QStringList({"", ""}));
}

class DataModule : public DbTest {
protected:
    // insertBill fills in only the number and the date; addProduct returns the new product's id,
    // with unit 个.
    void insertBill(const QString& table, const QString& no, const QDate& date) {
        db().exec(QStringLiteral("INSERT INTO %1 (单号, 日期) VALUES (?, ?)").arg(table),
                  {no, sqlDate(date)});
    }
    int addProduct(const QString& number, const QString& name, const QString& barcode = {}) {
        return int(db().insert("INSERT INTO 货品表 (货品编号, 货品名称, 条形码, 单位) VALUES (?, ?, ?, '个')",
                               {number, name, barcode}));
    }
};

TEST_P(DataModule, NewBillNoFollowsTheDaysCountAndSkipsTakenNumbers) {
    const QDate day(2008, 12, 30);
    // A number is the prefix, the bill's date as yyyyMMdd and a four-digit sequence; the previous
    // day's bill does not count toward this day's sequence.
    EXPECT_EQ(Numbering(db()).NewBillNo("入库单", "YK", day), "YK200812300001");
    insertBill("入库单", "YK200812300001", day);
    insertBill("入库单", "YK200812300002", day);
    insertBill("入库单", "YK200812290001", day.addDays(-1));
    EXPECT_EQ(Numbering(db()).NewBillNo("入库单", "YK", day), "YK200812300003");
    // The second is deleted: the count gives 0002, which is free again.
    db().exec("DELETE FROM 入库单 WHERE 单号 = 'YK200812300002'");
    EXPECT_EQ(Numbering(db()).NewBillNo("入库单", "YK", day), "YK200812300002");
    // First and third exist, second is gone: count+1 = 0003 is taken, so 0004.
    insertBill("入库单", "YK200812300003", day);
    db().exec("DELETE FROM 入库单 WHERE 单号 = 'YK200812300002'");
    EXPECT_EQ(Numbering(db()).NewBillNo("入库单", "YK", day), "YK200812300004");
}

TEST_P(DataModule, NewBillNoWidensPastTenThousandADay) {
    const QDate day(2026, 3, 1);
    {
        Transaction t(db());
        for (int i = 1; i <= 9999; ++i) {
            insertBill("出库单", QStringLiteral("CK20260301%1").arg(i, 4, 10, QChar('0')), day);
        }
        t.commit();
    }
    // The 9999 bills fill all four digits, so the next sequence widens to 10000 instead of
    // wrapping.
    EXPECT_EQ(Numbering(db()).NewBillNo("出库单", "CK", day), "CK2026030110000");
}

TEST_P(DataModule, PosTicketsInTheSameSecondGetDistinctNumbers) {
    const QDate day(2026, 5, 6);
    const QTime t(13, 5, 6);
    // A POS number carries the date and the time to the second; a second ticket in the same second
    // gets the first number with something appended.
    const QString first = Numbering(db()).NewBillNo("POS单", "POS", day, t);
    EXPECT_EQ(first, "POS20260506130506");
    db().exec("INSERT INTO POS单 (单号, 日期) VALUES (?, ?)", {first, sqlDate(day)});
    const QString second = Numbering(db()).NewBillNo("POS单", "POS", day, t);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.startsWith(first));
    // A parked ticket keeps only its lines under its number; that number is still taken.
    db().exec("INSERT INTO POS单子表 (单号, 货品ID) VALUES (?, 1)", {second});
    const QString third = Numbering(db()).NewBillNo("POS单", "POS", day, t);
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
}

TEST_P(DataModule, TwoWorkstationsSavingAtOnceNeverShareANumber) {
    const QDate day(2026, 7, 1);
    const int perWorker = 15;
    // Each thread opens its own connection and saves 15 bills, each a header and one line written
    // inside SaveWithNewBillNo. A DbError is kept as text, so any failure is reported by the
    // ASSERTs on the main thread.
    auto work = [&](QStringList* numbers, QString* error) {
        try {
            auto other = server->admin().openDatabase(database);
            for (int i = 0; i < perWorker; ++i) {
                numbers->append(
                    Numbering(*other).SaveWithNewBillNo("采购收货单", "CS", day, [&](const QString& no) {
                        other->exec("INSERT INTO 采购收货单 (单号, 日期) VALUES (?, ?)", {no, sqlDate(day)});
                        other->exec("INSERT INTO 采购收货单子表 (单号, 货品ID, 数量) VALUES (?, 1, 1)", {no});
                    }));
            }
        } catch (const DbError& e) {
            *error = e.message();
        }
    };
    QStringList a, b;
    QString errA, errB;
    std::thread ta(work, &a, &errA);
    std::thread tb(work, &b, &errB);
    ta.join();
    tb.join();
    ASSERT_TRUE(errA.isEmpty()) << errA.toStdString();
    ASSERT_TRUE(errB.isEmpty()) << errB.toStdString();
    QSet<QString> all(a.begin(), a.end());
    all.unite(QSet<QString>(b.begin(), b.end()));
    // 30 distinct numbers and 30 rows in each table: no save was lost and no two shared a number.
    EXPECT_EQ(all.size(), 2 * perWorker);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 采购收货单").toInt(), 2 * perWorker);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 采购收货单子表").toInt(), 2 * perWorker);
}

TEST_P(DataModule, SaveWithNewBillNoRedrawsAfterAClash) {
    const QDate day(2026, 7, 2);
    int calls = 0;
    // The first call inserts a row with the drawn number before its own insert, so that insert
    // clashes and SaveWithNewBillNo calls again with a new draw. On PostgreSQL the other
    // connection's row keeps 0001, so the retry gets 0002. On SQLite the first attempt's rows are
    // undone, so 0001 is free again and exactly one row holds it.
    const QString no = Numbering(db()).SaveWithNewBillNo("销售出货单", "XC", day, [&](const QString& n) {
        if (++calls == 1) {
            // Another workstation took the number between the draw and the insert.
            auto other = server->admin().openDatabase(database);
            if (db().isPostgres()) {
                other->exec("INSERT INTO 销售出货单 (单号, 日期) VALUES (?, ?)", {n, sqlDate(day)});
            }
            // SQLite holds the write lock, so the clash is shown by the same connection.
            else {
                db().exec("INSERT INTO 销售出货单 (单号, 日期) VALUES (?, ?)", {n, sqlDate(day)});
            }
        }
        db().exec("INSERT INTO 销售出货单 (单号, 日期) VALUES (?, ?)", {n, sqlDate(day)});
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(no, db().isPostgres() ? "XC202607020002" : "XC202607020001");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 销售出货单 WHERE 单号 = ?", {no}).toInt(), 1);
}

TEST_P(DataModule, RightsByRole) {
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (2, '入库单', 1), (2, '出库单', 0)");
    // Role 0 has no rights, and role 1 has every right, even for a module with no row. Role 2
    // follows its rows, a missing row meaning no right, and role 3 has no rows at all. A module
    // name containing quotes is matched as plain text and finds nothing. An unknown user's role is
    // 0.
    EXPECT_FALSE(Rights(db()).HasRight(0, "入库单"));
    EXPECT_TRUE(Rights(db()).HasRight(1, "入库单"));
    EXPECT_TRUE(Rights(db()).HasRight(1, "没有这一行的模块"));
    EXPECT_TRUE(Rights(db()).HasRight(2, "入库单"));
    EXPECT_FALSE(Rights(db()).HasRight(2, "出库单"));
    EXPECT_FALSE(Rights(db()).HasRight(2, "调拨单"));
    EXPECT_FALSE(Rights(db()).HasRight(3, "入库单"));
    EXPECT_FALSE(Rights(db()).HasRight(2, "入库单' OR '1'='1"));
    EXPECT_EQ(Rights(db()).GetUserRole(1), 1);
    EXPECT_EQ(Rights(db()).GetUserRole(999), 0);
}

TEST_P(DataModule, RoundAmountFollowsTheDecimalsParameterAtOnce) {
    // The decimals parameter takes effect on the next call: after setting 3, 2.6755 gives 2.676,
    // and at 0, 2.5 gives 3.
    EXPECT_EQ(session().parameters().round(2.675), 2.68);
    db().exec("UPDATE 参数表 SET 小数点位数 = 3");
    EXPECT_EQ(session().parameters().round(2.6755), 2.676);
    db().exec("UPDATE 参数表 SET 小数点位数 = 0");
    EXPECT_EQ(session().parameters().round(2.5), 3.0);
}

TEST_P(DataModule, LookupsBindTheTextAndTreatWildcardsLiterally) {
    db().exec(
        "INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '销售部', 1), ('02', 'O''Brien 部', 2), "
        "('03', '100% 部', 3), ('04', 'a_b 部', 4), ('05', 'axb 部', 5)");
    // The typed text is bound as a value, so a quote works, and % and _ match only themselves.
    // "%x%" finds nothing, though as a pattern it would match "axb 部". An English word for a
    // Chinese name also finds nothing.
    auto d = Lookups(db()).FindDepartment("O'Brien");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "O'Brien 部");
    EXPECT_EQ(Lookups(db()).FindDepartment("100%")->name, "100% 部");
    EXPECT_EQ(Lookups(db()).FindDepartment("a_b")->name, "a_b 部");
    EXPECT_FALSE(Lookups(db()).FindDepartment("%x%"));
    // Empty text matches every row and gives the first.
    EXPECT_EQ(Lookups(db()).FindDepartment("")->name, "销售部");
    EXPECT_EQ(Lookups(db()).FindDepartment("SALES"), std::nullopt);
    db().exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('Main Store', 1)");
    EXPECT_EQ(Lookups(db()).FindWarehouse("main")->name, "Main Store");  // case-insensitive on both engines
    EXPECT_EQ(Lookups(db()).FindCurrency("￥")->name, "人民币");
    EXPECT_EQ(Lookups(db()).FindAccount("XJ")->name, "现金帐户");
    // FindPartner still finds the reserved partner by its code 0000, with id 0.
    EXPECT_EQ(Lookups(db()).FindPartner("0000")->id, 0);
    // Documents never name the reserved retail customer, however its name is typed.
    db().exec("INSERT INTO 往来单位表 (单位代码, 单位名称, 客户, 排序) VALUES ('K01', '华东客户', 1, 2)");
    // Part of a name is enough: 客户 finds 华东客户.
    EXPECT_EQ(Lookups(db()).FindTradingPartner("客户")->name, "华东客户");
    EXPECT_FALSE(Lookups(db()).FindTradingPartner("0000"));
    EXPECT_EQ(Lookups(db()).FindRole("管理")->id, 1);
    EXPECT_FALSE(Lookups(db()).FindEmployee("x"));
}

TEST_P(DataModule, FindProductPrefersExactCodeThenBarcodeThenName) {
    // Each product matches A100 in a different way: byName through its name, byCode through its
    // code, and byBarcode through a barcode starting with it. A100 must give the exact code first,
    // A100X the barcode, and 螺丝 the name.
    const int byName = addProduct("P100", "A100 螺丝");
    const int byCode = addProduct("A100", "螺母");
    const int byBarcode = addProduct("P200", "垫圈", "A100X");
    EXPECT_EQ(Lookups(db()).FindProduct("A100")->id, byCode);
    EXPECT_EQ(Lookups(db()).FindProduct("A100X")->id, byBarcode);
    EXPECT_EQ(Lookups(db()).FindProduct("螺丝")->id, byName);
    auto hit = Lookups(db()).FindProduct("A100");
    EXPECT_EQ(hit->number, "A100");
    EXPECT_EQ(hit->unit, "个");
    EXPECT_FALSE(Lookups(db()).FindProduct("不存在"));
}

TEST_P(DataModule, PricesAndStockFigures) {
    const int p = addProduct("P1", "纸");
    db().exec("UPDATE 货品表 SET 采购价 = 1.5, 批发价 = 2.5, 零售价 = 3.5 WHERE ID = ?", {p});
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetPurchasePrice(p), 1.5);
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetWholesalePrice(p), 2.5);
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetRetailPrice(p), 3.5);
    // An unknown product has a price of 0.
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetRetailPrice(999), 0.0);
    // Never posted: zero figures.
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetStock(1, p).quantity, 0.0);
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetStockUnitCost(p, 1), 0.0);
    struct Case {
        // The unit cost is amount over quantity, rounded to the decimals parameter. For example,
        // 10 / 3 = 3.333… gives 3.33, and two negatives give -10 / -4 = 2.5, while a negative
        // amount over a positive quantity gives 0.
        double qty, amount, cost;
    } cases[] = {
        {3, 10, 3.33},  // rounded
        {0, 5, 0},      // zero quantity, value left over
        {0.004, 5, 0},  // a remnant below the last decimal counts as zero
        {-2, 5, 0},     // never a negative cost
        {2, -5, 0},    {-4, -10, 2.5},
    };
    db().exec("INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) VALUES (1, ?, 0, 0)", {p});
    for (const Case& c : cases) {
        db().exec("UPDATE 当前库存表 SET 数量 = ?, 金额 = ? WHERE 货品ID = ?", {c.qty, c.amount, p});
        EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetStockUnitCost(p, 1), c.cost)
            << c.qty << " / " << c.amount;
    }
    db().exec("UPDATE 当前库存表 SET 数量 = 3, 金额 = 10 WHERE 货品ID = ?", {p});
    // A stocktaking line starts with its counted quantity equal to the book quantity and its price
    // at the unit cost of 3.33.
    const auto lines = StockQueries(db(), session().parameters().decimals).FillStocktakingLines(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].number, "P1");
    EXPECT_EQ(lines[0].bookQuantity, 3.0);
    EXPECT_EQ(lines[0].quantity, 3.0);
    EXPECT_EQ(lines[0].price, 3.33);
}

TEST_P(DataModule, BookStateAndPeriodStart) {
    int y = -1, p = -1;
    // A fresh set reports year and period 0, with opening balances and stocktaking both not done.
    ASSERT_TRUE(BookState(db()).GetCurrentPeriod(y, p));
    EXPECT_EQ(y, 0);
    EXPECT_EQ(p, 0);
    EXPECT_FALSE(BookState(db()).IsQcOver());
    EXPECT_FALSE(BookState(db()).IsStocktaking());
    // Before go-live every date passes.
    EXPECT_TRUE(BookState(db()).IsOnOrAfterPeriodStart(QDate(1990, 1, 1)));
    db().exec("UPDATE 企业信息表 SET 当前年度 = 2026, 当前期间 = 3, 期初 = 1, 盘点 = 1");
    db().exec("INSERT INTO 帐套信息表 (年度, 期间, 起始日期) VALUES (2026, 3, ?)",
              {sqlDate(QDate(2026, 3, 1))});
    EXPECT_TRUE(BookState(db()).IsQcOver());
    EXPECT_TRUE(BookState(db()).IsStocktaking());
    EXPECT_TRUE(BookState(db()).IsCurrentPeriod(2026, 3));
    EXPECT_FALSE(BookState(db()).IsCurrentPeriod(2026, 2));
    // Once the period row gives a start date, earlier dates fail, while that date and any later
    // one pass.
    EXPECT_FALSE(BookState(db()).IsOnOrAfterPeriodStart(QDate(2026, 2, 28)));
    EXPECT_TRUE(BookState(db()).IsOnOrAfterPeriodStart(QDate(2026, 3, 1)));
    EXPECT_TRUE(BookState(db()).IsOnOrAfterPeriodStart(QDate(2026, 4, 15)));
}

TEST_P(DataModule, NoUnapprovedBillsLooksAtEveryDocumentTable) {
    EXPECT_TRUE(BookState(db()).NoUnapprovedBills());
    // Each table in approvableBillTables gets one unapproved row, which must turn the check false;
    // approving it turns the check true again, so rows left from earlier tables never hide the
    // next one.
    for (const QString& t : approvableBillTables()) {
        db().exec(QStringLiteral("INSERT INTO %1 (单号) VALUES ('X')").arg(t));
        EXPECT_FALSE(BookState(db()).NoUnapprovedBills()) << t.toStdString();
        db().exec(QStringLiteral("UPDATE %1 SET 审核 = 1").arg(t));
        EXPECT_TRUE(BookState(db()).NoUnapprovedBills()) << t.toStdString();
    }
}

TEST_P(DataModule, SortCodeListsAndLayoutHelpers) {
    // GetNextSort is the largest sort value plus one, or 1 on an empty table; a table name
    // followed by more SQL throws DbError.
    EXPECT_EQ(Numbering(db()).GetNextSort("部门表"), 1);
    db().exec("INSERT INTO 部门表 (部门名称, 排序) VALUES ('a', 7)");
    EXPECT_EQ(Numbering(db()).GetNextSort("部门表"), 8);
    EXPECT_THROW(Numbering(db()).GetNextSort("部门表; DROP TABLE 部门表"), DbError);
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).LoadIOTypes(Direction::In),
              QStringList({"采购入库", "销售退货", "完工入库"}));
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).LoadIOTypes(Direction::Out),
              QStringList({"采购退货", "销售出货", "领料出库"}));
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetSZTypes(Direction::In),
              QStringList({"收货款", "股票收益"}));
    EXPECT_EQ(StockQueries(db(), session().parameters().decimals).GetSZTypes(Direction::Out).size(), 5);
    EXPECT_EQ(companyName(db()), "岚驿公司");
    EXPECT_TRUE(session().parameters().allowNegativeStock);
    EXPECT_TRUE(session().parameters().allowEditOutPrice);
    db().exec("INSERT INTO 表格显示 (表名, 字段, 显示名称) VALUES ('库存分布状况表', '一号库', '一号库')");
    // Stock-distribution columns match only the whole name: 一号库 is found and 一号 is not. Clearing
    // the columns returns true and removes it.
    EXPECT_TRUE(StockQueries(db(), session().parameters().decimals).StockDistributionHasColumn("一号库"));
    EXPECT_FALSE(StockQueries(db(), session().parameters().decimals).StockDistributionHasColumn("一号"));
    EXPECT_TRUE(StockQueries(db(), session().parameters().decimals).ClearStockDistributionColumns());
    EXPECT_FALSE(StockQueries(db(), session().parameters().decimals).StockDistributionHasColumn("一号库"));
}

TEST_P(DataModule, WriteLogBindsItsValuesAndExitIsLoggedAtTheEnd) {
    // A user name containing a quote is stored as it is. The time is read as text whose first 19
    // characters, with T or a space between date and time, must parse as a full timestamp.
    loginAs(TUser{1, "O'Neil", 1});
    session().log("入库单", "审核单据");
    auto r = db().row("SELECT 时间, 模块, 操作, 用户 FROM 系统日志");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value(3).toString(), "O'Neil");
    EXPECT_EQ(r->value(1).toString(), "入库单");
    const QString when = fieldText(*r, "时间");
    EXPECT_TRUE(QDateTime::fromString(when.left(19).replace('T', ' '), "yyyy-MM-dd HH:mm:ss").isValid())
        << when.toStdString();
    // The exit entry is written by the data module as it goes.
    dm->setLogExit(true);
    dm.reset();
    // A fresh connection reads the newest log row, the one written as the data module was
    // destroyed.
    auto check = server->admin().openDatabase(database);
    EXPECT_EQ(check->scalar("SELECT 操作 FROM 系统日志 ORDER BY ID DESC").toString(), "退出");
}

TEST_P(DataModule, EnsureConnectedOpensAgainAConnectionEndedFromOutside) {
    db().exec("INSERT INTO 部门表 (部门名称) VALUES ('销售部')");
    QVariant session;
    if (db().isPostgres()) {
        session = db().scalar("SELECT pg_backend_pid()");
        server->admin().killConnections(database);  // what a restore does to the other sessions
    }
    // EnsureConnected must reopen in place: the same Database object, a new backend on PostgreSQL,
    // and the data intact. A set whose database is missing fails to connect, gives a reason and
    // stays unconnected.
    Database* same = &db();
    ASSERT_TRUE(dm->EnsureConnected());
    if (db().isPostgres()) {
        EXPECT_NE(db().scalar("SELECT pg_backend_pid()"), session) << "a new session";
    }
    EXPECT_EQ(&db(), same) << "everything holding the connection keeps working";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 部门表").toInt(), 1);
    // A database that is gone cannot be opened: false, with the reason.
    TDM orphan;
    EXPECT_FALSE(orphan.ConnectAccountSet(server->admin(), "nosuchdb"));
    EXPECT_FALSE(orphan.lastError().isEmpty());
    EXPECT_FALSE(orphan.EnsureConnected());
}

LANYI_INSTANTIATE_ENGINES(DataModule);

class AuditLogTest : public DbTest {};

TEST_P(AuditLogTest, AFailedEntryInsideATransactionLeavesTheTransactionWorking) {
    db().exec("INSERT INTO 部门表 (部门名称) VALUES ('甲')");
    Transaction t(db());
    db().exec("UPDATE 部门表 SET 部门名称 = '乙'");
    // A module text longer than any column allows would fail on PostgreSQL; a
    // missing table fails on both engines.
    db().exec("ALTER TABLE 系统日志 RENAME TO 系统日志_暂存");
    // With the log table renamed away, the log write fails inside the open transaction, yet the
    // later update and the commit must still succeed. This matters on PostgreSQL, where a failed
    // statement otherwise makes every later statement in the transaction fail until a rollback.
    session().log("部门", "修改");
    db().exec("ALTER TABLE 系统日志_暂存 RENAME TO 系统日志");
    db().exec("UPDATE 部门表 SET 部门名称 = '丙'");
    t.commit();
    EXPECT_EQ(db().scalar("SELECT 部门名称 FROM 部门表").toString(), "丙");
}

LANYI_INSTANTIATE_ENGINES(AuditLogTest);
