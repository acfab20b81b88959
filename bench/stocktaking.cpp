// A large count: a 5,000-line stocktaking sheet filled from the books, saved,
// opened and approved (every other line short by one), beside the time of
// 250 twenty-line stock-out slips (the same number of lines) and beside the
// sheet's approval done as bare statements (one round trip each: per line the
// book figures read and written back; per differing line the summary row
// read and updated, the current stock updated, the journal row inserted).
// PostgreSQL runs when LANYI_TEST_PG names a server.

#include "inventory/stocktaking.h"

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
#include "documents/documentservice.h"
#include "ledger/batch.h"
#include "livebooks.h"
#include "period/golive.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

// 5,000 products give the sheet 5,000 lines. It also equals 250 slips × 20 lines, and the slips'
// product IDs wrap at this count.
constexpr int kProducts = 5000;

void fill(Database& db, Session& session) {
    addWarehouses(db, {QStringLiteral("总仓"), QStringLiteral("发货仓"), QStringLiteral("对照仓")});
    addProducts(db, kProducts);
    openAndGoLive(db, session, 3, kProducts, 1000.0, 1.25);
}

// Times three steps separately: filling the sheet from the books, saving it, and loading it back.
// Between fill and save, every other line is made one short. It returns the saved bill number.
QString countedSheet(Session& session, int warehouse, double* fillS, double* saveS, double* openS) {
    const DocumentType& t = *DocumentTypes::find("盘点单");
    DocumentService svc(session);
    QElapsedTimer timer;
    timer.start();
    Document d = svc.create(t);
    d.date = QDate(2026, 6, 20);
    d.set("仓库ID", warehouse);
    fillStocktakingLines(session.db(), session.parameters(), d, warehouse);
    *fillS = lap(timer);
    for (int i = 0; i < d.lines.size(); i += 2) {
        d.lines[i].quantity -= 1;
        d.lines[i].amount = d.lines[i].quantity * d.lines[i].price;
    }
    timer.restart();
    const Outcome o = svc.save(d);
    *saveS = lap(timer);
    // A failed save is printed and the run carries on.
    if (!o.ok) std::printf("save failed: %s\n", qPrintable(o.message));
    (void)svc.load(t, o.billNo);
    *openS = lap(timer);
    return o.billNo;
}

// Makes `count` stock-out slips from warehouse 2, each line one unit. Slip i, line k takes product
// 1 + (i·lines + k) % 5000, so 250 × 20 covers every product once. Only approval is timed;
// creating and saving the slips is not.
double slips(Session& session, int count, int lines) {
    const DocumentType& t = *DocumentTypes::find("出库单");
    DocumentService svc(session);
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        Document d = svc.create(t);
        d.date = QDate(2026, 6, 15);
        d.set("仓库ID", 2);
        d.set("业务类型", QStringLiteral("领用"));
        for (int k = 0; k < lines; ++k) {
            DocumentLine l;
            l.productID = 1 + (i * lines + k) % kProducts;
            l.quantity = 1;
            l.price = 1.25;
            l.amount = 1.25;
            d.lines << l;
        }
        numbers << svc.save(d).billNo;
    }
    QElapsedTimer timer;
    timer.start();
    for (const QString& no : numbers) {
        const Outcome o = svc.approve(t, no);
        if (!o.ok) std::printf("approve failed: %s\n", qPrintable(o.message));
    }
    return lap(timer);
}

