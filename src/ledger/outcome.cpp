#include "ledger/outcome.h"

#include <QSqlRecord>

namespace lanyi {

// The book state and the parameters, read once inside the posting's
// transaction; on PostgreSQL the company row is held so that go-live, its
// cancellation or a month-end cannot change it meanwhile.
BookRow readBook(Database& db) {
    const QString sql =
        QStringLiteral(
            "SELECT e.当前年度, e.当前期间, e.期初, e.盘点, p.允许负库存, p.允许修改出库价, p.小数点位数 "
            "FROM 企业信息表 e CROSS JOIN 参数表 p ORDER BY e.ID, p.ID LIMIT 1") +
        (db.isPostgres() ? QStringLiteral(" FOR SHARE OF e") : QString());
    BookRow b;
    const auto rows = db.runRows(sql);
    if (rows.isEmpty()) return b;
    const QSqlRecord& r = rows[0];
    b.year = r.value(0).toInt();
    b.period = r.value(1).toInt();
    b.live = r.value(2).toInt() != 0;
    b.counting = r.value(3).toInt() != 0;
    b.params.allowNegativeStock = r.value(4).toInt() != 0;
    b.params.allowEditOutPrice = r.value(5).toInt() != 0;
    if (!r.value(6).isNull()) b.params.decimals = r.value(6).toInt();
    return b;
}

bool worthRetrying(const DbError& e) {
    // A connection that broke inside the unit rolled all of it back; the
    // unit runs again from its start on the connection opened again.
    return e.isUniqueViolation() || e.nativeCode() == QStringLiteral("40P01") ||
           e.nativeCode() == QStringLiteral("40001") || e.fault() == DbFault::ConnectionLost;
}

}  // namespace lanyi
