// Finding products on an account set with 100,000 of them, on both engines:
// the import that fills the set, FindProduct by code, bar code and name, and
// the product picker's opening, each beside the bare SQL of the same work.
// PostgreSQL: LANYI_TEST_PG="host=H port=P user=U password=W"; without it
// the PostgreSQL figures are skipped.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "app/accountsets.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "framework/listmodel.h"
#include "livebooks.h"
#include "masterdata/masterimport.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

constexpr int kProducts = 100000;
constexpr int kLookups = 200;

QString code(int i) {
    return QStringLiteral("AB%1").arg(i, 6, 10, QChar('0'));
}
QString barcode(int i) {
    return QStringLiteral("69%1").arg(i, 11, 10, QChar('0'));
}
QString name(int i) {
    static const QStringList words = {"螺丝", "螺母", "垫片", "轴承", "齿轮",
                                      "弹簧", "法兰", "阀门", "管件", "电机"};
    return QStringLiteral("%1 M%2 型%3").arg(words[i % words.size()]).arg(i % 97).arg(i);
}

ImportTable productRows(int from, int to) {
    ImportTable t;
    t.header = {"货品编号", "货品名称", "类别", "条形码", "单位", "零售价", "批发价", "采购价"};
    for (int i = from; i < to; ++i) {
        t.rows << QStringList{code(i),    name(i), QStringLiteral("类别%1").arg(i % 20),
                              barcode(i), "个",    QString::number(10 + i % 50),
                              "8",        "6.5"};
        t.lines << i + 2;
    }
    return t;
}

// Mean milliseconds of one call over `n` calls.
double perCall(int n, const std::function<void(int)>& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) f(i);
    return ms(t) / n;
}

void line(const char* what, double own, double bare, bool right) {
    std::printf("  %-36s %9.3f ms   bare SQL %9.3f ms   ratio %5.2f%s\n", what, own, bare,
                bare > 0 ? own / bare : 0.0, right ? "" : "  [WRONG RESULT]");
}

