#pragma once
// The account set's parameters (参数表) and company row (企业信息表), read
// once per unit of work so that a posting does not ask for them per line.

#include <QString>

namespace lanyi {

class Database;

struct Parameters {
    bool allowNegativeStock = false;  // 允许负库存
    bool allowEditOutPrice = false;   // 允许修改出库价
    int decimals = 2;                 // 小数点位数
    bool tradeEnabled = false;        // 启用采购销售财务: purchasing, sales and finance are offered
    bool partnerLastPrice = false;    // 单价取往来单位最近价格: the line dialog proposes it

    // Rounded to the decimals parameter with the shared routine.
    double round(double value) const;

    static Parameters read(Database& db);
};

// Turns purchasing, sales and finance on or off for every workstation of the set.
void setTradeEnabled(Database& db, bool on);

struct RetailSettings {
    int warehouseID = 0;
    QString warehouseName;
    int accountID = 0;
    QString accountName;
    double roundingLimit = 0;
    QString slipHeader;
    QString slipFooter;

    static RetailSettings read(Database& db);
};

QString companyName(Database& db);

// Quantity and price rounded to the book's decimals, the amount their
// rounded product: what every product/quantity/price block shows.
struct LineFigures {
    double quantity = 0;
    double price = 0;
    double amount = 0;
};
LineFigures roundedFigures(const Parameters& params, double quantity, double price);
// The shortest text of a figure, as the boxes show it.
QString figureText(double v);

}  // namespace lanyi
