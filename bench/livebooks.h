#pragma once
// What every benchmark shares: the run on both engines, a throwaway account
// set for each, the timing of the engine's side beside the bare statements,
// and the account set a benchmark posts into: warehouses, numbered products,
// the same opening stock of every product in every warehouse, gone live.

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/accountsets.h"
#include "data/database.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "ledger/batch.h"
#include "period/golive.h"

namespace lanyi::bench {

inline double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}
inline double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}
// Seconds since the timer started, and it starts again.
inline double lap(QElapsedTimer& t) {
    const double s = seconds(t);
    t.restart();
    return s;
}

// A database name of the benchmark's own: `stem`_ and a random number.
inline QString scratchName(const QString& stem) {
    return QStringLiteral("%1_%2").arg(stem).arg(QRandomGenerator::global()->generate() % 1000000);
}

// The run on SQLite in a folder of its own, then on the PostgreSQL server
// LANYI_TEST_PG names ("host=… port=… user=… password=…"; `pgCatalog`, when
// given, as its catalog), or a line that says PostgreSQL was skipped.
// LANYI_BENCH_SQLITE_ONLY stops after SQLite.
inline void onBothEngines(const std::function<void(const ServerConfig& config, const char* engine)>& run,
                          const QString& pgCatalog = QString()) {
    QTemporaryDir dir;
    ServerConfig sqlite;
    sqlite.engine = Dialect::SQLite;
    sqlite.dataDir = dir.path();
    run(sqlite, "sqlite");
    if (qEnvironmentVariableIsSet("LANYI_BENCH_SQLITE_ONLY")) return;
    if (qEnvironmentVariableIsEmpty("LANYI_TEST_PG")) {
        std::printf("postgres   skipped: LANYI_TEST_PG names no server\n");
        return;
    }
    ServerConfig pg = ServerConfig::postgresFromText(qEnvironmentVariable("LANYI_TEST_PG"));
    if (!pgCatalog.isEmpty()) pg.catalogName = pgCatalog;
    run(pg, "postgres");
}

// An empty account set in a database of its own for one engine's run,
// dropped when the run ends.
class ScratchBooks {
public:
    explicit ScratchBooks(const ServerConfig& config, const QString& stem = QStringLiteral("bench"))
        : admin(config), name(scratchName(stem)) {
        admin.createDatabase(name);
        db = admin.openDatabase(name);
        AccountSets::buildAccountDatabase(*db, QString());
    }
    ~ScratchBooks() {
        db.reset();
        admin.dropDatabase(name);
    }
    ScratchBooks(const ScratchBooks&) = delete;
    ScratchBooks& operator=(const ScratchBooks&) = delete;

    ServerAdmin admin;
    const QString name;
    std::unique_ptr<Database> db;
};

// The engine's side and the bare statements over two halves of the work
// each, timed in the order engine, bare, bare, engine, so that neither side
// gets the quieter moments of a shared machine. Each call does one half
// (0 or 1) and returns its time.
struct SideBySide {
    double engine = 0;
    double bare = 0;
    double ratio() const { return engine / bare; }
};
inline SideBySide alternateHalves(const std::function<double(int half)>& engine,
                                  const std::function<double(int half)>& bare) {
    SideBySide t;
    t.engine = engine(0);
    t.bare = bare(0);
    t.bare += bare(1);
    t.engine += engine(1);
    return t;
}

inline void addWarehouses(Database& db, const QStringList& names) {
    QList<QVariantList> rows;
    for (int i = 0; i < names.size(); ++i) rows << QVariantList{names[i], i + 1};
    batchInsert(db, "INSERT INTO 仓库表 (仓库名称, 排序) VALUES ", QString(), rows);
}

// Products P00001…; a purchase price only when one is given.
inline void addProducts(Database& db, int count, std::optional<double> purchasePrice = std::nullopt) {
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        QVariantList r{QStringLiteral("P%1").arg(i, 5, 10, QChar('0')), QStringLiteral("货品%1").arg(i)};
        if (purchasePrice) r << *purchasePrice;
        rows << (r << i);
    }
    batchInsert(db,
                purchasePrice ? "INSERT INTO 货品表 (货品编号, 货品名称, 采购价, 排序) VALUES "
                              : "INSERT INTO 货品表 (货品编号, 货品名称, 排序) VALUES ",
                QString(), rows);
}

// `quantity` of every product 1…products in every warehouse 1…warehouses at `cost`, then go-live.
inline void openAndGoLive(Database& db, Session& session, int warehouses, int products, double quantity,
                          double cost) {
    QList<QVariantList> rows;
    int sort = 0;
    for (int w = 1; w <= warehouses; ++w) {
        for (int g = 1; g <= products; ++g)
            rows << QVariantList{w, g, quantity, cost, quantity * cost, ++sort};
    }
    batchInsert(db, "INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES ", QString(),
                rows);
    const Outcome o = GoLive(session).complete(2026, 6, QDate(2026, 6, 1));
    if (!o.ok) std::printf("go-live failed: %s\n", qPrintable(o.message));
}

}  // namespace lanyi::bench
