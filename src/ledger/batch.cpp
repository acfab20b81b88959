#include "ledger/batch.h"

#include <algorithm>

#include "data/database.h"

namespace lanyi {

namespace {

void runChunks(Database& db, const QString& head, const QString& tail, const QString& rowMarks,
               const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    const int columns = int(rows.first().size());
    // PostgreSQL: as many rows as it takes (up to 65,535 values) to save round
    // trips. SQLite has no round trips, but the driver looks every bound value
    // up by its position in a list, which grows with the square of the values
    // in one statement: small statements are fastest there.
    const int limit = db.isPostgres() ? 30000 : 256;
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
        db.run(sql, binds);
    }
}

}  // namespace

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
