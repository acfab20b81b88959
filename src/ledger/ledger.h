#pragma once
// The stock, partner and account ledgers, changed only by applying plans.
//
// A Ledger works inside the caller's transaction on one open period. It locks
// the period's summary rows of every warehouse and product a plan touches (in
// warehouse, then product order, so two postings never wait on each other in
// a circle), applies the moves one after the other in memory with the
// valuation and the refusals, and writes the result back in a few statements:
// the summary rows, the current stock, the journal rows in one multi-row
// insert. Every figure written is rounded to the account set's decimals.

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "data/parameters.h"
#include "data/stockqueries.h"
#include "ledger/postingplan.h"

namespace lanyi {

class Database;

// A named step of a posting, for tests that interleave two workstations at
// an exact point: "before-begin", "header-marked", "stock-locked", "posted".
using PostingHook = std::function<void(const QString& step, Database& db)>;
void setPostingHook(PostingHook hook);
void postingStep(const QString& step, Database& db);

class Ledger {
public:
    Ledger(Database& db, const Parameters& params, int year, int period);

    // Posts a plan: the stock moves in order, then the partner and account
    // moves and the money rows. Throws Refusal with the system's message when
    // a move is refused (the caller rolls back), DbError on a database error.
    void post(const PostingPlan& plan);

    // Takes back what a document posted, read from its journal rows (its own
    // codes and its clearing rows), checked on the final figures; the
    // partner and account moves of the plan go back, its money rows go.
    void takeBack(const QString& billNo, const QList<int>& ioFlags, const PostingPlan& balances);

    // The unit cost of a product in a warehouse now: the average of its stock
    // when it holds some, else the last known cost there (see costing).
    double unitCost(int warehouseID, int productID);

    // The closing quantity and amount of products in warehouses as this
    // posting sees them (0 where the period has no summary row), their rows
    // locked in one go: a rule that compares with the books reads them here.
    QList<StockFigure> closing(const QList<std::pair<int, int>>& warehouseProducts);

private:
    struct Key {
        int warehouseID = 0;
        int productID = 0;
        bool operator==(const Key& o) const {
            return warehouseID == o.warehouseID && productID == o.productID;
        }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.warehouseID, k.productID); }

    struct State {
        Key key;
        qint64 summaryID = 0;  // 0: no summary row in the period yet
        bool created = false;  // its first movement happens in this posting
        bool dirty = false;
        bool ordered = false;  // in m_order
        double openQty = 0, openAmt = 0, inQty = 0, inAmt = 0, outQty = 0, outAmt = 0, closeQty = 0,
               closeAmt = 0;
        std::optional<double> lastInCost;  // the cost of the latest receipt posted here
    };

    struct JournalRow {
        int ioFlag = 0;
        QString businessType;
        QString billNo;  // empty: NULL
        int headerID = 0, lineID = 0, departmentID = 0, warehouseID = 0, operatorID = 0, partnerID = 0,
            productID = 0, salesmanID = 0;
        double inQty = 0, inPrice = 0, inAmt = 0, outQty = 0, outPrice = 0, outAmt = 0;
        double salePrice = 0, saleAmt = 0, saleDiscount = 0, returnPrice = 0, returnAmt = 0;
        bool marker = false;
    };

    // A figure a stock row (its summary, current stock or journal rows) would
    // take that the books cannot hold exactly is refused, naming the product
    // and warehouse.
    void requireStockFigure(const Key& k, const char* column, double value) const;
    void requireStockFigures(const State& s) const;
    void lock(QList<Key> keys);
    // Puts the key in m_order, once.
    void touch(State& s);
    State& state(int warehouseID, int productID);
    void firstMovement(State& s, const StockMove& m);
    // Value on zero quantity goes out with a journal row of its own.
    void clearZeroQuantity(State& s, const QString& billNo, const StockMove* cause);
    double lastKnownCost(State& s);
    void write();
    void writeCosts();
    void applyPartners(const QList<PartnerMove>& moves, double sign);
    void applyAccounts(const QList<AccountMove>& moves, double sign);
    void insertMoney(const PostingPlan& plan);
    double r(double v) const { return m_params.round(v); }
    bool isZero(double v) const;

    Database& m_db;
    Parameters m_params;
    double m_limit;  // figureLimit at the set's decimals, found once
    int m_year;
    int m_period;
    QDate m_date;
    QHash<Key, State> m_states;
    QList<Key> m_order;  // keys in the order first touched
    QList<JournalRow> m_journal;
    struct CostWrite {
        QString table;
        int lineID;
        double price, amount;
    };
    QList<CostWrite> m_costs;
};

}  // namespace lanyi
