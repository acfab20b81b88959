// The home page on the big account set of the report benchmarks (1,000,000
// journal rows): each block's statement through HomePage beside the bare SQL
// one would write by hand for it, read to the last value, with the ratio;
// "raw" is the page's own statement run bare. PostgreSQL: LANYI_TEST_PG as for
// the other benchmarks; LANYI_BENCH_ROWS changes the size.

#include "reports/homepage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "livebooks.h"
#include "reportbooks.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

// The best of several runs; a statement of a millisecond or less is run
// often enough that the clock's grain and a busy machine do not decide.
double best(const std::function<double()>& f) {
    double b = f();
    const int runs = b < 5 ? 200 : 5;
    for (int i = 1; i < runs; ++i) b = std::min(b, f());
    return b;
}

// The block through the page beside the bare SQL and the page's statement run raw.
template <class Read>
void block(Database& db, const char* what, const QString& bareSql, const QVariantList& binds,
           const HomeStatement& own, Read read) {
    int rows = 0, rawRows = 0;
    const double b = best([&] { return bare(db, bareSql, binds, &rows); });
    const double r = best([&] { return bare(db, own.sql, own.binds, &rawRows); });
    const double o = best([&] {
        QElapsedTimer t;
        t.start();
        read();
        return ms(t);
    });
    std::printf("%-10s %-22s bare SQL %8.2f ms   raw %8.2f ms   page %8.2f ms   ratio %5.2f   rows %5d%s\n",
                qPrintable(dialectName(db.dialect())), what, b, r, o, o / std::max(b, 0.001), rawRows,
                rows == rawRows ? "" : "  [ROWS DIFFER]");
    std::fflush(stdout);
}

void run(ServerAdmin& admin, const QString& name, qint64 rows) {
    admin.dropDatabase(name);
    admin.createDatabase(name);
    {
        auto db = admin.openDatabase(name);
        AccountSets::buildAccountDatabase(*db, QString());
        QElapsedTimer t;
        t.start();
        generate(*db, rows);
        // Balances of every partner, and a year of stock-in slips, every tenth unapproved.
        db->exec(
            QStringLiteral("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) SELECT ID, (ID * 37) % 1000, "
                           "(ID * 53) % 900 FROM 往来单位表"));
        db->exec(
            QStringLiteral("INSERT INTO 入库单 (单号, 日期, 审核) SELECT 'YK' || n, %2, CASE WHEN n % 10 = 0 "
                           "THEN 0 ELSE 1 END FROM (%1) x")
                .arg(series(db->dialect(), 20000),
                     db->isPostgres() ? QStringLiteral("DATE '2026-01-01' + (n % 360)::int")
                                      : QStringLiteral("date('2026-01-01', '+' || (n % 360) || ' days')")));
        db->exec(QStringLiteral("ANALYZE"));
        std::printf("%-10s generated %lld journal rows in %.1f s\n", qPrintable(dialectName(admin.engine())),
                    rows, ms(t) / 1000);
    }
    TDM dm(admin.openDatabase(name));
    dm.db().exec(QStringLiteral("UPDATE 企业信息表 SET 当前年度 = 2026, 当前期间 = 6, 期初 = 1"));
    dm.session().setUser(TUser{1, QStringLiteral("管理员"), 1});
    Database& db = dm.db();
    const HomePage page(dm.session(), QDate(2026, 6, 15));
    const QVariant today = sqlDate(QDate(2026, 6, 15));

    block(db, "销售 (day and month)",
          QStringLiteral("SELECT SUM(CASE WHEN 日期 = ? THEN 销售金额 - 退货金额 ELSE 0 END), "
                         "SUM(CASE WHEN 日期 = ? THEN 销售金额 + 入库金额 - 退货金额 - 出库金额 ELSE 0 END), "
                         "COUNT(DISTINCT CASE WHEN 日期 = ? AND IOFlag IN (7, 9) THEN 单号 END), "
                         "SUM(销售金额 - 退货金额), SUM(销售金额 + 入库金额 - 退货金额 - 出库金额), "
                         "COUNT(DISTINCT CASE WHEN IOFlag IN (7, 9) THEN 单号 END) FROM 库存明细表 "
                         "WHERE IOFlag IN (7, 8, 9, 10) AND 日期 BETWEEN ? AND ?"),
          {today, today, today, sqlDate(QDate(2026, 6, 1)), today}, page.salesStatement(),
          [&] { (void)page.sales(); });
    block(db, "库存短缺 (top 10)",
          QStringLiteral(
              "SELECT s.货品ID, s.仓库ID, w.仓库名称, p.货品编号, p.货品名称, p.单位, s.数量, p.库存下限, "
              "p.库存下限 - s.数量 AS d FROM 当前库存表 s JOIN 货品表 p ON p.ID = s.货品ID LEFT JOIN "
              "仓库表 w ON w.ID = s.仓库ID WHERE p.库存下限 > 0 AND s.数量 < p.库存下限 ORDER BY d "
              "DESC, s.货品ID, s.仓库ID LIMIT 10"),
          {}, page.shortageStatement(), [&] { (void)page.shortages(); });
    for (const bool receivable : {true, false}) {
        const QString column = receivable ? QStringLiteral("应收款") : QStringLiteral("应付款");
        block(db, receivable ? "应收款 (top 5)" : "应付款 (top 5)",
              QStringLiteral(
                  "SELECT b.单位ID, p.单位名称, b.%1 FROM 当前应收应付表 b JOIN 往来单位表 p ON p.ID = "
                  "b.单位ID WHERE b.%1 > 0 ORDER BY b.%1 DESC LIMIT 5")
                  .arg(column),
              {}, page.balanceStatement(receivable),
              [&] { return int((receivable ? page.receivables() : page.payables()).size()); });
    }
    QStringList counts;
    for (const char* t : {"入库单", "出库单", "调拨单", "组装拆卸单", "盘点单", "采购收货单", "采购退货单",
                          "销售出货单", "销售退货单", "付款单", "收款单"})
        counts << QStringLiteral("SELECT COUNT(*), MIN(日期), MAX(日期) FROM %1 WHERE 审核 = 0").arg(t);
    block(db, "待审核单据", counts.join(QStringLiteral(" UNION ALL ")), {}, page.waitingStatement(),
          [&] { (void)page.waiting(); });
    block(db, "近30天销售",
          QStringLiteral(
              "SELECT 日期, SUM(销售金额 - 退货金额) FROM 库存明细表 WHERE IOFlag IN (7, 8, 9, 10) AND "
              "日期 >= ? AND 日期 <= ? GROUP BY 日期 ORDER BY 日期"),
          {sqlDate(QDate(2026, 5, 17)), today}, page.chartStatement(), [&] { (void)page.salesByDay(); });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerBookTypes();
    onBigBooks(QStringLiteral("bench_homepage"), run);
    return 0;
}
