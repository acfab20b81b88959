// The counter on a shop of 100,000 products: milliseconds per scan (the
// product found, priced and valued, the line on the ticket, the ticket kept in
// its crash file, written through to the disk) and per 30-line
// payment (stock, journal, cash account and money journal in one
// transaction), through PosCounter as the window calls it, beside the same
// statements run bare (prepared once, one round trip each, no logic) and the
// ratio. Targets: a scan under 20 ms; a payment under 50 ms on SQLite and
// under 100 ms on PostgreSQL.
// PostgreSQL runs when LANYI_TEST_PG names a server ("host=… port=… user=… password=…").

#include "trade/pos.h"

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

constexpr int kProducts = 100000;
constexpr int kScans = 600;
constexpr int kTickets = 20;
constexpr int kLines = 30;

QString code(int i) {
    return QStringLiteral("69%1").arg(i, 8, 10, QChar('0'));
}

void fill(Database& db, Session& session) {
    db.exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('门市库', 1)");
    db.exec("INSERT INTO 帐户表 (帐户代码, 帐户名称, 排序) VALUES ('XJ', '现金', 1)");
    db.exec("UPDATE 参数表 SET 零售仓库ID = 1, 零售帐户ID = 1, 抹零限额 = 1, 允许负库存 = 0");
    QList<QVariantList> rows;
    for (int i = 1; i <= kProducts; ++i) {
        rows << QVariantList{code(i), QStringLiteral("货品%1").arg(i), QStringLiteral("个"), 1.0, 2.5, i};
    }
    batchInsert(db, "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 采购价, 零售价, 排序) VALUES ", QString(),
                rows);
    rows.clear();
    for (int g = 1; g <= kProducts; ++g) rows << QVariantList{1, g, 100000.0, 1.25, 125000.0, g};
    batchInsert(db, "INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES ", QString(),
                rows);
    const Outcome o = GoLive(session).complete(2026, 6, QDate(2026, 6, 1));
    if (!o.ok) std::printf("go-live failed: %s\n", qPrintable(o.message));
    // A shop's books have been looked at by autovacuum long before: statistics
    // as the server keeps them, not those of tables filled a second ago.
    if (db.isPostgres()) db.exec("ANALYZE");
}

QStringList randomCodes(int n) {
    QStringList out;
    auto* rnd = QRandomGenerator::global();
    for (int i = 0; i < n; ++i) out << code(1 + int(rnd->bounded(kProducts)));
    return out;
}

double scans(PosCounter& c, const QStringList& codes) {
    QElapsedTimer t;
    t.start();
    for (const QString& k : codes) {
        if (c.ticket().lines.size() >= 50) c.cancel();
        c.setMode(InputMode::Code);
        const PosResult r = c.enter(k);
        if (!r.ok) std::printf("scan %s: %s\n", qPrintable(k), qPrintable(r.message));
    }
    return t.nsecsElapsed() / 1e6;
}

// What a scan reads: the product by its code, its retail price, its stock.
double bareScans(Database& db, const QStringList& codes) {
    QSqlQuery product(db.handle()), price(db.handle()), stock(db.handle());
    product.prepare("SELECT ID, 货品编号, 货品名称, 单位 FROM 货品表 WHERE 货品编号 = ? LIMIT 1");
    price.prepare("SELECT 零售价 FROM 货品表 WHERE ID = ?");
    stock.prepare("SELECT 数量, 金额 FROM 当前库存表 WHERE 仓库ID = ? AND 货品ID = ?");
    QElapsedTimer t;
    t.start();
    for (const QString& k : codes) {
        product.addBindValue(k);
        product.exec();
        product.next();
        const QVariant id = product.value(0);
        product.finish();
        price.addBindValue(id);
        price.exec();
        price.next();
        price.finish();
        stock.addBindValue(1);
        stock.addBindValue(id);
        stock.exec();
        stock.next();
        stock.finish();
    }
    return t.nsecsElapsed() / 1e6;
}

// Tickets of 30 lines, rung up untimed; the payments timed.
double payments(PosCounter& c, int tickets) {
    double ms = 0;
    for (int i = 0; i < tickets; ++i) {
        c.newTicket();
        for (const QString& k : randomCodes(kLines)) {
            c.setMode(InputMode::Code);
            c.enter(k);
        }
        QElapsedTimer t;
        t.start();
        const PosResult r = c.pay(c.ticket().due);
        ms += t.nsecsElapsed() / 1e6;
        if (!r.ok) std::printf("payment: %s\n", qPrintable(r.message));
    }
    return ms;
}