void run(ServerAdmin& admin, const QString& dbName) {
    admin.dropDatabase(dbName);
    admin.createDatabase(dbName);
    auto db = admin.openDatabase(dbName);
    AccountSets::buildAccountDatabase(*db, QString());
    for (int i = 0; i < 20; ++i)
        db->exec("INSERT INTO 货品类别表 (类别名称, 排序) VALUES (?, ?)",
                 {QStringLiteral("类别%1").arg(i), i + 1});
    Session session(*db, TUser{1, QStringLiteral("管理员"), 1});
    std::printf("%s, %d products\n", qPrintable(dialectName(admin.engine())), kProducts);

    // The import: the first 10,000 rows through the import, the same again as
    // bare inserts into a scratch copy of the table, then the rest.
    {
        const ImportTable first = productRows(0, 10000);
        QElapsedTimer t;
        t.start();
        const ImportOutcome out = importMasterData(session, productTable(), first);
        const double own = ms(t);
        db->exec("CREATE TABLE bench_goods AS SELECT * FROM 货品表 WHERE 1 = 0");
        t.restart();
        {
            Transaction tr(*db);
            QSqlQuery q(db->handle());
            q.prepare(
                "INSERT INTO bench_goods (货品编号, 货品名称, 类别ID, 条形码, 单位, 零售价, 批发价, 采购价, "
                "排序) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (int i = 0; i < 10000; ++i) {
                const QVariantList v = {code(i),     name(i), i % 20 + 1, barcode(i), "个",
                                        10 + i % 50, 8.0,     6.5,        i + 1};
                for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
                q.exec();
            }
            tr.commit();
        }
        const double bare = ms(t);
        db->exec("DROP TABLE bench_goods");
        line("import 10,000 products (per 1,000)", own / 10, bare / 10, out.inserted == 10000);
        t.restart();
        const ImportOutcome again = importMasterData(session, productTable(), first);
        line("import updating 10,000 (per 1,000)", ms(t) / 10, bare / 10, again.updated == 10000);
        const ImportOutcome rest = importMasterData(session, productTable(), productRows(10000, kProducts));
        if (rest.inserted != kProducts - 10000) std::printf("  [import of the rest failed]\n");
    }
    if (db->isPostgres()) db->exec("ANALYZE");

    Lookups look(*db);
    auto rnd = [](int i) { return int((quint64(i) * 7919u + 13u) % kProducts); };
    bool right = true;
    double own = perCall(kLookups, [&](int i) {
        auto h = look.FindProduct(code(rnd(i)).toLower());
        right = right && h && h->number == code(rnd(i));
    });
    double bare = perCall(kLookups, [&](int i) {
        db->scalar("SELECT ID FROM 货品表 WHERE lower(货品编号) = lower(?) LIMIT 1",
                   {code(rnd(i)).toLower()});
    });
    line("FindProduct by code (other case)", own, bare, right);

    right = true;
    own = perCall(kLookups, [&](int i) {
        auto h = look.FindProduct(barcode(rnd(i)));
        right = right && h && h->number == code(rnd(i));
    });
    bare = perCall(kLookups, [&](int i) {
        db->scalar("SELECT ID FROM 货品表 WHERE lower(条形码) = lower(?) LIMIT 1", {barcode(rnd(i))});
    });
    line("FindProduct by bar code", own, bare, right);

    right = true;
    own = perCall(kLookups, [&](int i) {
        auto h = look.FindProduct(QStringLiteral("型%1").arg(rnd(i) + 100000));
        right = right && !h;
    });
    bare = perCall(kLookups, [&](int i) {
        db->scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE 货品名称 LIKE ? ORDER BY ID LIMIT 1"),
                   {QStringLiteral("%型%1%").arg(rnd(i) + 100000)});
    });
    line("FindProduct, name found nowhere", own, bare, right);

    right = true;
    own = perCall(kLookups, [&](int i) {
        auto h = look.FindProduct(QStringLiteral("型%1").arg(rnd(i) + 1));
        right = right && h;
    });
    bare = perCall(kLookups, [&](int i) {
        db->scalar(QStringLiteral("SELECT ID FROM 货品表 WHERE 货品名称 LIKE ? ORDER BY ID LIMIT 1"),
                   {QStringLiteral("%型%1%").arg(rnd(i) + 1)});
    });
    line("FindProduct by a piece of the name", own, bare, right);

    // The picker: the count and the first keys of the active products in list order, then the first page.
    ListQuery q;
    q.from = QStringLiteral("view货品表");
    q.base = SqlCondition{QStringLiteral("停用 = 0"), {}};
    ListModel model(*db);
    model.setQuery(q);
    right = true;
    own = perCall(10, [&](int) {
        model.open();
        right = right && model.rowCount() == kProducts && !model.data(model.index(0, 2)).toString().isEmpty();
    });
    // The same work in bare SQL: the count, the first keys, the first page's rows.
    bare = perCall(10, [&](int) {
        db->scalar("SELECT COUNT(*) FROM view货品表 WHERE 停用 = 0");
        QSqlQuery s = db->exec("SELECT ID FROM view货品表 WHERE 停用 = 0 ORDER BY 排序, ID LIMIT 1000");
        QStringList ids;
        while (s.next()) {
            if (ids.size() < ListModel::kPageSize) ids << s.value(0).toString();
        }
        QSqlQuery p =
            db->exec(QStringLiteral("SELECT * FROM view货品表 WHERE ID IN (%1)").arg(ids.join(',')));
        while (p.next()) {
        }
    });
    line("product picker opens", own, bare, right);
    db.reset();
    admin.dropDatabase(dbName);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    onBothEngines(
        [](const ServerConfig& config, const char*) {
            ServerAdmin admin(config);
            run(admin, scratchName(QStringLiteral("bench_lookup")));
        },
        QStringLiteral("bench_lookup_master"));
    return 0;
}
