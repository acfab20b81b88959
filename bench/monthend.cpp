// Month-end close and reversal at scale: a period with 100,000 summary rows
// (20,000 products in 5 warehouses) and 500,000 journal rows, 1,000 partners
// and 20,000 money rows, closed and reversed through the program, beside the
// same statements run bare (no checks, no claim, no rounding) on the same
// data, and the ratio. PostgreSQL runs when LANYI_TEST_PG names a server.

#include "period/monthend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "data/database.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "ledger/batch.h"
#include "livebooks.h"
#include "period/golive.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

constexpr int kProducts = 20000;
constexpr int kWarehouses = 5;
constexpr int kMovements = 400000;  // besides the 100,000 opening rows
constexpr int kPartners = 1000;
constexpr int kMoneyRows = 20000;

void fill(Database& db, Session& session) {
    QList<QVariantList> rows;
    for (int i = 1; i <= kWarehouses; ++i) rows << QVariantList{QStringLiteral("仓库%1").arg(i), i};
    batchInsert(db, "INSERT INTO 仓库表 (仓库名称, 排序) VALUES ", QString(), rows);
    rows.clear();
    for (int i = 1; i <= kProducts; ++i)
        rows << QVariantList{QStringLiteral("P%1").arg(i), QStringLiteral("货品%1").arg(i), i};
    batchInsert(db, "INSERT INTO 货品表 (货品编号, 货品名称, 排序) VALUES ", QString(), rows);
    rows.clear();
    for (int i = 1; i <= kPartners; ++i) rows << QVariantList{QStringLiteral("单位%1").arg(i), i};
    batchInsert(db, "INSERT INTO 往来单位表 (单位名称, 排序) VALUES ", QString(), rows);
    rows.clear();
    for (int i = 1; i <= kPartners; ++i) rows << QVariantList{i, 1000.0, 1000.0};
    batchInsert(db, "INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES ", QString(), rows);
    db.exec("INSERT INTO 帐户表 (帐户名称) VALUES ('现金')");
    db.exec("INSERT INTO 当前帐户表 (帐户ID, 金额) SELECT MAX(ID), 1000000 FROM 帐户表");
    openAndGoLive(db, session, kWarehouses, kProducts, 1000.0, 1.25);
}

// The period's movements as documents leave them: receipts and issues,
// purchases and sales with their partners, and money rows.
void movements(Database& db, int year, int period) {
    auto* rnd = QRandomGenerator::global();
    Transaction tx(db);
    QList<QVariantList> rows;
    rows.reserve(kMovements);
    for (int i = 0; i < kMovements; ++i) {
        const int flag = int(rnd->bounded(4)) * 2 + 1;  // 1, 3, 5, 7
        const int partner = flag >= 5 ? 1 + int(rnd->bounded(kPartners)) : 0;
        rows << QVariantList{year,
                             period,
                             flag,
                             QStringLiteral("D%1").arg(i),
                             partner,
                             1 + int(rnd->bounded(kWarehouses)),
                             1 + int(rnd->bounded(kProducts)),
                             flag == 7 ? 0.0 : 2.0,
                             flag == 7 ? 0.0 : 2.5,
                             flag == 7 ? 1.0 : 0.0,
                             flag == 7 ? 1.25 : 0.0,
                             flag == 7 ? 3.0 : 0.0};
    }
    batchInsert(
        db,
        "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 单号, 往来单位ID, 仓库ID, 货品ID, 入库数量, 入库金额, "
        "出库数量, 出库金额, 销售金额) VALUES ",
        QString(), rows);
    rows.clear();
    const int account = db.scalar("SELECT MAX(ID) FROM 帐户表").toInt();
    for (int i = 0; i < kMoneyRows; ++i) {
        const bool in = i % 2 == 0;
        rows << QVariantList{year,
                             period,
                             QStringLiteral("M%1").arg(i),
                             account,
                             1 + int(rnd->bounded(kPartners)),
                             in ? QStringLiteral("收入") : QStringLiteral("支出"),
                             in ? 5.0 : 0.0,
                             in ? 0.0 : 5.0};
    }
    batchInsert(
        db,
        "INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 帐户ID, 往来单位ID, 收支, 收入金额, 支出金额) VALUES ",
        QString(), rows);
    tx.commit();
}

