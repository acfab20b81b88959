/*
 * Posts a document's stock, partner, account and money effects into the books for one year and
 * period, and takes a bill's effects back. Per warehouse-and-product State records are read once
 * from the stock summary by lock, which sorts the keys and locks the rows on PostgreSQL. post and
 * takeBack change those records and queue journal rows and cost writes; write then flushes each
 * dirty record in the order it was touched and empties the queues. Partner and account balances
 * are read, checked and written after that, and any figure out of range or any forbidden negative
 * stock throws a Refusal.
 */
#include "ledger/ledger.h"

#include <QDate>
#include <algorithm>
#include <cmath>

#include "data/database.h"
#include "data/figures.h"
#include "data/refusal.h"
#include "ledger/batch.h"
#include "ledger/costing.h"

namespace lanyi {

namespace {

// One hook for the whole process, kept in a function-local static; setPostingHook replaces it and
// postingStep calls it only when one is set.
PostingHook& hookSlot() {
    static PostingHook h;
    return h;
}

// A null QVariant that still carries the string type, bound where a journal row's bill number must
// be NULL.
QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

// The column order fixes the value indexes lock reads: 0 is the ID, 1 and 2 the key, and 3 to 10
// the opening, in, out and closing figures.
const QString kSummaryColumns = QStringLiteral(
    "ID, 仓库ID, 货品ID, 期初数量, 期初金额, 入库数量, 入库金额, 出库数量, 出库金额, 结存数量, 结存金额");

}  // namespace

void setPostingHook(PostingHook hook) {
    hookSlot() = std::move(hook);
}

// post and takeBack call this with "stock-locked" once their stock rows are locked and before any
// figure changes.
void postingStep(const QString& step, Database& db) {
    if (hookSlot()) hookSlot()(step, db);
}

// The range limit is found once from the decimals; the date is only a default until post sets the
// plan's date.
Ledger::Ledger(Database& db, const Parameters& params, int year, int period)
    : m_db(db),
      m_params(params),
      m_limit(figureLimit(params.decimals)),
      m_year(year),
      m_period(period),
      m_date(QDate::currentDate()) {}

bool Ledger::isZero(double v) const {
    return r(v) == 0.0;
}

// The test is strict, so a value equal to the limit is refused, as is an infinity or NaN.
void Ledger::requireStockFigure(const Key& k, const char* column, double value) const {
    // figureInRange, with the limit found once: this runs for every move.
    if (std::isfinite(value) && std::fabs(value) < m_limit) return;
    // Only a refusal pays for the names.
    throw Refusal(*figureProblem(
        stockRowName(m_db, k.warehouseID, k.productID) + QStringLiteral("的") + QString::fromUtf8(column),
        value, m_params.decimals));
}

// Checks the six figures a move can change; the opening figures are not checked here.
void Ledger::requireStockFigures(const State& s) const {
    const std::pair<const char*, double> figures[] = {{"入库数量", s.inQty},    {"入库金额", s.inAmt},
                                                      {"出库数量", s.outQty},   {"出库金额", s.outAmt},
                                                      {"结存数量", s.closeQty}, {"结存金额", s.closeAmt}};
    for (const auto& [column, value] : figures) requireStockFigure(s.key, column, value);
}

// Sorting by warehouse, then product, gives every caller the same lock order. Duplicates and keys
// already cached are dropped, so each key is read and locked at most once per Ledger.
void Ledger::lock(QList<Key> keys) {
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.warehouseID != b.warehouseID ? a.warehouseID < b.warehouseID : a.productID < b.productID;
    });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QList<Key> missing;
    for (const Key& k : keys) {
        if (!m_states.contains(k)) missing << k;
    }
    const QString forUpdate = m_db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    // One statement per warehouse (and chunk on SQLite); rows come back (and
    // are locked) in product order.
    int i = 0;
    // Consecutive keys of one warehouse form one statement, capped at 64 products on SQLite.
    // Example: keys (1,5), (1,7) and (2,3) give two statements, one for warehouse 1 with products
    // 5 and 7 and one for warehouse 2 with product 3.
    while (i < missing.size()) {
        const int w = missing[i].warehouseID;
        QList<int> products;
        int j = i;
        // Short lists on SQLite, whose driver is slow with many values in one statement.
        const int most = m_db.isPostgres() ? int(missing.size()) : 64;
        while (j < missing.size() && missing[j].warehouseID == w && products.size() < most) {
            products << missing[j].productID;
            ++j;
        }
        // Each key gets a default State first, so a key without a summary row stays cached with
        // summaryID 0. post and takeBack read that as having no row in this period.
        for (int k = i; k < j; ++k) {
            State s;
            s.key = missing[k];
            m_states.insert(missing[k], s);
        }
        // inList appends the product binds after year, period and warehouse, matching the order of
        // the placeholders.
        QVariantList binds{m_year, m_period, w};
        const QString sql =
            QStringLiteral(
                "SELECT %1 FROM 库存汇总表 WHERE 年度 = ? AND 期间 = ? AND 仓库ID = ? AND "
                "%2 ORDER BY 货品ID%3")
                .arg(kSummaryColumns, inList(m_db, QStringLiteral("货品ID"), products, binds), forUpdate);
        QSqlQuery& q = m_db.run(sql, binds);
        while (q.next()) {
            State& s = m_states[Key{q.value(1).toInt(), q.value(2).toInt()}];
            s.summaryID = q.value(0).toLongLong();
            s.openQty = q.value(3).toDouble();
            s.openAmt = q.value(4).toDouble();
            s.inQty = q.value(5).toDouble();
            s.inAmt = q.value(6).toDouble();
            s.outQty = q.value(7).toDouble();
            s.outAmt = q.value(8).toDouble();
            s.closeQty = q.value(9).toDouble();
            s.closeAmt = q.value(10).toDouble();
        }
        q.finish();
        i = j;
    }
}

