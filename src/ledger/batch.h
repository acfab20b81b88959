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

}  // namespace lanyi
