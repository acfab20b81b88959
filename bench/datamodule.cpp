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
#include "livebooks.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

void run(const ServerConfig& config, const char* engine) {
    QElapsedTimer t;
    t.start();
    ScratchBooks books(config);
    std::printf("%-10s create account set          %8.1f ms\n", engine, double(t.elapsed()));

    Database& db = *books.db;
    const QDate day(2026, 6, 1);
    const int n = 2000;
    t.restart();
    for (int i = 0; i < n; ++i) {
        Numbering(db).SaveWithNewBillNo("入库单", "YK", day, [&](const QString& no) {
            db.exec("INSERT INTO 入库单 (单号, 日期) VALUES (?, ?)", {no, sqlDate(day)});
        });
    }
    const double total = double(t.elapsed());
    std::printf("%-10s save with new number        %8.3f ms per document (%d documents, one day)\n", engine,
                total / n, n);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    onBothEngines(run);
    QElapsedTimer t;
    t.start();
    volatile double sink = 0;
    const int n = 1000000;
    for (int i = 0; i < n; ++i) sink = sink + roundHalfAway(i * 0.005, 2);
    std::printf("%-10s roundHalfAway               %8.1f ns per call\n", "-", double(t.nsecsElapsed()) / n);
    return 0;
}