// The ordered flag keeps a key from being listed twice; m_order sets both the write order and
// which records takeBack recomputes.
void Ledger::touch(State& s) {
    if (s.ordered) return;
    s.ordered = true;
    m_order << s.key;
}

// An uncached key is locked on its own here; in post every key is already cached by the earlier
// lock.
Ledger::State& Ledger::state(int warehouseID, int productID) {
    const Key k{warehouseID, productID};
    auto it = m_states.find(k);
    if (it == m_states.end()) {
        lock({k});
        it = m_states.find(k);
    }
    touch(*it);
    return *it;
}

// Marks the record as new, so write inserts its summary row and an opening-stock entry. It also
// queues an opening marker journal row, which write stores with zeros, no bill number and no date.
// The -1 ID stops a later move on this key in the same plan from repeating this step or hitting
// the no-row refusal.
void Ledger::firstMovement(State& s, const StockMove& m) {
    s.created = true;
    s.summaryID = -1;  // exists from now on; inserted when written
    JournalRow j;
    j.marker = true;
    j.ioFlag = ioflag::OpeningMarker;
    j.businessType = QString::fromUtf8(kOpeningType);
    j.warehouseID = s.key.warehouseID;
    j.productID = s.key.productID;
    m_journal << j;
    Q_UNUSED(m);
}

// Reads from the database at most once per record and keeps the result in lastInCost, which post
// overwrites after each receipt that carries a value.
double Ledger::lastKnownCost(State& s) {
    if (!s.lastInCost) s.lastInCost = lastKnownUnitCost(m_db, m_params, s.key.warehouseID, s.key.productID);
    return std::max(0.0, *s.lastInCost);
}

// Example: a closing of 4 units at 10.00 gives 2.5 after r; a closing of zero or fewer units, or
// one with a negative value, falls back to the last known cost. The figures already include moves
// applied earlier in the same plan.
double Ledger::unitCost(int warehouseID, int productID) {
    State& s = state(warehouseID, productID);
    // Stock whose value went below zero (receipts into negative stock) has no
    // average worth the name: it is valued like negative stock.
    if (!isZero(s.closeQty) && s.closeQty > 0 && s.closeAmt >= 0) return r(s.closeAmt / s.closeQty);
    return lastKnownCost(s);
}

