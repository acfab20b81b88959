/*
 * Looks up label rows in view货品表 for products given by ID or by code, and returns them in the
 * order asked for. Each function binds one placeholder per input into a single IN query and
 * indexes the returned rows in a hash. It then walks its input again to build the result, so an
 * input with no row is dropped, or reported in missing when looked up by code.
 */
#include "masterdata/productlabels.h"

#include <QHash>
#include <QVariant>

#include "data/database.h"

namespace lanyi {

namespace {

// A product without a bar code is scanned by its code, which the counter's
// scan finds as well.
const QString kSelect = QStringLiteral(
    "SELECT ID, 货品编号, 货品名称, 规格, 型号, 单位, 零售价, COALESCE(NULLIF(TRIM(条形码), ''), 货品编号) "
    "AS "
    "条形码, 类别 FROM view货品表 WHERE ");

// For n = 3 this gives "?, ?, ?"; both callers return early on an empty list, so n is never 0
// here.
QString placeholders(qsizetype n) {
    QStringList q;
    for (qsizetype i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

}  // namespace

QList<QSqlRecord> productLabelRows(Database& db, const QList<qint64>& ids) {
    if (ids.isEmpty()) return {};
    QVariantList binds;
    for (qint64 id : ids) binds << id;
    QHash<qint64, QSqlRecord> byId;
    for (const QSqlRecord& r :
         db.rows(kSelect + QStringLiteral("ID IN (") + placeholders(ids.size()) + ')', binds))
        byId.insert(r.value(QStringLiteral("ID")).toLongLong(), r);
    QList<QSqlRecord> out;
    for (qint64 id : ids) {
        // The walk is over the request, so an ID asked for twice yields its record twice.
        if (byId.contains(id)) out << byId.value(id);
    }
    return out;
}

QList<QSqlRecord> productLabelRowsByCode(Database& db, const QStringList& codes, QStringList* missing) {
    if (codes.isEmpty()) return {};
    QVariantList binds;
    // Codes are trimmed and lowercased to match lower(货品编号), but missing receives each code as it
    // was given.
    for (const QString& c : codes) binds << c.trimmed().toLower();
    QHash<QString, QSqlRecord> byCode;
    for (const QSqlRecord& r : db.rows(
             kSelect + QStringLiteral("lower(货品编号) IN (") + placeholders(codes.size()) + ')', binds)) {
        const QString code = r.value(QStringLiteral("货品编号")).toString().toLower();
        // Only the first row for a lowercased code is kept, so two products whose codes differ
        // only in case give one label.
        if (!byCode.contains(code)) byCode.insert(code, r);
    }
    QList<QSqlRecord> out;
    for (const QString& c : codes) {
        const auto it = byCode.constFind(c.trimmed().toLower());
        if (it != byCode.constEnd()) {
            out << *it;
        } else if (missing) {
            *missing << c;
        }
    }
    return out;
}

}  // namespace lanyi
