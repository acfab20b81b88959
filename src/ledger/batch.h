#pragma once
// Many rows in few statements: multi-row VALUES lists, cut into chunks that
// stay under either engine's limit on bound values. The statements go
// through the connection's prepared-statement cache.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace lanyi {

class Database;

// head + "(?,…),(?,…)…" + tail, for INSERT … VALUES (the target columns type the values).
void batchInsert(Database& db, const QString& head, const QString& tail, const QList<QVariantList>& rows);

// head + "(CAST(? AS t1),…),…" + tail, for VALUES lists joined to a table
// (UPDATE … FROM, INSERT … SELECT), where each value needs its type named.
void batchUpdate(Database& db, const QString& head, const QString& tail, const QStringList& types,
                 const QList<QVariantList>& rows);
inline void batchSelectInsert(Database& db, const QString& head, const QString& tail,
                              const QStringList& types, const QList<QVariantList>& rows) {
    batchUpdate(db, head, tail, types, rows);
}

// A column of rows written in one go.
struct RowColumn {
    enum Type { Integer, BigInt, Double, Text, Date };
    QString name;
    Type type = Integer;
    // Left out of a statement whose rows all hold the column's default there
    // (0 for a number, NULL for text and dates): fewer values to bind.
    bool defaulted = false;
};

// A statement with its values.
struct Statement {
    QString sql;
    QVariantList binds;
};

// Inserts rows (values in the order of `columns`) in their order, then `tail`
// (an ON CONFLICT clause). PostgreSQL: one statement whatever the number of
// rows, each column's values bound as one array; SQLite: multi-row VALUES in
// chunks. With `together` on PostgreSQL the statement is added there to run
// with others (runTogether) instead of alone.
void insertRows(Database& db, const QString& table, const QList<RowColumn>& columns,
                const QList<QVariantList>& rows, const QString& tail = QString(),
                QList<Statement>* together = nullptr);

// Sets the other columns of the rows of `table` whose first column (the key)
// matches: PostgreSQL in one statement as insertRows, SQLite one row at a time.
void updateRows(Database& db, const QString& table, const QList<RowColumn>& columns,
                const QList<QVariantList>& rows, QList<Statement>* together = nullptr);

// Writes to different tables that do not read one another's rows. PostgreSQL:
// as one statement (the first ones as data-modifying WITH parts), one round
// trip for all; SQLite: one after the other.
void runTogether(Database& db, const QList<Statement>& statements);

// "column IN (…)" for `values` on SQLite, "column = ANY(…)" with one array
// value on PostgreSQL, with its bound values appended to `binds`.
QString inList(Database& db, const QString& column, const QList<int>& values, QVariantList& binds);

}  // namespace lanyi
