#pragma once
// What a document's approval moves, as plain data: a document type's posting
// rule turns a loaded document into a plan, and the ledger applies plans. The
// rule knows the document; the ledger knows the stock, partner and account
// books, the valuation, the refusals and the journal.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

#include "data/stockqueries.h"

namespace lanyi {

// Journal codes (库存明细表.IOFlag).
namespace ioflag {
constexpr int StockOut = 0;        // 出库单
constexpr int StockIn = 1;         // 入库单
constexpr int Transfer = 2;        // 调拨单
constexpr int Assembly = 3;        // 组装拆卸单
constexpr int Stocktaking = 4;     // 盘点单
constexpr int PurchaseIn = 5;      // 采购收货单
constexpr int PurchaseReturn = 6;  // 采购退货单
constexpr int SalesOut = 7;        // 销售出货单
constexpr int SalesReturn = 8;     // 销售退货单
constexpr int PosSale = 9;         // 前台销售
constexpr int PosReturn = 10;      // 前台退货
// Clears value left on zero quantity; no purchase or sales report counts it.
constexpr int CostAdjust = 11;
// "期初库存" rows: the opening of a period or of a first movement.
constexpr int OpeningMarker = -1;
}  // namespace ioflag

inline const char* const kCostAdjustType = "成本调整";
inline const char* const kOpeningType = "期初库存";

enum class StockDirection { In, Out };

// How the amount of a stock move is found.
enum class Valuation {
    Given,          // the amount on the move (the line's amount)
    CostAtApproval  // quantity × the unit cost in the warehouse when the move is posted
};

// One movement of one product in one warehouse, with its journal row.
struct StockMove {
    StockDirection direction = StockDirection::In;
    int warehouseID = 0;
    int productID = 0;
    double quantity = 0;
    double amount = 0;     // Valuation::Given
    double unitPrice = 0;  // the journal's 入库单价 / 出库单价 (CostAtApproval: the cost found)
    Valuation valuation = Valuation::Given;
    // Out moves: the negative-stock refusals apply. A sales return or a counter
    // return is never refused, whatever the settings.
    bool refusable = true;

    // Journal columns.
    int ioFlag = 0;
    QString businessType;  // 业务类型
    int headerID = 0;      // 主表ID
    int lineID = 0;        // 子表ID
    int departmentID = 0;
    int partnerID = 0;
    int operatorID = 0;
    int salesmanID = 0;
    double salePrice = 0, saleAmount = 0, saleDiscount = 0;  // 销售单价, 销售金额, 销售折扣
    double returnPrice = 0, returnAmount = 0;                // 退货单价, 退货金额

    // Where the cost found at approval is written back (成本价, 成本金额 of a
    // line); empty for none.
    QString costTable;
    int costLineID = 0;
};

// A change of one partner's receivable and payable (当前应收应付表).
struct PartnerMove {
    int partnerID = 0;
    double receivable = 0;  // added to 应收款
    double payable = 0;     // added to 应付款
};

// A change of one cash or bank account's balance (当前帐户表).
struct AccountMove {
    int accountID = 0;
    double amount = 0;
};

// One row of the money journal (帐户收支明细表).
struct MoneyRow {
    int accountID = 0;
    int partnerID = 0;
    int departmentID = 0;
    int operatorID = 0;
    QString direction;  // 收支: "收入" or "支出"
    QString kind;       // 收支类型
    double income = 0, expense = 0;
    double incomeRoundOff = 0, expenseRoundOff = 0;
    QString memo;
};

// Figures a posting writes back onto its own document, in the posting's
// transaction: a count's book figures on its lines, a total that changed.
// The row is found by its ID.
struct WriteBack {
    QString table;  // "盘点单子表"
    qint64 id = 0;
    QList<std::pair<QString, QVariant>> values;  // column, value
    bool operator==(const WriteBack& o) const = default;
};

struct PostingPlan {
    // Common journal columns.
    QString billNo;
    QDate date;
    // Moves in posting order: each sees the stock the ones before it left.
    QList<StockMove> stock;
    QList<PartnerMove> partners;
    QList<AccountMove> accounts;
    QList<MoneyRow> money;
    // Written before the moves are applied.
    QList<WriteBack> writeBacks;
};

// The closing quantity and amount of products in warehouses (warehouse,
// product) as a posting sees them, in the order asked: what a rule that
// compares with the books (a count) is given to read.
using ClosingFigures = std::function<QList<StockFigure>(const QList<std::pair<int, int>>&)>;

}  // namespace lanyi
