// Rows written column-wise (arrays on PostgreSQL, chunks of multi-row VALUES
// on SQLite, columns that hold their default left out) must store exactly
// what one plain INSERT per row stores, in the same order.

#include <QSqlRecord>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/database.h"
#include "ledger/batch.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

using C = RowColumn;

class RowWrites : public DbTest {};

// The journal's columns: every kind of value the ledger writes.
const QList<RowColumn> kJournal{
    {"年度", C::Integer, true},    {"期间", C::Integer, true},       {"IOFlag", C::Integer, false},
    {"业务类型", C::Text, true},   {"单号", C::Text, true},          {"日期", C::Date, true},
    {"仓库ID", C::Integer, true},  {"往来单位ID", C::Integer, true}, {"货品ID", C::Integer, true},
    {"入库数量", C::Double, true}, {"入库金额", C::Double, true},    {"结存数量", C::Double, true}};

QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

// Values that a careless encoding would change: text that means something
// inside an array literal or SQL, the empty text beside NULL, doubles
// without a short decimal form, a negative zero, extremes.
QList<QVariantList> journalRows(const QString& billNo, int count) {
    const QVariantList texts{QStringLiteral("领用"),
                             QStringLiteral("a\"b"),
                             QStringLiteral("c\\d"),
                             QStringLiteral("{x,y}"),
                             QStringLiteral("NULL"),
                             QString(""),
                             nullText(),
                             QStringLiteral("it's"),
                             QStringLiteral(" 空格 ")};
    const QList<double> doubles{
        0.1 + 0.2, -0.0,  1e-300, 123456789.123456789, -2.5,
        1.0 / 3,   1e300, 0.0,    -1234.5678,          std::numeric_limits<double>::min()};
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        // The first rows hold every defaulted column at its default, so whole
        // statements leave them out; the rest vary.
        if (i < 40) {
            rows << QVariantList{0, 0, i % 3, nullText(), billNo, nullText(), 0, 0, 0, 0.0, 0.0, 0.0};
            continue;
        }
        rows << QVariantList{2026,
                             i % 12,
                             i % 12,
                             texts[i % texts.size()],
                             billNo,
                             i % 5 ? QVariant(QStringLiteral("2026-06-15")) : nullText(),
                             i % 7 - 1,
                             -1,
                             i,
                             doubles[i % doubles.size()],
                             doubles[(i * 7) % doubles.size()],
                             i % 50 < 25 ? 0.0 : double(i)};
    }
    return rows;
}

QList<QSqlRecord> stored(Database& db, const QString& billNo) {
    QStringList names;
    for (const RowColumn& c : kJournal) names << c.name;
    return db.rows(
        QStringLiteral("SELECT %1 FROM 库存明细表 WHERE 单号 = ? ORDER BY ID").arg(names.join(',')),
        {billNo});
}

// Same value, to the bit for doubles (a negative zero stays one).
bool same(const QVariant& a, const QVariant& b, RowColumn::Type type) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (type == C::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (type == C::Integer) return a.toLongLong() == b.toLongLong();
    return a.toString() == b.toString();
}