// Returns one figure per input pair, in input order and including duplicates. A pair with no
// summary row yields zero quantity and zero value from its default State. Nothing is touched, so
// these keys are not written.
QList<StockFigure> Ledger::closing(const QList<std::pair<int, int>>& warehouseProducts) {
    QList<Key> keys;
    keys.reserve(warehouseProducts.size());
    for (const auto& [w, g] : warehouseProducts) keys << Key{w, g};
    lock(keys);
    QList<StockFigure> out;
    out.reserve(keys.size());
    for (const Key& k : keys) {
        const State& s = m_states[k];
        out << StockFigure{r(s.closeQty), r(s.closeAmt)};
    }
    return out;
}

// Keeps the rule that zero quantity carries no value. A leftover value on zero quantity becomes a
// cost-adjust journal row that moves it in or out, so opening + in − out still equals closing.
void Ledger::clearZeroQuantity(State& s, const QString& billNo, const StockMove* cause) {
    // A nonzero quantity leaves the record alone; on zero quantity, a value that is zero after r
    // is only dropped and gets no journal row.
    if (!isZero(s.closeQty) || isZero(s.closeAmt)) {
        if (isZero(s.closeQty)) s.closeAmt = 0;
        return;
    }
    JournalRow j;
    j.ioFlag = ioflag::CostAdjust;
    j.businessType = QString::fromUtf8(kCostAdjustType);
    j.billNo = billNo;
    j.warehouseID = s.key.warehouseID;
    j.productID = s.key.productID;
    if (cause) {
        j.headerID = cause->headerID;
        j.lineID = cause->lineID;
        j.departmentID = cause->departmentID;
        j.operatorID = cause->operatorID;
        j.partnerID = cause->partnerID;
        j.salesmanID = cause->salesmanID;
    }
    // Example: quantity 0 and value −3 give an adjust row with inAmt 3, and the summary's in-value
    // rises by 3; value 2 gives outAmt 2 instead.
    if (s.closeAmt < 0) {
        j.inAmt = -s.closeAmt;  // adds the missing value
        s.inAmt = r(s.inAmt + j.inAmt);
    } else {
        j.outAmt = s.closeAmt;  // takes the value left over away
        s.outAmt = r(s.outAmt + j.outAmt);
    }
    s.closeQty = 0;
    s.closeAmt = 0;
    m_journal << j;
}