// The close's statements, bare.
void bareClose(Database& db, int y, int p, int y2, int p2) {
    db.begin(true);
    QSqlQuery q(db.handle());
    q.exec(QStringLiteral("UPDATE 企业信息表 SET 当前年度 = %1, 当前期间 = %2").arg(y2).arg(p2));
    q.exec(QStringLiteral("UPDATE 帐套信息表 SET 终止日期 = '2026-06-30' WHERE 年度 = %1 AND 期间 = %2")
               .arg(y)
               .arg(p));
    q.exec(QStringLiteral("INSERT INTO 帐套信息表 (年度, 期间, 起始日期) VALUES (%1, %2, '2026-06-30')")
               .arg(y2)
               .arg(p2));
    q.exec(QStringLiteral(
               "INSERT INTO 库存汇总表 (年度, 期间, 货品ID, 仓库ID, 期初数量, 期初金额, 入库数量, 入库金额, "
               "出库数量, 出库金额, 结存数量, 结存金额) SELECT %1, %2, 货品ID, 仓库ID, 结存数量, 结存金额, "
               "0, 0, "
               "0, 0, 结存数量, 结存金额 FROM 库存汇总表 WHERE 年度 = %3 AND 期间 = %4")
               .arg(y2)
               .arg(p2)
               .arg(y)
               .arg(p));
    q.exec(
        QStringLiteral(
            "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 货品ID, 仓库ID, 结存数量, 结存金额) "
            "SELECT %1, %2, -1, '期初库存', 货品ID, 仓库ID, 结存数量, 结存金额 FROM 库存汇总表 WHERE 年度 = "
            "%3 AND 期间 = %4")
            .arg(y2)
            .arg(p2)
            .arg(y)
            .arg(p));
    db.commit();
}

// The reversal's statements, bare: the grouped sums, one update per group,
// the deletes and the rebuilt current stock.
void bareReopen(Database& db, int y, int p, int y1, int p1) {
    db.begin(true);
    QSqlQuery q(db.handle()), u(db.handle());
    const QString period = QStringLiteral(" AND 年度 = %1 AND 期间 = %2").arg(y).arg(p);
    const struct {
        const char* select;
        const char* update;
    } groups[] = {
        {"SELECT 往来单位ID, SUM(入库金额) - SUM(出库金额) FROM 库存明细表 WHERE IOFlag IN (5, 6)%1 GROUP BY "
         "往来单位ID",
         "UPDATE 当前应收应付表 SET 应付款 = 应付款 - ? WHERE 单位ID = ?"},
        {"SELECT 往来单位ID, SUM(销售金额) - SUM(退货金额) FROM 库存明细表 WHERE IOFlag IN (7, 8)%1 GROUP BY "
         "往来单位ID",
         "UPDATE 当前应收应付表 SET 应收款 = 应收款 - ? WHERE 单位ID = ?"},
        {"SELECT 往来单位ID, SUM(支出金额) FROM 帐户收支明细表 WHERE 收支 = '支出'%1 GROUP BY 往来单位ID",
         "UPDATE 当前应收应付表 SET 应付款 = 应付款 + ? WHERE 单位ID = ?"},
        {"SELECT 往来单位ID, SUM(收入金额) FROM 帐户收支明细表 WHERE 收支 = '收入'%1 GROUP BY 往来单位ID",
         "UPDATE 当前应收应付表 SET 应收款 = 应收款 + ? WHERE 单位ID = ?"},
        {"SELECT 帐户ID, SUM(收入金额) - SUM(支出金额) FROM 帐户收支明细表 WHERE 1 = 1%1 GROUP BY 帐户ID",
         "UPDATE 当前帐户表 SET 金额 = 金额 - ? WHERE 帐户ID = ?"},
    };
    for (const auto& g : groups) {
        q.exec(QString::fromUtf8(g.select).arg(period));
        QList<std::pair<int, double>> rows;
        while (q.next()) rows << std::pair{q.value(0).toInt(), q.value(1).toDouble()};
        u.prepare(QString::fromUtf8(g.update));
        for (const auto& [id, amount] : rows) {
            u.addBindValue(amount);
            u.addBindValue(id);
            u.exec();
        }
    }
    for (const char* t :
         {"库存汇总表", "库存明细表", "帐户收支明细表", "入库单", "出库单", "调拨单", "组装拆卸单", "盘点单",
          "采购收货单", "采购退货单", "销售出货单", "销售退货单", "收款单", "付款单", "帐套信息表"}) {
        q.exec(QStringLiteral("DELETE FROM %1 WHERE 1 = 1%2").arg(QString::fromUtf8(t), period));
    }
    q.exec(QStringLiteral("UPDATE 帐套信息表 SET 终止日期 = NULL WHERE 年度 = %1 AND 期间 = %2")
               .arg(y1)
               .arg(p1));
    q.exec(QStringLiteral("UPDATE 企业信息表 SET 当前年度 = %1, 当前期间 = %2").arg(y1).arg(p1));
    q.exec("DELETE FROM 当前库存表");
    q.exec(
        QStringLiteral(
            "INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) SELECT 仓库ID, 货品ID, 结存数量, 结存金额 "
            "FROM 库存汇总表 WHERE 年度 = %1 AND 期间 = %2")
            .arg(y1)
            .arg(p1));
    db.commit();
}

