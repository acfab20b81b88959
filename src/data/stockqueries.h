#pragma once
// Prices, stock figures and the code lists documents offer.

#include <QList>
#include <QString>
#include <QStringList>

namespace lanyi {

class Database;

struct StockFigure {
    double quantity = 0;
    double amount = 0;
};

struct StocktakingLine {
    int productID = 0;
    QString number;
    QString name;
    QString unit;
    double bookQuantity = 0;
    double bookAmount = 0;
    double quantity = 0;
    double amount = 0;
    double price = 0;
};

// A row of the current stock with the summary figures of a period.
struct StockSummaryRow {
    QString warehouse;
    QString productNumber;
    QString productName;
    double quantity = 0;
    double amount = 0;
    double openingQuantity = 0;
    double openingAmount = 0;
    double inQuantity = 0;
    double inAmount = 0;
    double outQuantity = 0;
    double outAmount = 0;
};

enum class Direction { In = 1, Out = 2 };

class StockQueries {
public:
    explicit StockQueries(Database& db, int decimals = 2) : m_db(db), m_decimals(decimals) {}

    double GetPurchasePrice(int productID);
    double GetWholesalePrice(int productID);
    double GetRetailPrice(int productID);
    StockFigure GetStock(int warehouseID, int productID);
    // Amount ÷ quantity of the current stock, rounded; 0 where there is none.
    double GetStockUnitCost(int productID, int warehouseID);
    QList<StocktakingLine> FillStocktakingLines(int warehouseID);
    // The current stock, by warehouse and product, with the period's opening,
    // in and out figures (0 where the period has none); a warehouse or a
    // product ID of 0 means every one.
    QList<StockSummaryRow> CurrentStockWithSummary(int year, int period, int warehouseID = 0,
                                                   int productID = 0);

    // The names of 出入库类型表 (入库 / 出库) and 收支类型表 (收入 / 支出).
    QStringList LoadIOTypes(Direction direction);
    QStringList GetSZTypes(Direction direction);

    // The stored columns of the stock distribution report.
    bool StockDistributionHasColumn(const QString& field);
    bool ClearStockDistributionColumns();

private:
    double firstPrice(const QString& column, int productID);
    Database& m_db;
    int m_decimals;
};

}  // namespace lanyi
