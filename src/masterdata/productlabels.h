#pragma once
// What "打印标签" prints for products: one record a product, in the order
// asked for, with the fields the label styles (category "货品标签") name:
// 货品编号, 货品名称, 规格, 型号, 单位, 零售价, 条形码, 类别. 条形码 is what the
// label's bar code carries: the product's bar code, or its 货品编号 when it
// has none, so that every label scans.

#include <QList>
#include <QSqlRecord>
#include <QStringList>

namespace lanyi {

class Database;

QList<QSqlRecord> productLabelRows(Database& db, const QList<qint64>& ids);
// By product code (货品编号, case as typed ignored); codes no product has go to missing.
QList<QSqlRecord> productLabelRowsByCode(Database& db, const QStringList& codes, QStringList* missing);

}  // namespace lanyi
