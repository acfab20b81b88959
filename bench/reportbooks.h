#pragma once
// The big account set of the report benchmarks: 1,000,000 journal rows,
// 20,000 products, 10 warehouses, 200,000 money ledger rows, made with
// set-based inserts on either engine.

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <functional>

#include "data/database.h"
#include "data/serveradmin.h"
#include "livebooks.h"

namespace lanyi::bench {

constexpr int kProducts = 20000;
constexpr int kWarehouses = 10;
constexpr int kDepartments = 20;
constexpr int kPartners = 200;
constexpr int kSalesmen = 50;
constexpr int kCashiers = 5;
constexpr int kAccounts = 5;

// Runs the statement and reads every value of every row, as a program
// would that shows the whole result.
inline double bare(Database& db, const QString& sql, const QVariantList& binds, int* rowsOut) {
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.exec(sql, binds);
    int rows = 0;
    const int cols = q.record().count();
    while (q.next()) {
        for (int c = 0; c < cols; ++c) (void)q.value(c);
        ++rows;
    }
    if (rowsOut) *rowsOut = rows;
    return ms(t);
}

// Numbers 1..n as a set, on either engine.
inline QString series(Dialect d, qint64 n) {
    return d == Dialect::PostgreSQL
               ? QStringLiteral("SELECT generate_series(1, %1) AS n").arg(n)
               : QStringLiteral(
                     "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                     "SELECT n FROM s")
                     .arg(n);
}

inline void generate(Database& db, qint64 rows) {
    const Dialect d = db.dialect();
    const QString date = d == Dialect::PostgreSQL
                             ? QStringLiteral("DATE '2026-01-01' + (n % 360)::int")
                             : QStringLiteral("date('2026-01-01', '+' || (n % 360) || ' days')");
    Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO 仓库表 (仓库名称, 排序) SELECT '仓库' || n, n FROM (%1) x")
                .arg(series(d, kWarehouses)));
    db.exec(QStringLiteral(
                "INSERT INTO 部门表 (部门代码, 部门名称, 排序) SELECT 'D' || n, '部门' || n, n FROM (%1) x")
                .arg(series(d, kDepartments)));
    db.exec(QStringLiteral("INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) "
                           "SELECT 'P' || n, '单位' || n, 1, 1, n FROM (%1) x")
                .arg(series(d, kPartners)));
    db.exec(QStringLiteral("INSERT INTO 货品类别表 (类别名称, 排序) SELECT '类别' || n, n FROM (%1) x")
                .arg(series(d, 50)));
    db.exec(QStringLiteral(
                "INSERT INTO 员工表 (员工代码, 员工姓名, 排序) SELECT 'E' || n, '员工' || n, n FROM (%1) x")
                .arg(series(d, kSalesmen)));
    db.exec(QStringLiteral("INSERT INTO 用户表 (用户名, 角色ID, 排序) SELECT '收银' || n, 1, n FROM (%1) x")
                .arg(series(d, kCashiers)));
    db.exec(QStringLiteral(
                "INSERT INTO 帐户表 (帐户代码, 帐户名称, 排序) SELECT 'A' || n, '帐户' || n, n FROM (%1) x")
                .arg(series(d, kAccounts)));
    // The money ledger: receipts and payments, a tenth without a partner.
    db.exec(
        QStringLiteral("INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 日期, 部门ID, 帐户ID, 往来单位ID, "
                       "收支, 收支类型, 收入金额, 支出金额) SELECT 2026, 1 + (n % 360) / 30, 'SK' || n, %2, "
                       "1 + n % %3, 1 + n % %4, CASE WHEN n % 10 = 0 THEN -1 ELSE 1 + n % %5 END, "
                       "CASE WHEN n % 2 = 0 THEN '收入' ELSE '支出' END, '货款', "
                       "CASE WHEN n % 2 = 0 THEN 10 + n % 90 ELSE 0 END, "
                       "CASE WHEN n % 2 = 1 THEN 10 + n % 70 ELSE 0 END FROM (%1) x")
            .arg(series(d, rows / 5), date)
            .arg(kDepartments)
            .arg(kAccounts)
            .arg(kPartners));
    db.exec(QStringLiteral("INSERT INTO 货品表 (货品编号, 货品名称, 单位, 类别ID, 库存上限, 库存下限, 排序) "
                           "SELECT 'G' || n, '货品' || n, '个', 1 + n % 50, 900, 5, n FROM (%1) x")
                .arg(series(d, kProducts)));
    // Each product in three warehouses.
    db.exec(QStringLiteral("INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) "
                           "SELECT 1 + ((n - 1) / %2) * 3, 1 + (n - 1) % %2, n % 1000, (n % 1000) * 2.5 "
                           "FROM (%1) x")
                .arg(series(d, kProducts * 3))
                .arg(kProducts));
    db.exec(QStringLiteral(
        "INSERT INTO 库存汇总表 (年度, 期间, 货品ID, 仓库ID, 期初数量, 期初金额, 入库数量, 入库金额, "
        "出库数量, 出库金额, 结存数量, 结存金额) SELECT 2026, 12, 货品ID, 仓库ID, 数量, 金额, 10, 25, "
        "10, 25, 数量, 金额 FROM 当前库存表"));
    // The journal: receipts, issues, purchases and sales across the year.
    db.exec(QStringLiteral("INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 单号, 日期, 部门ID, "
                           "仓库ID, 往来单位ID, 货品ID, "
                           "入库数量, 入库单价, 入库金额, 出库数量, 出库单价, 出库金额) "
                           "SELECT 2026, 1 + (n % 360) / 30, CASE n % 4 WHEN 0 THEN 1 WHEN 1 THEN 0 WHEN 2 "
                           "THEN 5 ELSE 7 END, "
                           "CASE n % 4 WHEN 0 THEN '其他入库' WHEN 1 THEN '其他出库' WHEN 2 THEN '采购收货' "
                           "ELSE '销售出货' END, "
                           "'YK' || n, %2, 1 + n % %3, 1 + n % %4, 1 + n % %5, 1 + n % %6, "
                           "CASE WHEN n % 2 = 0 THEN 1 + n % 7 ELSE 0 END, 2.5, CASE WHEN n % 2 = 0 THEN (1 "
                           "+ n % 7) * 2.5 ELSE 0 END, "
                           "CASE WHEN n % 2 = 1 THEN 1 + n % 5 ELSE 0 END, 2.5, CASE WHEN n % 2 = 1 THEN (1 "
                           "+ n % 5) * 2.5 ELSE 0 END "
                           "FROM (%1) x")
                .arg(series(d, rows), date)
                .arg(kDepartments)
                .arg(kWarehouses)
                .arg(kPartners)
                .arg(kProducts));
    // Sales and purchases name a salesman; a sale's takings are its cost and a
    // third; the sales of every tenth day-cycle are point-of-sale tickets of one of the cashiers.
    db.exec(
        QStringLiteral("UPDATE 库存明细表 SET 业务员ID = 1 + ID % %1 WHERE IOFlag IN (5, 7)").arg(kSalesmen));
    db.exec(
        QStringLiteral("UPDATE 库存明细表 SET 销售单价 = 3.25, 销售金额 = 出库金额 * 1.3 WHERE IOFlag = 7"));
    db.exec(QStringLiteral("UPDATE 库存明细表 SET IOFlag = 9, 业务类型 = '前台销售', 往来单位ID = 1, "
                           "操作员ID = (SELECT MIN(ID) FROM 用户表) + (ID / 4) % %1 WHERE IOFlag = 7 AND "
                           "(ID / 360) % 10 = 0")
                .arg(kCashiers + 1));
    t.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

// Runs `run` on a scratch set of the big books (LANYI_BENCH_ROWS journal
// rows, 1,000,000 by default) on each engine, and drops the set after.
inline void onBigBooks(const QString& stem,
                       const std::function<void(ServerAdmin&, const QString&, qint64)>& run) {
    const qint64 rows = qEnvironmentVariableIsSet("LANYI_BENCH_ROWS")
                            ? qEnvironmentVariable("LANYI_BENCH_ROWS").toLongLong()
                            : 1000000;
    onBothEngines(
        [&](const ServerConfig& config, const char*) {
            ServerAdmin admin(config);
            const QString name = scratchName(stem);
            run(admin, name, rows);
            admin.dropDatabase(name);
        },
        stem + QStringLiteral("_master"));
}

}  // namespace lanyi::bench
