/*
 * Reads prices, stock figures and type lists from the account set through m_db, rounding derived
 * unit prices to m_decimals places. The three price getters share firstPrice, GetStockUnitCost
 * builds on GetStock, and the stocktaking and summary queries read view当前库存表.
 */
#include "data/stockqueries.h"

#include <cmath>

#include "data/database.h"
#include "data/rounding.h"

namespace lanyi {

double StockQueries::firstPrice(const QString& column, int productID) {
    // The column is spliced into the SQL text, so only the fixed names of the getters below go in;
    // COALESCE turns a NULL price into 0.
    return m_db
        .scalar(QStringLiteral("SELECT COALESCE(%1, 0) FROM 货品表 WHERE ID = ?").arg(column), {productID})
        .toDouble();
}

double StockQueries::GetPurchasePrice(int productID) {
    return firstPrice(QStringLiteral("采购价"), productID);
}
double StockQueries::GetWholesalePrice(int productID) {
    return firstPrice(QStringLiteral("批发价"), productID);
}
double StockQueries::GetRetailPrice(int productID) {
    return firstPrice(QStringLiteral("零售价"), productID);
}

StockFigure StockQueries::GetStock(int warehouseID, int productID) {
    auto r = m_db.row(QStringLiteral("SELECT 数量, 金额 FROM 当前库存表 WHERE 仓库ID = ? AND 货品ID = ?"),
                      {warehouseID, productID});
    // A product with no current-stock row in that warehouse gives an empty StockFigure.
    if (!r) return {};
    return StockFigure{r->value(0).toDouble(), r->value(1).toDouble()};
}

double StockQueries::GetStockUnitCost(int productID, int warehouseID) {
    const StockFigure s = GetStock(warehouseID, productID);
    // A quantity that rounds to zero at the account set's decimals is zero:
    // dividing by a remnant like 1e-12 would give an absurd cost.
    if (std::fabs(s.quantity) < 0.5 * std::pow(10.0, -m_decimals)) return 0;
    // At 2 decimals, amount 10 over quantity 3 gives 3.33; a negative quotient is reported as 0.
    const double cost = roundHalfAway(s.amount / s.quantity, m_decimals);
    return cost < 0 ? 0 : cost;
}

QList<StocktakingLine> StockQueries::FillStocktakingLines(int warehouseID) {
    QList<StocktakingLine> out;
    for (const QSqlRecord& r : m_db.rows(
             QStringLiteral("SELECT * FROM view当前库存表 WHERE 仓库ID = ? ORDER BY ID"), {warehouseID})) {
        StocktakingLine l;
        l.productID = fieldInt(r, "货品ID");
        l.number = fieldText(r, "货品编号");
        l.name = fieldText(r, "货品名称");
        l.unit = fieldText(r, "单位");
        // Counted quantity and amount start at the book figures, so both pairs begin equal.
        l.bookQuantity = l.quantity = fieldDouble(r, "数量");
        l.bookAmount = l.amount = fieldDouble(r, "金额");
        // At 2 decimals, amount 25 over quantity 4 gives 6.25; only an exact zero quantity gives
        // 0.
        l.price = l.quantity != 0 ? roundHalfAway(l.amount / l.quantity, m_decimals) : 0;
        out.append(l);
    }
    return out;
}

QStringList StockQueries::LoadIOTypes(Direction direction) {
    QStringList out;
    for (const QSqlRecord& r :
         m_db.rows(QStringLiteral("SELECT 出入库类型 FROM 出入库类型表 WHERE 出入库 = ? ORDER BY 排序, ID"),
                   {direction == Direction::In ? QStringLiteral("入库") : QStringLiteral("出库")})) {
        out << r.value(0).toString();
    }
    return out;
}

QStringList StockQueries::GetSZTypes(Direction direction) {
    QStringList out;
    for (const QSqlRecord& r :
         m_db.rows(QStringLiteral("SELECT 收支类型 FROM 收支类型表 WHERE 收支 = ? ORDER BY 排序, ID"),
                   {direction == Direction::In ? QStringLiteral("收入") : QStringLiteral("支出")})) {
        out << r.value(0).toString();
    }
    return out;
}

bool StockQueries::StockDistributionHasColumn(const QString& field) {
    // Only settings of the 库存分布状况表 layout count.
    return m_db.exists(QStringLiteral("SELECT 1 FROM 表格显示 WHERE 表名 = '库存分布状况表' AND 字段 = ?"),
                       {field});
}

bool StockQueries::ClearStockDistributionColumns() {
    try {
        // A DbError becomes false instead of propagating.
        m_db.exec(QStringLiteral("DELETE FROM 表格显示 WHERE 表名 = '库存分布状况表'"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

QList<StockSummaryRow> StockQueries::CurrentStockWithSummary(int year, int period, int warehouseID,
                                                             int productID) {
    // A warehouse or product of 0 means all, and each filter's bind follows year and period, in
    // the order its placeholder is appended.
    QString where;
    QVariantList binds{year, period};
    if (warehouseID != 0) {
        where += QStringLiteral(" AND c.仓库ID = ?");
        binds << warehouseID;
    }
    if (productID != 0) {
        where += QStringLiteral(" AND c.货品ID = ?");
        binds << productID;
    }
    QList<StockSummaryRow> rows;
    // The LEFT JOIN keeps stock with no summary row for that period, whose period figures come
    // back as 0.
    for (const QSqlRecord& r :
         m_db.rows(QStringLiteral(
                       "SELECT c.仓库名称, c.货品编号, c.货品名称, c.数量, c.金额, COALESCE(s.期初数量, 0), "
                       "COALESCE(s.期初金额, 0), COALESCE(s.入库数量, 0), COALESCE(s.入库金额, 0), "
                       "COALESCE(s.出库数量, 0), COALESCE(s.出库金额, 0) "
                       "FROM view当前库存表 c LEFT JOIN 库存汇总表 s ON s.仓库ID = c.仓库ID AND s.货品ID = "
                       "c.货品ID "
                       "AND s.年度 = ? AND s.期间 = ? WHERE 1 = 1%1 ORDER BY c.仓库ID, c.货品ID")
                       .arg(where),
                   binds)) {
        rows.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                     r.value(3).toDouble(), r.value(4).toDouble(), r.value(5).toDouble(),
                     r.value(6).toDouble(), r.value(7).toDouble(), r.value(8).toDouble(),
                     r.value(9).toDouble(), r.value(10).toDouble()});
    }
    return rows;
}

}  // namespace lanyi