// Approves the sheet as bare single-row statements in one transaction. All statements are prepared
// before the timer starts, so preparing is not counted.
double bare(Database& db, const QString& no, int warehouse) {
    QSqlQuery lines(db.handle()), stock(db.handle()), back(db.handle()), read(db.handle()),
        summary(db.handle()), current(db.handle()), journal(db.handle());
    lines.prepare("SELECT ID, 货品ID, 数量, 金额 FROM 盘点单子表 WHERE 单号 = ? ORDER BY ID");
    stock.prepare("SELECT 数量, 金额 FROM 当前库存表 WHERE 仓库ID = ? AND 货品ID = ?");
    back.prepare("UPDATE 盘点单子表 SET 帐面数量 = ?, 帐面金额 = ? WHERE ID = ?");
    // On PostgreSQL the summary row is locked as it is read, before it is updated; the clause is
    // left off on SQLite.
    read.prepare(
        QStringLiteral("SELECT ID, 出库数量, 出库金额 FROM 库存汇总表 WHERE 仓库ID = ? AND 货品ID = ? "
                       "AND 年度 = 2026 AND 期间 = 6") +
        (db.isPostgres() ? " FOR UPDATE" : ""));
    summary.prepare(
        "UPDATE 库存汇总表 SET 出库数量 = ?, 出库金额 = ?, 结存数量 = ?, 结存金额 = ? WHERE ID = ?");
    current.prepare("UPDATE 当前库存表 SET 数量 = ?, 金额 = ? WHERE 仓库ID = ? AND 货品ID = ?");
    journal.prepare(
        "INSERT INTO 库存明细表 (年度, 期间, 子表ID, IOFlag, 业务类型, 单号, 仓库ID, 货品ID, 出库数量, "
        "出库金额) "
        "VALUES (2026, 6, ?, 4, '盘亏出库', ?, ?, ?, ?, ?)");
    QElapsedTimer timer;
    timer.start();
    db.begin(true);
    db.run("UPDATE 盘点单 SET 审核 = 1 WHERE 单号 = ?", {no});
    lines.addBindValue(no);
    lines.exec();
    // All lines are read into memory first, so the lines query is done before the other statements
    // run on the same connection.
    QList<QVariantList> ls;
    while (lines.next()) ls << QVariantList{lines.value(0), lines.value(1), lines.value(2), lines.value(3)};
    for (const QVariantList& l : ls) {
        stock.addBindValue(warehouse);
        stock.addBindValue(l[1]);
        stock.exec();
        stock.next();
        const double bq = stock.value(0).toDouble(), ba = stock.value(1).toDouble();
        // Releases the result so the same prepared query can be run again for the next line.
        stock.finish();
        back.addBindValue(bq);
        back.addBindValue(ba);
        back.addBindValue(l[0]);
        back.exec();
        // The difference is book minus counted: book 10 and counted 9 give d = 1, a shortage that
        // goes out of stock.
        const double d = bq - l[2].toDouble(), e = ba - l[3].toDouble();
        // Lines that match the books only get their book figures written back; they cause no
        // ledger writes.
        if (d == 0 && e == 0) continue;
        read.addBindValue(warehouse);
        read.addBindValue(l[1]);
        read.exec();
        read.next();
        // The difference is added to period 6's out figures, and the balance is set to the counted
        // quantity and amount.
        summary.addBindValue(read.value(1).toDouble() + d);
        summary.addBindValue(read.value(2).toDouble() + e);
        summary.addBindValue(l[2]);
        summary.addBindValue(l[3]);
        summary.addBindValue(read.value(0));
        read.finish();
        summary.exec();
        current.addBindValue(l[2]);
        current.addBindValue(l[3]);
        current.addBindValue(warehouse);
        current.addBindValue(l[1]);
        current.exec();
        // Binds follow the placeholder order: line ID, bill number, warehouse, product, then the
        // quantity and amount differences.
        for (const QVariant& v : QVariantList{l[0], no, warehouse, l[1], d, e}) journal.addBindValue(v);
        journal.exec();
    }
    db.commit();
    return lap(timer);
}

// Runs once per engine on a scratch set that `ScratchBooks` owns.
void run(const ServerConfig& config, const char* engine) {
    ScratchBooks books(config);
    {
        auto& db = books.db;
        Session session(*db, TUser{1, QStringLiteral("管理员"), 1});
        fill(*db, session);
        // The slips touch only warehouse 2, so the sheets for warehouses 1 and 3 still count
        // untouched stock.
        const double slipS = slips(session, 250, 20);
        double fillS = 0, saveS = 0, openS = 0, f2 = 0, s2 = 0, o2 = 0;
        // Two identical counts are made: warehouse 1 is approved through the service and warehouse
        // 3 by bare statements, so each approval has its own unapproved sheet.
        const QString sheet = countedSheet(session, 1, &fillS, &saveS, &openS);
        const QString bareSheet = countedSheet(session, 3, &f2, &s2, &o2);
        // Stocktaking is started after both sheets are saved and before either is approved.
        if (!startStocktaking(session).ok) std::printf("start failed\n");
        QElapsedTimer timer;
        timer.start();
        const Outcome o = DocumentService(session).approve(*DocumentTypes::find("盘点单"), sheet);
        const double approveS = lap(timer);
        if (!o.ok) std::printf("approve failed: %s\n", qPrintable(o.message));
        const double bareS = bare(*db, bareSheet, 3);
        std::printf("%-10s %d-line sheet: fill %.2f s, save %.2f s, open %.2f s, approve %.2f s\n", engine,
                    kProducts, fillS, saveS, openS, approveS);
        // Rates assume one line per product. The ratio is bare time over service time: bare 4 s
        // against service 2 s gives 2.00.
        std::printf("%-10s approve %8.0f lines/s   bare statements %8.0f lines/s   ratio %.2f\n", engine,
                    kProducts / approveS, kProducts / bareS, bareS / approveS);
        // The last figure is the sheet's approval time as a fraction of the time all the slips
        // took.
        std::printf("%-10s 250 twenty-line stock-out slips approve in %.2f s: the sheet takes %.2f of that\n",
                    engine, slipS, approveS / slipS);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Book types are registered before any run looks up 盘点单 or 出库单.
    registerBookTypes();
    onBothEngines(run);
    return 0;
}
