// Figures for the data services on both engines: making an account set,
// drawing and saving document numbers, rounding.
// PostgreSQL runs when LANYI_TEST_PG names a server ("host=… port=… user=… password=…").

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "app/accountsets.h"
#include "data/numbering.h"
#include "data/rounding.h"
#include "data/serveradmin.h"

using namespace lanyi;

namespace {

ServerConfig pgConfig() {
    return ServerConfig::postgresFromText(qEnvironmentVariable("LANYI_TEST_PG"));
}

void run(const ServerConfig& config, const char* engine) {
    ServerAdmin admin(config);
    const QString name = QStringLiteral("bench_%1").arg(QRandomGenerator::global()->generate() % 1000000);
    QElapsedTimer t;
    t.start();
    admin.createDatabase(name);
    {
        auto db = admin.openDatabase(name);
        AccountSets::buildAccountDatabase(*db, QString());
    }
    std::printf("%-10s create account set          %8.1f ms\n", engine, double(t.elapsed()));

    auto db = admin.openDatabase(name);
    const QDate day(2026, 6, 1);
    const int n = 2000;
    t.restart();
    for (int i = 0; i < n; ++i) {
        Numbering(*db).SaveWithNewBillNo("入库单", "YK", day, [&](const QString& no) {
            db->exec("INSERT INTO 入库单 (单号, 日期) VALUES (?, ?)", {no, sqlDate(day)});
        });
    }
    const double ms = double(t.elapsed());
    std::printf("%-10s save with new number        %8.3f ms per document (%d documents, one day)\n", engine,
                ms / n, n);
    db->exec("DELETE FROM 入库单");
    admin.dropDatabase(name);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ServerConfig sqlite;
    sqlite.dataDir = dir.path();
    run(sqlite, "sqlite");
    if (qEnvironmentVariableIsEmpty("LANYI_TEST_PG")) {
        std::printf("postgres   skipped: LANYI_TEST_PG names no server\n");
    } else {
        run(pgConfig(), "postgres");
    }
    QElapsedTimer t;
    t.start();
    volatile double sink = 0;
    const int n = 1000000;
    for (int i = 0; i < n; ++i) sink = sink + roundHalfAway(i * 0.005, 2);
    std::printf("%-10s roundHalfAway               %8.1f ns per call\n", "-", double(t.nsecsElapsed()) / n);
    return 0;
}
