/*
 * Reads the parameter, retail and company rows, each taking the lowest-ID row. Defaults stay when
 * the table has no row. Line figures are rounded with the decimals read.
 */
#include "data/parameters.h"

#include "data/database.h"
#include "data/rounding.h"

namespace lanyi {

double Parameters::round(double value) const {
    return roundHalfAway(value, decimals);
}

Parameters Parameters::read(Database& db) {
    Parameters p;
    auto r = db.row(QStringLiteral(
        "SELECT 允许负库存, 允许修改出库价, 小数点位数, 启用采购销售财务, 单价取往来单位最近价格 FROM 参数表 "
        "ORDER BY ID LIMIT 1"));
    if (!r) return p;
    p.allowNegativeStock = r->value(0).toInt() != 0;
    p.allowEditOutPrice = r->value(1).toInt() != 0;
    // A NULL decimals column keeps the default of 2 rather than becoming 0.
    if (!r->value(2).isNull()) p.decimals = r->value(2).toInt();
    p.tradeEnabled = r->value(3).toInt() != 0;
    p.partnerLastPrice = r->value(4).toInt() != 0;
    return p;
}

void setTradeEnabled(Database& db, bool on) {
    // There is no WHERE clause, so every row of 参数表 is updated, not only the one read.
    db.exec(QStringLiteral("UPDATE 参数表 SET 启用采购销售财务 = ?"), {on ? 1 : 0});
}

RetailSettings RetailSettings::read(Database& db) {
    RetailSettings s;
    auto r = db.row(QStringLiteral("SELECT * FROM view参数表 ORDER BY ID LIMIT 1"));
    if (!r) return s;
    s.warehouseID = fieldInt(*r, "零售仓库ID");
    s.warehouseName = fieldText(*r, "零售仓库");
    s.accountID = fieldInt(*r, "零售帐户ID");
    s.accountName = fieldText(*r, "零售帐户");
    s.roundingLimit = fieldDouble(*r, "抹零限额");
    s.slipHeader = fieldText(*r, "小票头");
    s.slipFooter = fieldText(*r, "小票尾");
    return s;
}

QString companyName(Database& db) {
    return db.scalar(QStringLiteral("SELECT 公司名称 FROM 企业信息表 ORDER BY ID LIMIT 1")).toString();
}

LineFigures roundedFigures(const Parameters& params, double quantity, double price) {
    LineFigures f;
    f.quantity = params.round(quantity);
    f.price = params.round(price);
    // The product is taken of the already rounded values. For example, with 2 decimals, quantity 3
    // and price 0.333 give price 0.33 and amount 0.99, not 1.00.
    f.amount = params.round(f.quantity * f.price);
    return f;
}

QString figureText(double v) {
    // The 'g' format with 15 significant digits drops trailing zeros, so 2.50 shows as 2.5.
    return QString::number(v, 'g', 15);
}

}  // namespace lanyi