// All the plan's keys are locked in one sorted pass before any change. The moves are then applied
// in plan order, so each move sees the effect of the earlier ones.
void Ledger::post(const PostingPlan& plan) {
    m_date = plan.date.isValid() ? plan.date : QDate::currentDate();
    QList<Key> keys;
    for (const StockMove& m : plan.stock) keys << Key{m.warehouseID, m.productID};
    lock(keys);
    postingStep(QStringLiteral("stock-locked"), m_db);

    for (const StockMove& m : plan.stock) {
        State& s = state(m.warehouseID, m.productID);
        const double q = r(m.quantity);
        double a = r(m.amount);
        double price = m.unitPrice;
        // The cost comes from the record as the earlier moves left it. Example: 3 units at an
        // average of 2.5 give an amount of 7.5, and the line's cost is queued for writeCosts.
        if (m.valuation == Valuation::CostAtApproval) {
            price = unitCost(m.warehouseID, m.productID);
            a = r(q * price);
            m_costs << CostWrite{m.costTable, m.costLineID, price, a};
        }
        // An issue from a key with no summary row in this period is refused before anything is
        // queued for it, when negative stock is off and the move is refusable.
        if (m.direction == StockDirection::Out && s.summaryID == 0 && m.refusable &&
            !m_params.allowNegativeStock) {
            throw Refusal(QStringLiteral("系统不允许产生负库存，审核失败！"));
        }
        if (s.summaryID == 0) firstMovement(s, m);
        JournalRow j;
        j.ioFlag = m.ioFlag;
        j.businessType = m.businessType;
        j.billNo = plan.billNo;
        j.headerID = m.headerID;
        j.lineID = m.lineID;
        j.departmentID = m.departmentID;
        j.warehouseID = m.warehouseID;
        j.operatorID = m.operatorID;
        j.partnerID = m.partnerID;
        j.productID = m.productID;
        j.salesmanID = m.salesmanID;
        j.salePrice = r(m.salePrice);
        j.saleAmt = r(m.saleAmount);
        j.saleDiscount = m.saleDiscount;
        j.returnPrice = r(m.returnPrice);
        j.returnAmt = r(m.returnAmount);
        if (m.direction == StockDirection::In) {
            s.inQty = r(s.inQty + q);
            s.inAmt = r(s.inAmt + a);
            s.closeQty = r(s.closeQty + q);
            s.closeAmt = r(s.closeAmt + a);
            j.inQty = q;
            j.inPrice = r(price);
            j.inAmt = a;
            // Only a receipt of a positive quantity with a nonzero value updates the cached cost,
            // matching the filter lastKnownUnitCost applies to the journal.
            if (q > 0 && !isZero(a)) s.lastInCost = r(a / q);
        } else {
            s.outQty = r(s.outQty + q);
            s.outAmt = r(s.outAmt + a);
            s.closeQty = r(s.closeQty - q);
            s.closeAmt = r(s.closeAmt - a);
            j.outQty = q;
            j.outPrice = r(price);
            j.outAmt = a;
        }
        s.dirty = true;
        m_journal << j;
        // The journal row's running balance is the stock as this move leaves it.
        const double runningPrice = isZero(s.closeQty) ? 0.0 : r(s.closeAmt / s.closeQty);
        // This runs before the refusals, so an issue that empties the quantity has its leftover
        // value cleared first and is then judged on 0 and 0.
        clearZeroQuantity(s, plan.billNo, &m);
        if (m.direction == StockDirection::Out && m.refusable) {
            if (s.closeQty < 0 && !m_params.allowNegativeStock) {
                throw Refusal(QStringLiteral("审核将导致负库存数量，不能进行审核!"));
            }
            // A negative value is refused when negative stock is off, and also when it is on but
            // the quantity is not negative. Example: with negative stock on, 3 units at −1 is
            // refused while −2 units at −5 passes.
            if (s.closeAmt < 0 && (!m_params.allowNegativeStock || s.closeQty >= 0)) {
                throw Refusal(QStringLiteral("审核将导致负库存金额，不能进行审核!"));
            }
        }
        // A row sets only one side's price and amount, so each sum is that side's figure.
        requireStockFigure(s.key, m.direction == StockDirection::In ? "入库单价" : "出库单价",
                           j.inPrice + j.outPrice);
        requireStockFigure(s.key, m.direction == StockDirection::In ? "入库金额" : "出库金额",
                           j.inAmt + j.outAmt);
        requireStockFigure(s.key, "结存单价", runningPrice);
        requireStockFigures(s);
    }
    // The stock is flushed first; the balances are then applied with sign 1, and the money rows
    // are inserted last.
    write();
    applyPartners(plan.partners, 1);
    applyAccounts(plan.accounts, 1);
    insertMoney(plan);
}

