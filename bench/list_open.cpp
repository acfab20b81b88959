// Opening a big list and reaching its last row, on both engines.
// PostgreSQL: LANYI_TEST_PG="host=H port=P user=U password=W"; without it
// the PostgreSQL figures are skipped.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "app/accountsets.h"
#include "data/database.h"
#include "data/serveradmin.h"
#include "framework/listmodel.h"
#include "livebooks.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

void run(ServerAdmin& admin, const QString& name, int rows) {
    admin.dropDatabase(name);
    admin.createDatabase(name);
    {
        auto db = admin.openDatabase(name);
        AccountSets::buildAccountDatabase(*db, QString());
        Transaction t(*db);
        for (int i = 0; i < rows; ++i) {
            db->exec(
                QStringLiteral("INSERT INTO 员工表 (员工代码, 员工姓名, 部门ID, 排序) VALUES (?, ?, 0, ?)"),
                {QStringLiteral("E%1").arg(i, 6, 10, QChar('0')), QStringLiteral("员工%1").arg(i), i + 1});
        }
        t.commit();
    }
    auto db = admin.openDatabase(name);
    ListQuery q;
    q.from = QStringLiteral("view员工表");
    ListModel model(*db);
    model.setQuery(q);

    QElapsedTimer t;
    t.start();
    model.open();
    const QString first = model.data(model.index(0, 2)).toString();
    const double openMs = ms(t);

    t.restart();
    const QString last = model.data(model.index(rows - 1, 2)).toString();
    const double lastMs = ms(t);

    t.restart();
    for (int r = 0; r < rows; r += ListModel::kPageSize) model.data(model.index(r, 2));
    const double scrollMs = ms(t);

    const qint64 key = model.keyAt(rows / 2);
    t.restart();
    model.open();
    const int row = model.rowOfKey(key);
    const double keepMs = ms(t);

    std::printf(
        "%-10s %7d rows: open %8.1f ms, last row %6.1f ms, scroll all %8.1f ms (%.1f µs/row), "
        "re-read and keep row %8.1f ms%s\n",
        qPrintable(dialectName(admin.engine())), rows, openMs, lastMs, scrollMs, scrollMs * 1000.0 / rows,
        keepMs, (first.isEmpty() || last.isEmpty() || row != rows / 2) ? "  [WRONG RESULT]" : "");
    std::fflush(stdout);
    db.reset();
    admin.dropDatabase(name);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<int> sizes = {10000, 100000};

    onBothEngines(
        [&sizes](const ServerConfig& config, const char*) {
            ServerAdmin admin(config);
            const QString name = scratchName(QStringLiteral("bench_list"));
            for (int n : sizes) run(admin, name, n);
        },
        QStringLiteral("bench_list_master"));
    return 0;
}
