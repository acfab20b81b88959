// The stock, purchase, sales and money reports on a big account set:
// 1,000,000 journal rows, 20,000 products, 10 warehouses, 200,000 money
// ledger rows, made with set-based inserts. Each summary is timed
// beside the bare SQL of the same work (read to the last row), with the
// ratio; each detail and paged report by the time to its first page.
// PostgreSQL: LANYI_TEST_PG="host=H port=P user=U password=W"; without it
// the PostgreSQL figures are skipped. LANYI_BENCH_ROWS changes the size.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "app/accountsets.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/serveradmin.h"
#include "livebooks.h"
#include "reportbooks.h"
#include "reports/reportmodel.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

// Paged reports are timed to their first page against the bare statement
// read to its last row: what a program without paging would have to wait for.

double best(const std::function<double()>& f, int runs = 3) {
    // Returns the fastest of `runs` timings, three by default, so one slow run does not count;
    // with zero runs it gives back the 1e18 start value.
    double b = 1e18;
    for (int i = 0; i < runs; ++i) b = std::min(b, f());
    return b;
}

void line(Dialect d, const char* what, double bareMs, double ownMs, int rows, int ownRows) {
    std::printf("%-10s %-34s bare SQL %9.1f ms   report %9.1f ms   ratio %5.2f   rows %7d%s\n",
                qPrintable(dialectName(d)), what, bareMs, ownMs, ownMs / std::max(bareMs, 0.001), ownRows,
                rows == ownRows ? "" : "  [ROWS DIFFER]");
    // Each row is flushed as soon as it is printed, so results show up while the long run is still
    // going.
    std::fflush(stdout);
}

// The report beside the bare SQL of the same work: every value of every row
// (a summary), or of its first page only (a detail or paged report).
void timed(TDM& dm, const char* title, const ReportParams& p, const QString& bareSql,
           const QVariantList& binds, const char* label, bool firstPageOnly) {
    // `title` must name a report that `findReport` knows.
    const ReportDef& def = *findReport(QString::fromUtf8(title));
    int rows = 0, own = 0;
    // `rows` is written on every run and keeps the count of the last one.
    const double b = best([&] { return bare(dm.db(), bareSql, binds, &rows); });
    const double o = best([&] {
        // A new model is built on each run so no fetched rows carry over. It is built before the
        // timer starts, so construction is not timed.
        ReportModel m(dm.session(), def);
        QElapsedTimer t;
        t.start();
        m.open(p);
        // On a paged report only the first `kPageSize` rows are read; if the report has fewer rows
        // than that, all of them are read.
        const int n = firstPageOnly ? std::min(m.rowCount(), int(ListModel::kPageSize)) : m.rowCount();
        for (int r = 0; r < n; ++r) {
            // Every value is asked for, just as `bare` reads every column, so both sides do the
            // same fetching work.
            for (int c = 0; c < m.columnCount(); ++c) (void)m.value(r, c);
        }
        // The model's full row count is kept, not the number of rows read, so it can be compared
        // with the bare statement's count.
        own = m.rowCount();
        return ms(t);
    });
    line(dm.db().dialect(), label, b, o, rows, own);
}

void summary(TDM& dm, const char* title, const ReportParams& p, const QString& bareSql,
             const QVariantList& binds, const char* label) {
    timed(dm, title, p, bareSql, binds, label, false);
}

void firstPage(TDM& dm, const char* title, const ReportParams& p, const QString& bareSql,
               const QVariantList& binds, const char* label) {
    timed(dm, title, p, bareSql, binds, label, true);
}