void run(const ServerConfig& config, const char* engine) {
    ScratchBooks books(config, QStringLiteral("bench_me"));
    {
        auto& db = books.db;
        Session session(*db, TUser{1, QStringLiteral("管理员"), 1});
        QElapsedTimer t;
        t.start();
        fill(*db, session);
        movements(*db, 2026, 6);
        const qint64 summary = db->scalar("SELECT COUNT(*) FROM 库存汇总表 WHERE 期间 = 6").toLongLong();
        const qint64 journal = db->scalar("SELECT COUNT(*) FROM 库存明细表 WHERE 期间 = 6").toLongLong();
        std::printf("%-10s period of %lld summary and %lld journal rows made in %.1f s\n", engine, summary,
                    journal, seconds(t));
        MonthEnd me(session);

        // Close 6 → 7 by the program; fill 7; reverse it by the program.
        t.restart();
        Outcome o = me.CloseMonth(2026, 7, QDate(2026, 6, 30));
        const double close = seconds(t);
        if (!o.ok) std::printf("close failed: %s\n", qPrintable(o.message));
        movements(*db, 2026, 7);
        t.restart();
        o = me.ReopenMonth(std::nullopt, [&](const QString& s, int) {
            if (qEnvironmentVariableIsSet("LANYI_BENCH_STEPS"))
                std::fprintf(stderr, "%8.2f %s\n", seconds(t), qPrintable(s));
        });
        const double reopen = seconds(t);
        if (!o.ok) std::printf("reversal failed: %s\n", qPrintable(o.message));

        // The same two bare, on the same rows.
        t.restart();
        bareClose(*db, 2026, 6, 2026, 7);
        const double bareC = seconds(t);
        movements(*db, 2026, 7);
        t.restart();
        bareReopen(*db, 2026, 7, 2026, 6);
        const double bareR = seconds(t);

        std::printf("%-10s close:    %7.2f s   bare statements %7.2f s   ratio %.2f\n", engine, close, bareC,
                    close / bareC);
        std::printf("%-10s reversal: %7.2f s   bare statements %7.2f s   ratio %.2f\n", engine, reopen, bareR,
                    reopen / bareR);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerBookTypes();
    onBothEngines(run);
    return 0;
}