// A payment's statements: per line the summary row read and update, the
// current stock and the journal row; then the account and the money row.
double barePayments(Database& db, int tickets) {
    QSqlQuery read(db.handle()), summary(db.handle()), current(db.handle()), journal(db.handle()),
        account(db.handle()), accountSet(db.handle()), money(db.handle());
    const QString lock = db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    read.prepare(
        "SELECT ID, 出库数量, 出库金额, 结存数量, 结存金额 FROM 库存汇总表 WHERE 仓库ID = ? AND 货品ID = ? "
        "AND 年度 = ? AND 期间 = ?" +
        lock);
    summary.prepare(
        "UPDATE 库存汇总表 SET 出库数量 = ?, 出库金额 = ?, 结存数量 = ?, 结存金额 = ? WHERE ID = ?");
    current.prepare("UPDATE 当前库存表 SET 数量 = ?, 金额 = ? WHERE 仓库ID = ? AND 货品ID = ?");
    journal.prepare(
        "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 单号, 日期, 仓库ID, 操作员ID, 往来单位ID, "
        "货品ID, "
        "入库数量, 入库单价, 入库金额, 出库数量, 出库单价, 出库金额, 销售单价, 销售金额, 销售折扣, 退货单价, "
        "退货金额) "
        "VALUES (?, ?, 9, '前台销售', ?, '2026-06-15', 1, 1, 0, ?, 0, 0, 0, ?, ?, ?, 2.5, ?, 1, 0, 0)");
    account.prepare("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = 1" + lock);
    accountSet.prepare("UPDATE 当前帐户表 SET 金额 = ? WHERE 帐户ID = 1");
    money.prepare(
        "INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 日期, 帐户ID, 往来单位ID, 操作员ID, 收支, 收支类型, "
        "收入金额, 收入抹零) VALUES (2026, 6, ?, '2026-06-15', 1, 0, 1, '收入', '前台售货', ?, 0)");
    double ms = 0;
    for (int i = 0; i < tickets; ++i) {
        QList<int> products;
        for (const QString& k : randomCodes(kLines)) products << k.mid(2).toInt();
        const QString no = QStringLiteral("BARE%1").arg(i);
        QElapsedTimer t;
        t.start();
        db.begin(true);
        for (int g : products) {
            read.addBindValue(1);
            read.addBindValue(g);
            read.addBindValue(2026);
            read.addBindValue(6);
            read.exec();
            read.next();
            const double q = 1, a = 1.25;
            const QVariant id = read.value(0);
            const double oq = read.value(1).toDouble(), oa = read.value(2).toDouble(),
                         cq = read.value(3).toDouble(), ca = read.value(4).toDouble();
            read.finish();
            for (const QVariant& v : QVariantList{oq + q, oa + a, cq - q, ca - a, id})
                summary.addBindValue(v);
            summary.exec();
            for (const QVariant& v : QVariantList{cq - q, ca - a, 1, g}) current.addBindValue(v);
            current.exec();
            for (const QVariant& v : QVariantList{2026, 6, no, g, q, 1.25, a, 2.5}) journal.addBindValue(v);
            journal.exec();
        }
        account.exec();
        const double balance = account.next() ? account.value(0).toDouble() : 0;
        account.finish();
        accountSet.addBindValue(balance + 75);
        accountSet.exec();
        money.addBindValue(no);
        money.addBindValue(75.0);
        money.exec();
        db.commit();
        ms += t.nsecsElapsed() / 1e6;
    }
    return ms;
}

void run(const ServerConfig& config, const char* engine, double paymentTarget) {
    ScratchBooks books(config);
    {
        auto& db = books.db;
        db->exec("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (1, 0)");
        Session session(*db, TUser{1, QStringLiteral("管理员"), 1});
        QElapsedTimer t;
        t.start();
        fill(*db, session);
        std::printf("%-10s %d products, opening stock and go-live: %.1f s\n", engine, kProducts,
                    t.elapsed() / 1000.0);
        // The window keeps every change of the ticket in its crash file; so does the benchmark.
        QTemporaryDir keep;
        PosCounter counter(session);
        counter.keepOpenTicketIn(keep.filePath(QStringLiteral("pos-open.json")));
        const QStringList codes = randomCodes(kScans);
        const QStringList halves[] = {codes.mid(0, kScans / 2), codes.mid(kScans / 2)};
        SideBySide side = alternateHalves([&](int i) { return scans(counter, halves[i]); },
                                          [&](int i) { return bareScans(*db, halves[i]); });
        std::printf("%-10s scan: %6.2f ms   bare statements %6.2f ms   ratio %.2f   (target < 20 ms)\n",
                    engine, side.engine / kScans, side.bare / kScans, side.ratio());
        counter.cancel();
        side = alternateHalves([&](int) { return payments(counter, kTickets / 2); },
                               [&](int) { return barePayments(*db, kTickets / 2); });
        std::printf(
            "%-10s %d-line payment: %6.2f ms   bare statements %6.2f ms   ratio %.2f   (target < %.0f ms)\n",
            engine, kLines, side.engine / kTickets, side.bare / kTickets, side.ratio(), paymentTarget);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerBookTypes();
    onBothEngines([](const ServerConfig& c, const char* engine) {
        run(c, engine, c.engine == Dialect::PostgreSQL ? 100 : 50);
    });
    return 0;
}