// Called once per engine by `onBigBooks` with the scratch database name and the journal size.
void run(ServerAdmin& admin, const QString& name, qint64 rows) {
    // Drops any leftover set of the same name before creating a new one.
    admin.dropDatabase(name);
    admin.createDatabase(name);
    {
        // This connection builds and fills the set. It closes at the end of the block, before
        // `TDM` opens its own.
        auto db = admin.openDatabase(name);
        AccountSets::buildAccountDatabase(*db, QString());
        QElapsedTimer t;
        t.start();
        // `generate` is timed on its own and printed in seconds (ms / 1000).
        generate(*db, rows);
        std::printf("%-10s generated %lld journal rows, %d products, %d warehouses in %.1f s\n",
                    qPrintable(dialectName(admin.engine())), rows, kProducts, kWarehouses, ms(t) / 1000);
    }
    TDM dm(admin.openDatabase(name));
    // The generated rows all lie in 2026, and the stock summary rows are in period 12, so the set
    // is put at 2026 period 12.
    dm.db().exec(QStringLiteral("UPDATE 企业信息表 SET 当前年度 = 2026, 当前期间 = 12, 期初 = 1"));

    // `month` is June 2026 and `year` is all of 2026. The binds follow the placeholder order,
    // start date first.
    ReportParams month;
    month.from = QDate(2026, 6, 1);
    month.to = QDate(2026, 6, 30);
    ReportParams year = month;
    year.from = QDate(2026, 1, 1);
    year.to = QDate(2026, 12, 31);
    const QVariantList monthBinds{sqlDate(month.from), sqlDate(month.to)};
    const QVariantList yearBinds{sqlDate(year.from), sqlDate(year.to)};
    // Builds the bare summary: journal rows in the date range are summed per key and product, then
    // joined to the group's table and to the product table. The key and join texts end in ", " and
    // " " so an empty key leaves grouping by product alone.
    auto grouped = [](const char* key, const char* join, const char* name, const char* order) {
        return QStringLiteral(
                   "SELECT a.货品ID, %3, p.货品编号, p.货品名称, p.单位, a.入库数量, a.入库金额, a.出库数量, "
                   "a.出库金额 FROM "
                   "(SELECT %1货品ID, SUM(入库数量) AS 入库数量, SUM(入库金额) AS 入库金额, SUM(出库数量) AS "
                   "出库数量, "
                   "SUM(出库金额) AS 出库金额 FROM 库存明细表 WHERE 日期 >= ? AND 日期 <= ? GROUP BY "
                   "%1货品ID) a %2"
                   "JOIN 货品表 p ON p.ID = a.货品ID ORDER BY %4")
            .arg(QString::fromUtf8(key), QString::fromUtf8(join), QString::fromUtf8(name),
                 QString::fromUtf8(order));
    };
    const QString dept = grouped("部门ID, ", "JOIN 部门表 g ON g.ID = a.部门ID ", "g.部门名称",
                                 "g.部门名称, a.部门ID, a.货品ID");
    const QString partner = grouped("往来单位ID, ", "JOIN 往来单位表 g ON g.ID = a.往来单位ID ", "g.单位名称",
                                    "g.单位名称, a.往来单位ID, a.货品ID");
    // The business type is a column of the journal itself, so no group table is joined.
    const QString biz = grouped("业务类型, ", "", "a.业务类型", "a.业务类型, a.货品ID");
    // With no key, the rows are per product only, and the category ID stands in the name position.
    const QString prod = grouped("", "", "p.类别ID", "a.货品ID");
    // Each of the four summaries is timed twice: over June and over the whole year.
    for (const auto& [p, binds, span] :
         {std::tuple{month, monthBinds, "month"}, std::tuple{year, yearBinds, "year"}}) {
        // The label is built as a temporary `QByteArray`. Its `constData` pointer lasts only until
        // `summary` returns, which is as long as `line` needs it.
        const QByteArray s(span);
        summary(dm, "部门汇总表", p, dept, binds, ("部门汇总表 (" + s + ")").constData());
        summary(dm, "往来单位汇总表", p, partner, binds, ("往来单位汇总表 (" + s + ")").constData());
        summary(dm, "业务类型汇总表", p, biz, binds, ("业务类型汇总表 (" + s + ")").constData());
        summary(dm, "商品汇总表", p, prod, binds, ("商品汇总表 (" + s + ")").constData());
    }
    // Purchase, sales and money summaries beside the statements one would write by hand.
    auto trade = [](const char* rows, const char* key, const char* join, const char* name,
                    const char* figures, const char* outer, const char* order) {
        // `%1` filters on IOFlag. `%3` carries the group columns with a trailing comma so they
        // come first in the select list. `%5` holds the inner sums and `%6` reads them back.
        return QStringLiteral(
                   "SELECT %3a.货品ID, p.货品编号, p.货品名称, p.单位, %6 FROM (SELECT %2货品ID, %5 FROM "
                   "库存明细表 WHERE %1 AND 日期 >= ? AND 日期 <= ? GROUP BY %2货品ID) a %4"
                   "JOIN 货品表 p ON p.ID = a.货品ID ORDER BY %7")
            .arg(QString::fromUtf8(rows), QString::fromUtf8(key), QString::fromUtf8(name),
                 QString::fromUtf8(join), QString::fromUtf8(figures), QString::fromUtf8(outer),
                 QString::fromUtf8(order));
    };
    const char* purchaseSums =
        "SUM(入库数量) AS q1, SUM(入库金额) AS a1, SUM(出库数量) AS q2, SUM(出库金额) AS a2";
    const char* purchaseOut = "a.q1, a.a1, a.q2, a.a2";
    // Gross profit is sales takings minus cost out, minus returns, plus cost back in. A sale
    // costing 10 with takings of 13 and no return adds 13 − 10 = 3.
    const char* salesSums =
        "SUM(出库数量) AS q1, SUM(销售金额) AS a1, SUM(入库数量) AS q2, SUM(退货金额) AS a2, "
        "SUM(销售金额) - SUM(出库金额) - SUM(退货金额) + SUM(入库金额) AS gp";
    const char* salesOut = "a.q1, a.a1, a.q2, a.a2, a.gp";
    const QString supplierSql =
        trade("IOFlag IN (5, 6)", "往来单位ID, ", "JOIN 往来单位表 g ON g.ID = a.往来单位ID ",
              "g.单位名称, a.往来单位ID, ", purchaseSums, purchaseOut, "g.单位名称, a.往来单位ID, a.货品ID");
    // Customer sales include flags 9 and 10. Flag 9 covers the till tickets that `generate`
    // re-flags from ordinary sales.
    const QString customerSql =
        trade("IOFlag IN (7, 8, 9, 10)", "往来单位ID, ", "JOIN 往来单位表 g ON g.ID = a.往来单位ID ",
              "g.单位名称, a.往来单位ID, ", salesSums, salesOut, "g.单位名称, a.往来单位ID, a.货品ID");
    // Only flags 7 and 8 are counted here, so till tickets are not in the salesman summary.
    const QString salesmanSql =
        trade("IOFlag IN (7, 8)", "业务员ID, ", "JOIN 员工表 g ON g.ID = a.业务员ID ",
              "g.员工姓名, a.业务员ID, ", salesSums, salesOut, "g.员工姓名, a.业务员ID, a.货品ID");
    const QString productSalesSql =
        trade("IOFlag IN (7, 8, 9, 10)", "", "", "", salesSums, salesOut, "a.货品ID");
    // Till sales are summed per operator and day. `操作员ID` is set by `generate` only on the rows it
    // turns into flag 9.
    const QString cashierSql = QStringLiteral(
                                   "SELECT g.用户名, a.操作员ID, a.日期, a.q1, a.a1, a.q2, a.a2, a.gp FROM "
                                   "(SELECT 操作员ID, 日期, %1 FROM "
                                   "库存明细表 WHERE IOFlag IN (9, 10) AND 日期 >= ? AND 日期 <= ? GROUP BY "
                                   "操作员ID, 日期) a JOIN 用户表 g "
                                   "ON g.ID = a.操作员ID ORDER BY g.用户名, a.操作员ID, a.日期")
                                   .arg(QString::fromUtf8(salesSums));
    // The money ledger is summed per key. The inner join keeps only keys found in the group table,
    // so ledger rows whose key has no match there drop out.
    auto money = [](const char* key, const char* table, const char* name) {
        return QStringLiteral(
                   "SELECT g.%3, a.%1, a.r, a.p FROM (SELECT %1, SUM(收入金额) AS r, SUM(支出金额) AS p FROM "
                   "帐户收支明细表 WHERE 日期 >= ? AND 日期 <= ? GROUP BY %1) a JOIN %2 g ON g.ID = a.%1 "
                   "ORDER BY "
                   "g.%3, a.%1")
            .arg(QString::fromUtf8(key), QString::fromUtf8(table), QString::fromUtf8(name));
    };
    // The supplier, customer and partner-money summaries are each timed over June and over the
    // year.
    for (const auto& [p, binds, span] :
         {std::tuple{month, monthBinds, "month"}, std::tuple{year, yearBinds, "year"}}) {
        const QByteArray s(span);
        summary(dm, "供应商采购汇总表", p, supplierSql, binds, ("供应商采购汇总表 (" + s + ")").constData());
        summary(dm, "客户销售汇总表", p, customerSql, binds, ("客户销售汇总表 (" + s + ")").constData());
        summary(dm, "往来单位收支汇总表", p, money("往来单位ID", "往来单位表", "单位名称"), binds,
                ("往来单位收支汇总表 (" + s + ")").constData());
    }
    // These five summaries are timed over June only.
    summary(dm, "业务员销售汇总表", month, salesmanSql, monthBinds, "业务员销售汇总表 (month)");
    summary(dm, "商品销售汇总表", month, productSalesSql, monthBinds, "商品销售汇总表 (month)");
    summary(dm, "收银员销售日汇总表", month, cashierSql, monthBinds, "收银员销售日汇总表 (month)");
    summary(dm, "部门收支汇总表", month, money("部门ID", "部门表", "部门名称"), monthBinds,
            "部门收支汇总表 (month)");
    summary(dm, "帐户收支汇总表", month, money("帐户ID", "帐户表", "帐户名称"), monthBinds,
            "帐户收支汇总表 (month)");
    // The detail report is timed to its first page, while the bare statement reads every June sale
    // row.
    firstPage(dm, "客户销售明细表", month,
              QStringLiteral(
                  "SELECT * FROM view库存明细表 WHERE IOFlag IN (7, 8, 9, 10) AND 日期 >= ? AND 日期 <= ? "
                  "ORDER BY ID"),
              monthBinds, "客户销售明细表 first page (month)");

    // Period 12 of 2026 is where `generate` put the stock summary rows.
    ReportParams period;
    period.year = 2026;
    period.period = 12;
    firstPage(dm, "库存汇总表", period,
              QStringLiteral("SELECT * FROM view库存汇总表 WHERE 年度 = ? AND 期间 = ? ORDER BY ID"),
              {2026, 12}, "库存汇总表 first page");
    // No filters: the whole current-stock view.
    firstPage(dm, "当前库存表", ReportParams{}, QStringLiteral("SELECT * FROM view当前库存表 ORDER BY ID"),
              {}, "当前库存表 first page");
    // One column per warehouse, 1 to `kWarehouses`, built by a lambda that is called at once.
    // `generate` stocks products only in warehouses 1, 4 and 7, so the other seven columns sum to
    // zero.
    summary(dm, "库存分布状况表", ReportParams{},
            QStringLiteral(
                "SELECT p.货品编号, p.货品名称, p.单位, c.类别名称, %1 FROM 当前库存表 s JOIN 货品表 p ON "
                "p.ID = s.货品ID LEFT JOIN 货品类别表 c ON c.ID = p.类别ID GROUP BY p.ID, p.货品编号, "
                "p.货品名称, "
                "p.单位, c.类别名称 ORDER BY p.货品编号")
                .arg([] {
                    QStringList s;
                    // For w = 1 this gives "SUM(CASE WHEN s.仓库ID = 1 THEN s.数量 ELSE 0 END)"; the
                    // ten pieces are joined with commas.
                    for (int w = 1; w <= kWarehouses; ++w)
                        s << QStringLiteral("SUM(CASE WHEN s.仓库ID = %1 THEN s.数量 ELSE 0 END)").arg(w);
                    return s.join(',');
                }()),
            {}, "库存分布状况表");
    // The report is filtered by business type by name. The bare binds give the same text first,
    // then the two dates, in placeholder order.
    ReportParams biz6 = month;
    biz6.set("business", "采购收货");
    firstPage(dm, "业务类型明细表", biz6,
              QStringLiteral("SELECT * FROM view库存明细表 WHERE 业务类型 = ? AND 日期 >= ? AND 日期 <= ? "
                             "ORDER BY 货品ID, ID"),
              {QStringLiteral("采购收货"), sqlDate(month.from), sqlDate(month.to)},
              "业务类型明细表 first page (month)");
    ReportParams dept6 = month;
    // The department is passed as a box value naming 部门3 with ID 3, which the bare statement uses
    // directly.
    dept6.boxes.insert(QStringLiteral("department"), BoxValue(QStringLiteral("部门3"), 3, true));
    firstPage(dm, "部门明细表", dept6,
              QStringLiteral("SELECT * FROM view库存明细表 WHERE 部门ID = ? AND 日期 >= ? AND 日期 <= ? "
                             "ORDER BY 货品ID, ID"),
              {3, sqlDate(month.from), sqlDate(month.to)}, "部门明细表 first page (month)");
    // The report gets the product and warehouse by name. The bare statement uses IDs 77 and 7,
    // taken to be the rows called 货品77 and 仓库7 by `generate`'s insert order.
    ReportParams one;
    one.year = 2026;
    one.period = 6;
    one.set("product", QStringLiteral("货品77"));
    one.set("warehouse", QStringLiteral("仓库7"));
    firstPage(dm, "库存明细表", one,
              QStringLiteral(
                  "SELECT * FROM view库存明细表 WHERE 年度 = ? AND 期间 = ? AND 货品ID = 77 AND 仓库ID = 7 "
                  "ORDER BY ID"),
              {2026, 6}, "库存明细表 one product (balance)");
}

}  // namespace

// The Qt application object is made before any database work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    onBigBooks(QStringLiteral("bench_reports"), run);
    return 0;
}
