// Approval throughput: lines posted per second for 20-line and 1,000-line
// stock-out slips on an account set with 10,000 products in 5 warehouses,
// beside the same statements run bare (a prepared statement each, one round
// trip per statement, no logic) in the same run, and the ratio.
// PostgreSQL runs when LANYI_TEST_PG names a server ("host=… port=… user=… password=…").

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "data/bookstate.h"
#include "data/database.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "documents/documentservice.h"
#include "inventory/stockslips.h"
#include "ledger/batch.h"
#include "livebooks.h"
#include "period/golive.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

constexpr int kProducts = 10000;
constexpr int kWarehouses = 5;

void fill(Database& db, Session& session) {
    QStringList names;
    for (int i = 1; i <= kWarehouses; ++i) names << QStringLiteral("仓库%1").arg(i);
    addWarehouses(db, names);
    addProducts(db, kProducts, 1.0);
    openAndGoLive(db, session, kWarehouses, kProducts, 1000000.0, 1.25);
}

// Saved, unapproved stock-out slips of `lines` random products each.
QStringList makeSlips(Session& session, int count, int lines) {
    const DocumentType& t = *DocumentTypes::find("出库单");
    DocumentService svc(session);
    QStringList numbers;
    auto* rnd = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        Document d = svc.create(t);
        d.date = QDate(2026, 6, 15);
        d.set("仓库ID", 1 + i % kWarehouses);
        d.set("业务类型", QStringLiteral("领用"));
        QSet<int> used;
        while (d.lines.size() < lines) {
            const int g = 1 + int(rnd->bounded(kProducts));
            if (used.contains(g)) continue;
            used.insert(g);
            DocumentLine l;
            l.productID = g;
            l.quantity = 2;
            l.price = 1.25;
            l.amount = 2.5;
            d.lines << l;
        }
        const Outcome o = svc.save(d);
        if (!o.ok) std::printf("save failed: %s\n", qPrintable(o.message));
        numbers << o.billNo;
    }
    return numbers;
}

double approveAll(Session& session, const QStringList& numbers) {
    const DocumentType& t = *DocumentTypes::find("出库单");
    DocumentService svc(session);
    QElapsedTimer timer;
    timer.start();
    for (const QString& no : numbers) {
        const Outcome o = svc.approve(t, no);
        if (!o.ok) std::printf("approve %s failed: %s\n", qPrintable(no), qPrintable(o.message));
    }
    return seconds(timer);
}

// The statements an approval needs, one round trip each: the header, then per
// line the summary row read, its update, the current-stock update and the
// journal insert; prepared once, no checks, no rounding.
double bare(Database& db, const QStringList& numbers) {
    QSqlQuery header(db.handle()), read(db.handle()), summary(db.handle()), current(db.handle()),
        journal(db.handle()), lines(db.handle());
    header.prepare("UPDATE 出库单 SET 审核 = 1, 审核人 = ?, 审核日期 = ?, 年度 = ?, 期间 = ? WHERE 单号 = ?");
    lines.prepare("SELECT ID, 货品ID, 数量, 单价, 金额 FROM 出库单子表 WHERE 单号 = ? ORDER BY ID");
    read.prepare(QStringLiteral("SELECT ID, 出库数量, 出库金额, 结存数量, 结存金额 FROM 库存汇总表 WHERE "
                                "仓库ID = ? AND 货品ID = ? "
                                "AND 年度 = ? AND 期间 = ?") +
                 (db.isPostgres() ? " FOR UPDATE" : ""));
    summary.prepare(
        "UPDATE 库存汇总表 SET 出库数量 = ?, 出库金额 = ?, 结存数量 = ?, 结存金额 = ? WHERE ID = ?");
    current.prepare("UPDATE 当前库存表 SET 数量 = ?, 金额 = ? WHERE 仓库ID = ? AND 货品ID = ?");
    journal.prepare(
        "INSERT INTO 库存明细表 (年度, 期间, 主表ID, 子表ID, IOFlag, 业务类型, 单号, 日期, 部门ID, 仓库ID, "
        "操作员ID, "
        "往来单位ID, 货品ID, 入库数量, 入库单价, 入库金额, 出库数量, 出库单价, 出库金额) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QElapsedTimer timer;
    timer.start();
    for (const QString& no : numbers) {
        const int w = db.scalar("SELECT 仓库ID FROM 出库单 WHERE 单号 = ?", {no}).toInt();
        db.begin(true);
        header.addBindValue(QStringLiteral("管理员"));
        header.addBindValue(QStringLiteral("2026-06-15"));
        header.addBindValue(2026);
        header.addBindValue(6);
        header.addBindValue(no);
        header.exec();
        lines.addBindValue(no);
        lines.exec();
        QList<QVariantList> ls;
        while (lines.next())
            ls << QVariantList{lines.value(0), lines.value(1), lines.value(2), lines.value(3),
                               lines.value(4)};
        for (const QVariantList& l : ls) {
            read.addBindValue(w);
            read.addBindValue(l[1]);
            read.addBindValue(2026);
            read.addBindValue(6);
            read.exec();
            read.next();
            const double q = l[2].toDouble(), a = l[4].toDouble();
            summary.addBindValue(read.value(1).toDouble() + q);
            summary.addBindValue(read.value(2).toDouble() + a);
            summary.addBindValue(read.value(3).toDouble() - q);
            summary.addBindValue(read.value(4).toDouble() - a);
            summary.addBindValue(read.value(0));
            read.finish();
            summary.exec();
            current.addBindValue(0.0);
            current.addBindValue(0.0);
            current.addBindValue(w);
            current.addBindValue(l[1]);
            current.exec();
            const QVariantList values{2026, 6,
                                      0,    l[0],
                                      0,    QStringLiteral("领用"),
                                      no,   QStringLiteral("2026-06-15"),
                                      -1,   w,
                                      1,    -1,
                                      l[1], 0,
                                      0,    0,
                                      q,    l[3],
                                      a};
            for (const QVariant& v : values) journal.addBindValue(v);
            journal.exec();
        }
        db.commit();
    }
    return seconds(timer);
}

void run(const ServerConfig& config, const char* engine) {
    ScratchBooks books(config);
    Database& db = *books.db;
    Session session(db, TUser{1, QStringLiteral("管理员"), 1});
    QElapsedTimer t;
    t.start();
    fill(db, session);
    std::printf("%-10s %d products x %d warehouses, opening stock and go-live: %.1f s\n", engine, kProducts,
                kWarehouses, t.elapsed() / 1000.0);
    for (const auto& [docs, lines] : {std::pair{200, 20}, std::pair{6, 1000}}) {
        const QStringList engineDocs = makeSlips(session, docs, lines);
        const QStringList bareDocs = makeSlips(session, docs, lines);
        const auto half = [h = int(engineDocs.size()) / 2](const QStringList& l, int i) {
            return i == 0 ? l.mid(0, h) : l.mid(h);
        };
        const SideBySide s = alternateHalves([&](int i) { return approveAll(session, half(engineDocs, i)); },
                                             [&](int i) { return bare(db, half(bareDocs, i)); });
        const double total = double(docs) * lines;
        std::printf(
            "%-10s %4d-line documents: approve %8.0f lines/s   bare statements %8.0f lines/s   ratio "
            "%.2f\n",
            engine, lines, total / s.engine, total / s.bare, (total / s.engine) / (total / s.bare));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerBookTypes();
    onBothEngines(run);
    return 0;
}