// Reads the bill's journal rows for the given IO flags, nets them per key and subtracts the net
// from each record. It then deletes the rows, flushes the records and reverses the given plan's
// balances with sign −1.
void Ledger::takeBack(const QString& billNo, const QList<int>& ioFlags, const PostingPlan& balances) {
    QList<int> codes = ioFlags;
    // Cost-adjust rows that post wrote under this bill number are taken back too; adjust rows
    // written here carry no bill number.
    codes << ioflag::CostAdjust;
    QStringList marks;
    QVariantList binds{billNo};
    for (int c : codes) {
        marks << QStringLiteral("?");
        binds << c;
    }
    const QString where = QStringLiteral("单号 = ? AND IOFlag IN (%1)").arg(marks.join(','));
    const QList<QSqlRecord> rows =
        m_db.runRows(QStringLiteral("SELECT 仓库ID, 货品ID, 入库数量, 入库金额, 出库数量, 出库金额 FROM "
                                    "库存明细表 WHERE %1 ORDER BY ID")
                         .arg(where),
                     binds);
    QList<Key> keys;
    for (const QSqlRecord& rec : rows) keys << Key{rec.value(0).toInt(), rec.value(1).toInt()};
    lock(keys);
    postingStep(QStringLiteral("stock-locked"), m_db);

    // All of the document's rows together, then the final figures are judged.
    struct Net {
        double inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
    };
    QHash<Key, Net> net;
    for (const QSqlRecord& rec : rows) {
        const Key k{rec.value(0).toInt(), rec.value(1).toInt()};
        State& s = m_states[k];
        // Every row's key needs a summary row in the ledger's year and period; otherwise the whole
        // take-back is refused before any figure changes.
        if (s.summaryID == 0) {
            throw Refusal(QStringLiteral("单据的库存汇总记录已不存在，不能进行反审核!"));
        }
        touch(s);
        Net& n = net[k];
        n.inQty += rec.value(2).toDouble();
        n.inAmt += rec.value(3).toDouble();
        n.outQty += rec.value(4).toDouble();
        n.outAmt += rec.value(5).toDouble();
    }
    // Every touched record is recomputed, including any touched earlier and not yet written; a key
    // with none of this bill's rows nets to zero.
    for (const Key& k : m_order) {
        State& s = m_states[k];
        const Net n = net.value(k);
        s.inQty = r(s.inQty - n.inQty);
        s.inAmt = r(s.inAmt - n.inAmt);
        s.outQty = r(s.outQty - n.outQty);
        s.outAmt = r(s.outAmt - n.outAmt);
        // Example: taking back a receipt of 5 units at 10 lowers both the in-quantity and the
        // closing quantity by 5, and both the in-value and the closing value by 10.
        s.closeQty = r(s.closeQty - n.inQty + n.outQty);
        s.closeAmt = r(s.closeAmt - n.inAmt + n.outAmt);
        s.dirty = true;
        // What is left on zero quantity now is a movement of its own, not the document's.
        clearZeroQuantity(s, QString(), nullptr);
        // Taking back receipts lowers the stock: the same refusals as for an issue.
        const bool lowers = r(n.inQty - n.outQty) > 0 || r(n.inAmt - n.outAmt) > 0;
        // Net receipts larger than net issues, in quantity or value, mean the stock falls; taking
        // back a pure issue is never refused for negative stock.
        if (lowers) {
            if (s.closeQty < 0 && !m_params.allowNegativeStock) {
                throw Refusal(QStringLiteral("反审核将导致负库存数量，不能进行反审核!"));
            }
            if (s.closeAmt < 0 && (!m_params.allowNegativeStock || s.closeQty >= 0)) {
                throw Refusal(QStringLiteral("反审核将导致负库存金额，不能进行反审核!"));
            }
        }
        requireStockFigures(s);
    }
    m_db.write(QStringLiteral("DELETE FROM 库存明细表 WHERE %1").arg(where), binds);
    write();
    applyPartners(balances.partners, -1);
    applyAccounts(balances.accounts, -1);
    // Money rows are deleted by bill number alone, and only when the given plan holds money rows.
    if (!balances.money.isEmpty())
        m_db.write(QStringLiteral("DELETE FROM 帐户收支明细表 WHERE 单号 = ?"), {billNo});
}

