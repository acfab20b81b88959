/*
 * Finds a unit cost for a warehouse and product from stored rows. It uses the average of the
 * current stock when that is a non-negative value on a positive quantity. Otherwise it falls back,
 * in turn, on the stock journal, the opening stock and the product's purchase price.
 */
#include "ledger/costing.h"

#include <algorithm>

#include "data/database.h"
#include "data/parameters.h"

namespace lanyi {

double lastKnownUnitCost(Database& db, const Parameters& params, int warehouseID, int productID) {
    // Only the newest qualifying journal row by ID is read, and rows with a zero amount are
    // skipped, so a receipt that carried no value never sets the cost.
    auto rows =
        db.runRows(QStringLiteral("SELECT 入库数量, 入库金额 FROM 库存明细表 WHERE 仓库ID = ? AND 货品ID = ? "
                                  "AND 入库数量 > 0 AND 入库金额 <> 0 ORDER BY ID DESC LIMIT 1"),
                   {warehouseID, productID});
    // Example: 10 received for 25 gives 2.5; the max turns a negative received amount into a cost
    // of 0 instead of a negative one.
    if (!rows.isEmpty())
        return std::max(0.0, params.round(rows[0].value(1).toDouble() / rows[0].value(0).toDouble()));
    // A first movement's zero entry never counts.
    rows = db.runRows(
        QStringLiteral(
            "SELECT 成本价 FROM 期初库存表 WHERE 仓库ID = ? AND 货品ID = ? AND 数量 > 0 ORDER BY ID LIMIT 1"),
        {warehouseID, productID});
    if (!rows.isEmpty()) return std::max(0.0, params.round(rows[0].value(0).toDouble()));
    rows = db.runRows(QStringLiteral("SELECT 采购价 FROM 货品表 WHERE ID = ?"), {productID});
    return rows.isEmpty() ? 0.0 : std::max(0.0, params.round(rows[0].value(0).toDouble()));
}

double stockUnitCost(Database& db, const Parameters& params, int warehouseID, int productID) {
    auto rows =
        db.runRows(QStringLiteral("SELECT 数量, 金额 FROM 当前库存表 WHERE 仓库ID = ? AND 货品ID = ?"),
                   {warehouseID, productID});
    if (!rows.isEmpty()) {
        const double q = params.round(rows[0].value(0).toDouble());
        const double a = rows[0].value(1).toDouble();
        // A positive quantity worth less than nothing is valued like negative stock.
        if (q > 0 && a >= 0) return params.round(a / q);
    }
    return lastKnownUnitCost(db, params, warehouseID, productID);
}

}  // namespace lanyi
