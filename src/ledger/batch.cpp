#include "ledger/batch.h"

#include <QMetaType>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "data/database.h"

namespace lanyi {

namespace {

// SQLite: bound values per statement (see runChunks).
constexpr int kSqliteValues = 256;

void runChunks(Database& db, const QString& head, const QString& tail, const QString& rowMarks,
               const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    const int columns = int(rows.first().size());
    // PostgreSQL: as many rows as it takes (up to 65,535 values) to save round
    // trips. SQLite has no round trips to save: short statements there.
    const int limit = db.isPostgres() ? 30000 : kSqliteValues;
    const int perChunk = std::max(1, std::min(500, limit / std::max(1, columns)));
    for (int start = 0; start < rows.size(); start += perChunk) {
        const int n = std::min(perChunk, int(rows.size()) - start);
        QString sql = head;
        sql.reserve(head.size() + tail.size() + n * (rowMarks.size() + 1));
        QVariantList binds;
        binds.reserve(n * columns);
        for (int i = 0; i < n; ++i) {
            if (i) sql += ',';
            sql += rowMarks;
            binds += rows.at(start + i);
        }
        sql += tail;
        db.write(sql, binds);
    }
}

bool isNullValue(const QVariant& v) {
    if (v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return static_cast<const QString*>(v.constData())->isNull();
    return false;
}

// The column's default: NULL for text and dates, a positive zero for a number.
bool isDefault(const QVariant& v, RowColumn::Type type) {
    if (isNullValue(v)) return true;
    if (type == RowColumn::Text || type == RowColumn::Date) return false;
    const double d = v.toDouble();
    return d == 0.0 && !std::signbit(d);
}

QString pgArrayType(RowColumn::Type type) {
    switch (type) {
        case RowColumn::Integer:
            return QStringLiteral("integer[]");
        case RowColumn::BigInt:
            return QStringLiteral("bigint[]");
        case RowColumn::Double:
            return QStringLiteral("double precision[]");
        case RowColumn::Text:
            return QStringLiteral("text[]");
        case RowColumn::Date:
            return QStringLiteral("date[]");
    }
    return {};
}

// One column of rows as a PostgreSQL array literal. Numbers in the shortest
// text that reads back as the same double, so the server stores exactly the
// value a bound double would give.
QString arrayLiteral(const QList<QVariantList>& rows, int column, RowColumn::Type type) {
    QString out;
    out.reserve(int(rows.size()) * 8 + 2);
    out += '{';
    char buf[64];
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        const QVariant& v = rows[i][column];
        if (isNullValue(v)) {
            out += QLatin1String("NULL");
            continue;
        }
        switch (type) {
            case RowColumn::Integer:
            case RowColumn::BigInt: {
                const auto r = std::to_chars(buf, buf + sizeof buf, v.toLongLong());
                out += QLatin1String(buf, int(r.ptr - buf));
                break;
            }
            case RowColumn::Double: {
                const double d = v.toDouble();
                if (std::isnan(d)) {
                    out += QLatin1String("NaN");
                } else if (std::isinf(d)) {
                    out += d < 0 ? QLatin1String("-Infinity") : QLatin1String("Infinity");
                } else if (d == 0.0) {
                    out += '0';  // as the driver sends a bound zero of either sign
                } else {
                    const auto r = std::to_chars(buf, buf + sizeof buf, d);
                    out += QLatin1String(buf, int(r.ptr - buf));
                }
                break;
            }
            case RowColumn::Text:
            case RowColumn::Date: {
                out += '"';
                for (const QChar c : v.toString()) {
                    if (c == '"' || c == '\\') out += '\\';
                    out += c;
                }
                out += '"';
                break;
            }
        }
    }
    out += '}';
    return out;
}

// The columns of `columns` that a statement over rows [start, end) writes.
QList<int> writtenColumns(const QList<RowColumn>& columns, const QList<QVariantList>& rows, qsizetype start,
                          qsizetype end) {
    QList<int> out;
    for (int c = 0; c < columns.size(); ++c) {
        bool needed = !columns[c].defaulted;
        for (qsizetype r = start; !needed && r < end; ++r) needed = !isDefault(rows[r][c], columns[c].type);
        if (needed) out << c;
    }
    return out;
}

// PostgreSQL: "unnest(CAST(? AS t1), …) AS v(c1, …)", one array value per column.
QString pgUnnest(const QList<RowColumn>& columns, const QList<int>& used, const QList<QVariantList>& rows,
                 bool ordinality, QVariantList& binds) {
    QStringList arrays, names;
    for (int c : used) {
        arrays << QStringLiteral("CAST(? AS %1)").arg(pgArrayType(columns[c].type));
        names << columns[c].name;
        binds << arrayLiteral(rows, c, columns[c].type);
    }
    if (ordinality) names << QStringLiteral("lanyi_ord");
    return QStringLiteral("unnest(%1)%2 AS v(%3)")
        .arg(arrays.join(QStringLiteral(", ")), ordinality ? QStringLiteral(" WITH ORDINALITY") : QString(),
             names.join(QStringLiteral(", ")));
}

}  // namespace

void insertRows(Database& db, const QString& table, const QList<RowColumn>& columns,
                const QList<QVariantList>& rows, const QString& tail, QList<Statement>* together) {
    if (rows.isEmpty()) return;
    if (db.isPostgres()) {
        const QList<int> used = writtenColumns(columns, rows, 0, rows.size());
        QStringList names;
        for (int c : used) names << columns[c].name;
        QVariantList binds;
        const QString from = pgUnnest(columns, used, rows, true, binds);
        // In the rows' order: identities follow it, and readers of the journal rely on that.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY lanyi_ord%4")
                                .arg(table, names.join(QStringLiteral(", ")), from, tail);
        if (together)
            together->append({sql, binds});
        else
            db.run(sql, binds);
        return;
    }
    // SQLite keeps a copy of every page a statement that writes many rows
    // changes, so that a failure can undo that statement alone, and writes
    // the copy to a temporary file once it outgrows 64 KB: most of the cost
    // of a posting. Inside a transaction the whole unit rolls back on any
    // failure, so OR FAIL (no undo of the statement alone) is as safe there.
    // An upsert (tail) keeps the undo whatever it says, so it goes row by row.
    const QString orFail = db.inTransaction() ? QStringLiteral(" OR FAIL") : QString();
    const int perChunk =
        !tail.isEmpty()
            ? 1
            : std::max(1, kSqliteValues / std::max(1, int(writtenColumns(columns, rows, 0, rows.size()).size())));
    for (qsizetype start = 0; start < rows.size(); start += perChunk) {
        const qsizetype end = std::min(rows.size(), start + perChunk);
        const QList<int> used = writtenColumns(columns, rows, start, end);
        QStringList names;
        for (int c : used) names << columns[c].name;
        QString marks = QStringLiteral("(?");
        for (int i = 1; i < used.size(); ++i) marks += QLatin1String(",?");
        marks += ')';
        QString sql =
            QStringLiteral("INSERT%1 INTO %2 (%3) VALUES ").arg(orFail, table, names.join(QStringLiteral(", ")));
        QVariantList binds;
        binds.reserve((end - start) * used.size());
        for (qsizetype r = start; r < end; ++r) {
            if (r > start) sql += ',';
            sql += marks;
            for (int c : used) binds << rows[r][c];
        }
        db.write(sql + tail, binds);
    }
}

void updateRows(Database& db, const QString& table, const QList<RowColumn>& columns,
                const QList<QVariantList>& rows, QList<Statement>* together) {
    if (rows.isEmpty()) return;
    QList<int> all;
    for (int c = 0; c < columns.size(); ++c) all << c;
    if (db.isPostgres()) {
        QStringList sets;
        for (int c = 1; c < columns.size(); ++c) sets << QStringLiteral("%1 = v.%1").arg(columns[c].name);
        QVariantList binds;
        const QString from = pgUnnest(columns, all, rows, false, binds);
        const QString sql = QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %1.%4 = v.%4")
                                .arg(table, sets.join(QStringLiteral(", ")), from, columns[0].name);
        if (together)
            together->append({sql, binds});
        else
            db.run(sql, binds);
        return;
    }
    // SQLite: one prepared statement run per row, cheaper there than
    // UPDATE … FROM (VALUES …), which first copies the values into a table.
    QStringList sets;
    for (int c = 1; c < columns.size(); ++c) sets << columns[c].name + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(table, sets.join(QStringLiteral(", ")), columns[0].name);
    for (const QVariantList& row : rows) db.write(sql, row.mid(1) << row[0]);
}

void runTogether(Database& db, const QList<Statement>& statements) {
    if (statements.isEmpty()) return;
    if (!db.isPostgres()) {
        // SQLite writes only in the main statement, and has no round trips to save.
        for (const Statement& s : statements) db.write(s.sql, s.binds);
        return;
    }
    QString sql;
    QVariantList binds;
    for (qsizetype i = 0; i + 1 < statements.size(); ++i) {
        sql += (i ? QStringLiteral(", ") : QStringLiteral("WITH ")) +
               QStringLiteral("lanyi_w%1 AS (%2)").arg(i + 1).arg(statements[i].sql);
        binds += statements[i].binds;
    }
    if (!sql.isEmpty()) sql += ' ';
    sql += statements.last().sql;
    binds += statements.last().binds;
    db.run(sql, binds);
}

QString inList(Database& db, const QString& column, const QList<int>& values, QVariantList& binds) {
    if (db.isPostgres()) {
        QString array = QStringLiteral("{");
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i) array += ',';
            array += QString::number(values[i]);
        }
        binds << array + '}';
        return QStringLiteral("%1 = ANY(CAST(? AS integer[]))").arg(column);
    }
    QString marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        marks += i ? QLatin1String(",?") : QLatin1String("?");
        binds << values[i];
    }
    return QStringLiteral("%1 IN (%2)").arg(column, marks);
}

void batchInsert(Database& db, const QString& head, const QString& tail, const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    QStringList marks;
    for (int i = 0; i < rows.first().size(); ++i) marks << QStringLiteral("?");
    runChunks(db, head, tail, '(' + marks.join(',') + ')', rows);
}

void batchUpdate(Database& db, const QString& head, const QString& tail, const QStringList& types,
                 const QList<QVariantList>& rows) {
    QStringList marks;
    for (const QString& t : types) marks << QStringLiteral("CAST(? AS %1)").arg(t);
    runChunks(db, head, tail, '(' + marks.join(',') + ')', rows);
}

}  // namespace lanyi