namespace {

using C = RowColumn;

// Matches the rows write builds for new records: year, period, warehouse and product, then the
// eight figures.
const QList<RowColumn>& summaryInsertColumns() {
    static const QList<RowColumn> c{
        {"年度", C::Integer},    {"期间", C::Integer},    {"仓库ID", C::Integer},  {"货品ID", C::Integer},
        {"期初数量", C::Double}, {"期初金额", C::Double}, {"入库数量", C::Double}, {"入库金额", C::Double},
        {"出库数量", C::Double}, {"出库金额", C::Double}, {"结存数量", C::Double}, {"结存金额", C::Double}};
    return c;
}

// The ID plus the six figures after the opening ones, matching figures.mid(2) in write, so the
// opening figures are never updated.
const QList<RowColumn>& summaryUpdateColumns() {
    static const QList<RowColumn> c{{"ID", C::BigInt},       {"入库数量", C::Double}, {"入库金额", C::Double},
                                    {"出库数量", C::Double}, {"出库金额", C::Double}, {"结存数量", C::Double},
                                    {"结存金额", C::Double}};
    return c;
}

// Fed with the closing quantity and value, figures[6] and figures[7] in write.
const QList<RowColumn>& currentColumns() {
    static const QList<RowColumn> c{
        {"仓库ID", C::Integer}, {"货品ID", C::Integer}, {"数量", C::Double}, {"金额", C::Double}};
    return c;
}

// Every column but IOFlag has a default (0 or NULL) and is left out where all
// rows hold it: a stock-out writes 16 of the 28.
const QList<RowColumn>& journalColumns() {
    // The order matches the 28 values write builds for each journal row.
    static const QList<RowColumn> c{
        {"年度", C::Integer, true},    {"期间", C::Integer, true},     {"主表ID", C::Integer, true},
        {"子表ID", C::Integer, true},  {"IOFlag", C::Integer, false},  {"业务类型", C::Text, true},
        {"单号", C::Text, true},       {"日期", C::Date, true},        {"部门ID", C::Integer, true},
        {"仓库ID", C::Integer, true},  {"操作员ID", C::Integer, true}, {"往来单位ID", C::Integer, true},
        {"货品ID", C::Integer, true},  {"业务员ID", C::Integer, true}, {"入库数量", C::Double, true},
        {"入库单价", C::Double, true}, {"入库金额", C::Double, true},  {"出库数量", C::Double, true},
        {"出库单价", C::Double, true}, {"出库金额", C::Double, true},  {"销售单价", C::Double, true},
        {"销售金额", C::Double, true}, {"销售折扣", C::Double, true},  {"退货单价", C::Double, true},
        {"退货金额", C::Double, true}, {"结存数量", C::Double, true},  {"结存单价", C::Double, true},
        {"结存金额", C::Double, true}};
    return c;
}

const QList<RowColumn>& costColumns() {
    static const QList<RowColumn> c{{"ID", C::BigInt}, {"成本价", C::Double}, {"成本金额", C::Double}};
    return c;
}

}  // namespace