TEST_P(RowWrites, InsertedRowsAreWhatOneInsertPerRowStores) {
    // 600 rows: one PostgreSQL statement, dozens of SQLite chunks, some of
    // which leave defaulted columns out.
    const QList<QVariantList> batch = journalRows(QStringLiteral("BATCH"), 600);
    const QList<QVariantList> single = journalRows(QStringLiteral("SINGLE"), 600);
    insertRows(db(), QStringLiteral("库存明细表"), kJournal, batch);
    QStringList names, marks;
    for (const RowColumn& c : kJournal) {
        names << c.name;
        marks << QStringLiteral("?");
    }
    for (const QVariantList& row : single) {
        db().exec(
            QStringLiteral("INSERT INTO 库存明细表 (%1) VALUES (%2)").arg(names.join(','), marks.join(',')),
            row);
    }
    const QList<QSqlRecord> got = stored(db(), QStringLiteral("BATCH"));
    const QList<QSqlRecord> want = stored(db(), QStringLiteral("SINGLE"));
    ASSERT_EQ(got.size(), 600);
    ASSERT_EQ(want.size(), 600);
    int differences = 0;
    for (int i = 0; i < 600; ++i) {
        for (int c = 0; c < kJournal.size(); ++c) {
            if (kJournal[c].name == QStringLiteral("单号")) continue;
            if (!same(got[i].value(c), want[i].value(c), kJournal[c].type) && ++differences <= 5) {
                ADD_FAILURE() << "row " << i << " column " << kJournal[c].name.toStdString() << ": "
                              << got[i].value(c).toString().toStdString() << " instead of "
                              << want[i].value(c).toString().toStdString();
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST_P(RowWrites, UpsertAndUpdateByKeyTouchOnlyTheirRows) {
    const QList<RowColumn> current{
        {"仓库ID", C::Integer}, {"货品ID", C::Integer}, {"数量", C::Double}, {"金额", C::Double}};
    const QString upsert = QStringLiteral(
        " ON CONFLICT (仓库ID, 货品ID) DO UPDATE SET 数量 = excluded.数量, 金额 = excluded.金额");
    QList<QVariantList> rows;
    for (int g = 1; g <= 300; ++g) rows << QVariantList{1, g, double(g), g * 1.5};
    insertRows(db(), QStringLiteral("当前库存表"), current, rows, upsert);
    // Again for the even products: existing rows change, none is added.
    QList<QVariantList> again;
    for (int g = 2; g <= 300; g += 2) again << QVariantList{1, g, -double(g), 0.1 + 0.2};
    insertRows(db(), QStringLiteral("当前库存表"), current, again, upsert);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 当前库存表 WHERE 仓库ID = 1").toInt(), 300);

    // By key: the rows of products divisible by 3 get new figures.
    QList<QVariantList> byKey;
    for (const QSqlRecord& r :
         db().rows("SELECT ID, 货品ID FROM 当前库存表 WHERE 仓库ID = 1 ORDER BY 货品ID")) {
        if (r.value(1).toInt() % 3 == 0)
            byKey << QVariantList{r.value(0).toLongLong(), 1000.0 + r.value(1).toInt(), 7.25};
    }
    updateRows(db(), QStringLiteral("当前库存表"),
               {{"ID", C::BigInt}, {"数量", C::Double}, {"金额", C::Double}}, byKey);

    for (const QSqlRecord& r : db().rows("SELECT 货品ID, 数量, 金额 FROM 当前库存表 WHERE 仓库ID = 1")) {
        const int g = r.value(0).toInt();
        const double q = r.value(1).toDouble(), a = r.value(2).toDouble();
        if (g % 3 == 0) {
            EXPECT_EQ(q, 1000.0 + g) << g;
            EXPECT_EQ(a, 7.25) << g;
        } else if (g % 2 == 0) {
            EXPECT_EQ(q, -double(g)) << g;
            EXPECT_EQ(a, 0.1 + 0.2) << g;
        } else {
            EXPECT_EQ(q, double(g)) << g;
            EXPECT_EQ(a, g * 1.5) << g;
        }
    }
}

// The ledger's summary, current-stock and journal writes of one posting go
// together: each must take effect as if run alone.
TEST_P(RowWrites, WritesRunTogetherEachTakeEffect) {
    const QList<RowColumn> current{
        {"仓库ID", C::Integer}, {"货品ID", C::Integer}, {"数量", C::Double}, {"金额", C::Double}};
    QList<QVariantList> rows;
    for (int g = 1; g <= 50; ++g) rows << QVariantList{3, g, 1.0, 2.0};
    insertRows(db(), QStringLiteral("当前库存表"), current, rows);
    QList<QVariantList> byKey;
    for (const QSqlRecord& r :
         db().rows("SELECT ID, 货品ID FROM 当前库存表 WHERE 仓库ID = 3 AND 货品ID <= 10"))
        byKey << QVariantList{r.value(0).toLongLong(), 9.0, 9.5};

    QList<Statement> together;
    QList<Statement>* pg = db().isPostgres() ? &together : nullptr;
    updateRows(db(), QStringLiteral("当前库存表"),
               {{"ID", C::BigInt}, {"数量", C::Double}, {"金额", C::Double}}, byKey, pg);
    insertRows(db(), QStringLiteral("当前库存表"), current, {QVariantList{4, 1, 5.0, 6.0}}, QString(), pg);
    insertRows(db(), QStringLiteral("库存明细表"), kJournal, journalRows(QStringLiteral("TOGETHER"), 100),
               QString(), pg);
    EXPECT_EQ(together.size(), db().isPostgres() ? 3 : 0);
    runTogether(db(), together);

    EXPECT_EQ(
        db().scalar("SELECT COUNT(*) FROM 当前库存表 WHERE 仓库ID = 3 AND 数量 = 9 AND 金额 = 9.5").toInt(),
        10);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 当前库存表 WHERE 仓库ID = 3 AND 数量 = 1").toInt(), 40);
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 当前库存表 WHERE 仓库ID = 4 AND 货品ID = 1").toDouble(), 6.0);
    const QList<QSqlRecord> journal = stored(db(), QStringLiteral("TOGETHER"));
    ASSERT_EQ(journal.size(), 100);
    // In the rows' order: the 货品ID of a varied row is its index.
    for (int i = 40; i < 100; ++i) EXPECT_EQ(journal[i].value(QStringLiteral("货品ID")).toInt(), i);
}

TEST_P(RowWrites, InListFindsExactlyTheListedKeys) {
    QList<QVariantList> rows;
    for (int g = 1; g <= 2000; ++g) rows << QVariantList{2, g, 1.0, 1.0};
    insertRows(db(), QStringLiteral("当前库存表"),
               {{"仓库ID", C::Integer}, {"货品ID", C::Integer}, {"数量", C::Double}, {"金额", C::Double}},
               rows);
    const QList<QList<int>> cases{{7}, {1, 2000, 999, 5000}, [] {
                                      QList<int> many;
                                      for (int g = 3; g <= 1500; g += 3) many << g;
                                      return many;
                                  }()};
    for (const QList<int>& keys : cases) {
        QVariantList binds{2};
        const QString where = inList(db(), QStringLiteral("货品ID"), keys, binds);
        QList<int> found;
        for (const QSqlRecord& r :
             db().rows(QStringLiteral("SELECT 货品ID FROM 当前库存表 WHERE 仓库ID = ? AND %1 ORDER BY 货品ID")
                           .arg(where),
                       binds)) {
            found << r.value(0).toInt();
        }
        QList<int> want;
        for (int g : keys) {
            if (g <= 2000) want << g;
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(found, want) << keys.size() << " keys";
    }
}


// A write reports the rows it changed and the engine's refusal in the same
// words as any other statement, and its statement runs again after a
// refusal and after the connection was opened again.
TEST_P(RowWrites, AWriteCountsItsRowsAndIsRefusedLikeAnyStatement) {
    const QString insert = QStringLiteral("INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) VALUES (?, ?, ?, ?)");
    EXPECT_EQ(db().write(insert, {7, 1, 1.5, 2.5}), 1);
    EXPECT_EQ(db().write(insert, {7, 2, 1.5, 2.5}), 1);
    try {
        db().write(insert, {7, 1, 9.0, 9.0});
        ADD_FAILURE() << "a second row for the same warehouse and product was taken";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
        EXPECT_EQ(e.fault(), DbFault::None);
    }
    EXPECT_EQ(db().write(insert, {7, 3, 1.5, 2.5}), 1);
    const QString update = QStringLiteral("UPDATE 当前库存表 SET 数量 = ? WHERE 仓库ID = ?");
    EXPECT_EQ(db().write(update, {4.0, 7}), 3);
    EXPECT_EQ(db().write(update, {4.0, 8}), 0);
    db().reopen();
    EXPECT_EQ(db().write(update, {5.0, 7}), 3);
    EXPECT_THROW(db().write(QStringLiteral("UPDATE 没有这张表 SET 数量 = ?"), {1.0}), DbError);
    EXPECT_THROW(db().write(update, {1.0}), DbError);
    EXPECT_EQ(db().scalar("SELECT SUM(数量) FROM 当前库存表 WHERE 仓库ID = 7").toDouble(), 15.0);
}

// A row refused halfway through a statement of many rows leaves none of
// them, alone (the statement undoes itself) or in a unit of work (the unit
// rolls back as a whole, the statements before it included).
TEST_P(RowWrites, ARowRefusedHalfwayLeavesNoneOfTheRows) {
    // Alone: one statement of ten rows.
    QList<QVariantList> few = journalRows(QStringLiteral("FEW"), 10);
    few[5][2] = QVariant();  // IOFlag is required
    EXPECT_THROW(insertRows(db(), QStringLiteral("库存明细表"), kJournal, few), DbError);
    EXPECT_EQ(stored(db(), QStringLiteral("FEW")).size(), 0);
    // In a unit of work: the rows before and the statements before go too.
    QList<QVariantList> rows = journalRows(QStringLiteral("HALF"), 60);
    rows[50][2] = QVariant();
    {
        Transaction tx(db());
        insertRows(db(), QStringLiteral("库存明细表"), kJournal, journalRows(QStringLiteral("BEFORE"), 3));
        EXPECT_THROW(insertRows(db(), QStringLiteral("库存明细表"), kJournal, rows), DbError);
    }
    EXPECT_EQ(stored(db(), QStringLiteral("HALF")).size(), 0);
    EXPECT_EQ(stored(db(), QStringLiteral("BEFORE")).size(), 0);
}

}  // namespace

LANYI_INSTANTIATE_ENGINES(RowWrites);