// Flushes the dirty records in m_order, then empties the order, journal and cost queues, so each
// post or takeBack writes only its own changes.
void Ledger::write() {
    QList<QVariantList> inserts, updates, current, openings;
    for (const Key& k : m_order) {
        const State& s = m_states[k];
        if (!s.dirty) continue;
        const QVariantList figures{r(s.openQty), r(s.openAmt), r(s.inQty),    r(s.inAmt),
                                   r(s.outQty),  r(s.outAmt),  r(s.closeQty), r(s.closeAmt)};
        // A new record inserts its summary row with all eight figures; an existing record updates
        // its row by summaryID.
        if (s.created) {
            inserts << (QVariantList{m_year, m_period, k.warehouseID, k.productID} + figures);
            openings << QVariantList{k.warehouseID, k.productID};
        } else {
            updates << (QVariantList{s.summaryID} + figures.mid(2));
        }
        current << QVariantList{k.warehouseID, k.productID, figures[6], figures[7]};
    }
    if (!inserts.isEmpty()) {
        insertRows(m_db, QStringLiteral("库存汇总表"), summaryInsertColumns(), inserts);
        // A zero opening-stock entry for each first movement, unless the entry is there.
        int sort = 0;
        {
            QSqlQuery& q = m_db.run(QStringLiteral("SELECT COALESCE(MAX(排序), 0) FROM 期初库存表"));
            if (q.next()) sort = q.value(0).toInt();
            q.finish();
        }
        QList<QVariantList> rows;
        // Sort numbers continue from the table's maximum. Example: with a maximum of 40, two new
        // keys get 41 and 42, even when NOT EXISTS then skips one of them.
        for (const QVariantList& o : openings) rows << QVariantList{o[0], o[1], ++sort};
        batchSelectInsert(
            m_db,
            QStringLiteral("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) "
                           "SELECT v.column1, v.column2, 0, 0, 0, v.column3 FROM (VALUES "),
            QStringLiteral(") AS v WHERE NOT EXISTS (SELECT 1 FROM 期初库存表 o WHERE o.仓库ID = v.column1 "
                           "AND o.货品ID = v.column2)"),
            {QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER")}, rows);
    }
    // PostgreSQL: the summary, current-stock and journal writes go in one round trip.
    QList<Statement> together;
    // On PostgreSQL the helpers gather their statements into together for runTogether; on SQLite a
    // null pointer is passed instead.
    QList<Statement>* pg = m_db.isPostgres() ? &together : nullptr;
    updateRows(m_db, QStringLiteral("库存汇总表"), summaryUpdateColumns(), updates, pg);
    insertRows(m_db, QStringLiteral("当前库存表"), currentColumns(), current,
               QStringLiteral(
                   " ON CONFLICT (仓库ID, 货品ID) DO UPDATE SET 数量 = excluded.数量, 金额 = excluded.金额"),
               pg);
    if (!m_journal.isEmpty()) {
        QList<QVariantList> rows;
        rows.reserve(m_journal.size());
        // Each ordinary row gets the posting date; marker rows get the empty date and zero IDs and
        // figures.
        const QVariant date = sqlDate(m_date);
        const QVariant noDate = sqlDate(QDate());
        for (const JournalRow& j : m_journal) {
            if (j.marker) {
                rows << QVariantList{m_year,      m_period,
                                     0,           0,
                                     j.ioFlag,    j.businessType,
                                     nullText(),  noDate,
                                     0,           j.warehouseID,
                                     0,           0,
                                     j.productID, 0,
                                     0,           0,
                                     0,           0,
                                     0,           0,
                                     0,           0,
                                     0,           0,
                                     0,           0,
                                     0,           0};
                continue;
            }
            // The three running-balance columns are written as 0, and an empty bill number becomes
            // NULL.
            rows << QVariantList{m_year,
                                 m_period,
                                 j.headerID,
                                 j.lineID,
                                 j.ioFlag,
                                 j.businessType,
                                 j.billNo.isEmpty() ? nullText() : QVariant(j.billNo),
                                 date,
                                 j.departmentID,
                                 j.warehouseID,
                                 j.operatorID,
                                 j.partnerID,
                                 j.productID,
                                 j.salesmanID,
                                 j.inQty,
                                 j.inPrice,
                                 j.inAmt,
                                 j.outQty,
                                 j.outPrice,
                                 j.outAmt,
                                 j.salePrice,
                                 j.saleAmt,
                                 j.saleDiscount,
                                 j.returnPrice,
                                 j.returnAmt,
                                 0,
                                 0,
                                 0};
        }
        insertRows(m_db, QStringLiteral("库存明细表"), journalColumns(), rows, QString(), pg);
    }
    runTogether(m_db, together);
    writeCosts();
    // Clearing created makes a later flush update rather than insert; every record also loses its
    // dirty and ordered flags.
    for (const Key& k : m_order) {
        State& s = m_states[k];
        if (s.created) {
            s.created = false;
            s.summaryID = -1;
        }
        s.dirty = false;
        s.ordered = false;
    }
    m_order.clear();
    m_journal.clear();
    m_costs.clear();
}

void Ledger::writeCosts() {
    // Per table, each line once with its last cost: what one update per move in order would leave.
    QStringList tables;
    QHash<QString, QList<QVariantList>> rows;
    QHash<std::pair<QString, int>, qsizetype> at;
    for (const CostWrite& c : m_costs) {
        if (c.table.isEmpty()) continue;
        if (!rows.contains(c.table)) tables << c.table;
        QList<QVariantList>& list = rows[c.table];
        const QVariantList row{c.lineID, c.price, c.amount};
        const auto key = std::pair{c.table, c.lineID};
        if (const auto it = at.constFind(key); it != at.cend()) {
            list[*it] = row;
        } else {
            at.insert(key, list.size());
            list << row;
        }
    }
    for (const QString& t : tables) updateRows(m_db, t, costColumns(), rows[t]);
}

// Each partner's moves are summed first, so its row is read, locked on PostgreSQL and written only
// once.
void Ledger::applyPartners(const QList<PartnerMove>& moves, double sign) {
    QMap<int, PartnerMove> merged;  // in partner order: the lock order
    for (const PartnerMove& m : moves) {
        PartnerMove& t = merged[m.partnerID];
        t.partnerID = m.partnerID;
        t.receivable += m.receivable;
        t.payable += m.payable;
    }
    const QString forUpdate = m_db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    for (const PartnerMove& m : merged) {
        auto rows = m_db.runRows(
            QStringLiteral("SELECT 应收款, 应付款 FROM 当前应收应付表 WHERE 单位ID = ?") + forUpdate,
            {m.partnerID});
        // Example: a receivable of 100, a move of 30 and sign −1 give 70; a missing row counts as
        // 0 and is inserted.
        const double receivable =
            r((rows.isEmpty() ? 0.0 : rows[0].value(0).toDouble()) + sign * m.receivable);
        const double payable = r((rows.isEmpty() ? 0.0 : rows[0].value(1).toDouble()) + sign * m.payable);
        for (const auto& [column, value] : {std::pair{QStringLiteral("应收款"), receivable},
                                            std::pair{QStringLiteral("应付款"), payable}}) {
            // Both new balances are range-checked before either one is written.
            if (!figureInRange(value, m_params.decimals)) {
                throw Refusal(
                    *figureProblem(partnerRowName(m_db, m.partnerID) + QStringLiteral("的") + column, value,
                                   m_params.decimals));
            }
        }
        if (rows.isEmpty()) {
            m_db.write(QStringLiteral("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, ?, ?)"),
                       {m.partnerID, receivable, payable});
        } else {
            m_db.write(QStringLiteral("UPDATE 当前应收应付表 SET 应收款 = ?, 应付款 = ? WHERE 单位ID = ?"),
                       {receivable, payable, m.partnerID});
        }
    }
}

// Works like applyPartners for account balances: amounts are summed per account and visited in
// ascending ID order. Each new balance is the stored one plus sign times the sum, and it is
// range-checked before it is written.
void Ledger::applyAccounts(const QList<AccountMove>& moves, double sign) {
    QMap<int, double> merged;
    for (const AccountMove& m : moves) merged[m.accountID] += m.amount;
    const QString forUpdate = m_db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        auto rows = m_db.runRows(QStringLiteral("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = ?") + forUpdate,
                                 {it.key()});
        const double amount = r((rows.isEmpty() ? 0.0 : rows[0].value(0).toDouble()) + sign * it.value());
        if (!figureInRange(amount, m_params.decimals)) {
            throw Refusal(*figureProblem(accountRowName(m_db, it.key()) + QStringLiteral("的金额"), amount,
                                         m_params.decimals));
        }
        if (rows.isEmpty()) {
            m_db.write(QStringLiteral("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, ?)"),
                       {it.key(), amount});
        } else {
            m_db.write(QStringLiteral("UPDATE 当前帐户表 SET 金额 = ? WHERE 帐户ID = ?"), {amount, it.key()});
        }
    }
}

// Inserts one money-journal row per money line, with the plan's bill number and the date post set;
// takeBack removes these rows by bill number.
void Ledger::insertMoney(const PostingPlan& plan) {
    for (const MoneyRow& m : plan.money) {
        m_db.write(
            QStringLiteral("INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 日期, 部门ID, 帐户ID, "
                           "往来单位ID, 操作员ID, 收支, "
                           "收支类型, 收入金额, 支出金额, 收入抹零, 支出抹零, 备注) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_year, m_period, plan.billNo, sqlDate(m_date), m.departmentID, m.accountID, m.partnerID,
             m.operatorID, m.direction, m.kind, r(m.income), r(m.expense), r(m.incomeRoundOff),
             r(m.expenseRoundOff), m.memo});
    }
}

}  // namespace lanyi
