#include "ledger/ledger.h"

#include <QDate>
#include <algorithm>
#include <cmath>

#include "data/database.h"
#include "data/refusal.h"
#include "ledger/batch.h"
#include "ledger/costing.h"

namespace lanyi {

namespace {

PostingHook& hookSlot() {
    static PostingHook h;
    return h;
}

QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

const QString kSummaryColumns = QStringLiteral(
    "ID, 仓库ID, 货品ID, 期初数量, 期初金额, 入库数量, 入库金额, 出库数量, 出库金额, 结存数量, 结存金额");

}  // namespace

void setPostingHook(PostingHook hook) {
    hookSlot() = std::move(hook);
}

void postingStep(const QString& step, Database& db) {
    if (hookSlot()) hookSlot()(step, db);
}

Ledger::Ledger(Database& db, const Parameters& params, int year, int period)
    : m_db(db), m_params(params), m_year(year), m_period(period), m_date(QDate::currentDate()) {}

bool Ledger::isZero(double v) const {
    return r(v) == 0.0;
}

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
    // One statement per warehouse and chunk; rows come back (and are locked) in product order.
    int i = 0;
    while (i < missing.size()) {
        const int w = missing[i].warehouseID;
        QVariantList binds{m_year, m_period, w};
        QStringList marks;
        int j = i;
        // Short lists on SQLite, whose driver is slow with many values in one statement.
        const int most = m_db.isPostgres() ? 1000 : 64;
        while (j < missing.size() && missing[j].warehouseID == w && marks.size() < most) {
            binds << missing[j].productID;
            marks << QStringLiteral("?");
            ++j;
        }
        for (int k = i; k < j; ++k) {
            State s;
            s.key = missing[k];
            m_states.insert(missing[k], s);
        }
        const QString sql =
            QStringLiteral(
                "SELECT %1 FROM 库存汇总表 WHERE 年度 = ? AND 期间 = ? AND 仓库ID = ? AND 货品ID IN (%2) "
                "ORDER BY 货品ID%3")
                .arg(kSummaryColumns, marks.join(','), forUpdate);
        for (const QSqlRecord& rec : m_db.runRows(sql, binds)) {
            State& s = m_states[Key{rec.value(1).toInt(), rec.value(2).toInt()}];
            s.summaryID = rec.value(0).toLongLong();
            s.openQty = rec.value(3).toDouble();
            s.openAmt = rec.value(4).toDouble();
            s.inQty = rec.value(5).toDouble();
            s.inAmt = rec.value(6).toDouble();
            s.outQty = rec.value(7).toDouble();
            s.outAmt = rec.value(8).toDouble();
            s.closeQty = rec.value(9).toDouble();
            s.closeAmt = rec.value(10).toDouble();
        }
        i = j;
    }
}

Ledger::State& Ledger::state(int warehouseID, int productID) {
    const Key k{warehouseID, productID};
    auto it = m_states.find(k);
    if (it == m_states.end()) {
        lock({k});
        it = m_states.find(k);
    }
    if (!m_order.contains(k)) m_order << k;
    return *it;
}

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

double Ledger::lastKnownCost(State& s) {
    if (!s.lastInCost) s.lastInCost = lastKnownUnitCost(m_db, m_params, s.key.warehouseID, s.key.productID);
    return std::max(0.0, *s.lastInCost);
}

double Ledger::unitCost(int warehouseID, int productID) {
    State& s = state(warehouseID, productID);
    // Stock whose value went below zero (receipts into negative stock) has no
    // average worth the name: it is valued like negative stock.
    if (!isZero(s.closeQty) && s.closeQty > 0 && s.closeAmt >= 0) return r(s.closeAmt / s.closeQty);
    return lastKnownCost(s);
}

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

void Ledger::clearZeroQuantity(State& s, const QString& billNo, const StockMove* cause) {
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
        if (m.valuation == Valuation::CostAtApproval) {
            price = unitCost(m.warehouseID, m.productID);
            a = r(q * price);
            m_costs << CostWrite{m.costTable, m.costLineID, price, a};
        }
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
        clearZeroQuantity(s, plan.billNo, &m);
        if (m.direction == StockDirection::Out && m.refusable) {
            if (s.closeQty < 0 && !m_params.allowNegativeStock) {
                throw Refusal(QStringLiteral("审核将导致负库存数量，不能进行审核!"));
            }
            if (s.closeAmt < 0 && (!m_params.allowNegativeStock || s.closeQty >= 0)) {
                throw Refusal(QStringLiteral("审核将导致负库存金额，不能进行审核!"));
            }
        }
    }
    write();
    applyPartners(plan.partners, 1);
    applyAccounts(plan.accounts, 1);
    insertMoney(plan);
}

void Ledger::takeBack(const QString& billNo, const QList<int>& ioFlags, const PostingPlan& balances) {
    QList<int> codes = ioFlags;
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
        if (m_states.value(k).summaryID == 0) {
            throw Refusal(QStringLiteral("单据的库存汇总记录已不存在，不能进行反审核!"));
        }
        if (!m_order.contains(k)) m_order << k;
        Net& n = net[k];
        n.inQty += rec.value(2).toDouble();
        n.inAmt += rec.value(3).toDouble();
        n.outQty += rec.value(4).toDouble();
        n.outAmt += rec.value(5).toDouble();
    }
    for (const Key& k : m_order) {
        State& s = m_states[k];
        const Net n = net.value(k);
        s.inQty = r(s.inQty - n.inQty);
        s.inAmt = r(s.inAmt - n.inAmt);
        s.outQty = r(s.outQty - n.outQty);
        s.outAmt = r(s.outAmt - n.outAmt);
        s.closeQty = r(s.closeQty - n.inQty + n.outQty);
        s.closeAmt = r(s.closeAmt - n.inAmt + n.outAmt);
        s.dirty = true;
        // What is left on zero quantity now is a movement of its own, not the document's.
        clearZeroQuantity(s, QString(), nullptr);
        // Taking back receipts lowers the stock: the same refusals as for an issue.
        const bool lowers = r(n.inQty - n.outQty) > 0 || r(n.inAmt - n.outAmt) > 0;
        if (lowers) {
            if (s.closeQty < 0 && !m_params.allowNegativeStock) {
                throw Refusal(QStringLiteral("反审核将导致负库存数量，不能进行反审核!"));
            }
            if (s.closeAmt < 0 && (!m_params.allowNegativeStock || s.closeQty >= 0)) {
                throw Refusal(QStringLiteral("反审核将导致负库存金额，不能进行反审核!"));
            }
        }
    }
    m_db.run(QStringLiteral("DELETE FROM 库存明细表 WHERE %1").arg(where), binds);
    write();
    applyPartners(balances.partners, -1);
    applyAccounts(balances.accounts, -1);
    if (!balances.money.isEmpty())
        m_db.run(QStringLiteral("DELETE FROM 帐户收支明细表 WHERE 单号 = ?"), {billNo});
}

void Ledger::write() {
    QList<QVariantList> inserts, updates, current, openings;
    for (const Key& k : m_order) {
        const State& s = m_states[k];
        if (!s.dirty) continue;
        const QVariantList figures{r(s.openQty), r(s.openAmt), r(s.inQty),    r(s.inAmt),
                                   r(s.outQty),  r(s.outAmt),  r(s.closeQty), r(s.closeAmt)};
        if (s.created) {
            inserts << (QVariantList{m_year, m_period, k.warehouseID, k.productID} + figures);
            openings << QVariantList{k.warehouseID, k.productID};
        } else {
            updates << (QVariantList{s.summaryID} + figures.mid(2));
        }
        current << QVariantList{k.warehouseID, k.productID, r(s.closeQty), r(s.closeAmt)};
    }
    if (!inserts.isEmpty()) {
        batchInsert(
            m_db,
            QStringLiteral(
                "INSERT INTO 库存汇总表 (年度, 期间, 仓库ID, 货品ID, 期初数量, 期初金额, 入库数量, 入库金额, "
                "出库数量, 出库金额, 结存数量, 结存金额) VALUES "),
            QString(), inserts);
        // A zero opening-stock entry for each first movement, unless the entry is there.
        int sort = 0;
        {
            QSqlQuery& q = m_db.run(QStringLiteral("SELECT COALESCE(MAX(排序), 0) FROM 期初库存表"));
            if (q.next()) sort = q.value(0).toInt();
            q.finish();
        }
        QList<QVariantList> rows;
        for (const QVariantList& o : openings) rows << QVariantList{o[0], o[1], ++sort};
        batchSelectInsert(
            m_db,
            QStringLiteral("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) "
                           "SELECT v.column1, v.column2, 0, 0, 0, v.column3 FROM (VALUES "),
            QStringLiteral(") AS v WHERE NOT EXISTS (SELECT 1 FROM 期初库存表 o WHERE o.仓库ID = v.column1 "
                           "AND o.货品ID = v.column2)"),
            {QStringLiteral("INTEGER"), QStringLiteral("INTEGER"), QStringLiteral("INTEGER")}, rows);
    }
    if (!updates.isEmpty()) {
        batchUpdate(
            m_db,
            QStringLiteral(
                "UPDATE 库存汇总表 SET 入库数量 = v.column2, 入库金额 = v.column3, 出库数量 = v.column4, "
                "出库金额 = v.column5, 结存数量 = v.column6, 结存金额 = v.column7 FROM (VALUES "),
            QStringLiteral(") AS v WHERE 库存汇总表.ID = v.column1"),
            {QStringLiteral("BIGINT"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
             QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION"),
             QStringLiteral("DOUBLE PRECISION"), QStringLiteral("DOUBLE PRECISION")},
            updates);
    }
    if (!current.isEmpty()) {
        batchInsert(
            m_db, QStringLiteral("INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) VALUES "),
            QStringLiteral(
                " ON CONFLICT (仓库ID, 货品ID) DO UPDATE SET 数量 = excluded.数量, 金额 = excluded.金额"),
            current);
    }
    if (!m_journal.isEmpty()) {
        QList<QVariantList> rows;
        rows.reserve(m_journal.size());
        const QVariant date = sqlDate(m_date);
        for (const JournalRow& j : m_journal) {
            if (j.marker) {
                rows << QVariantList{m_year,      m_period,
                                     0,           0,
                                     j.ioFlag,    j.businessType,
                                     nullText(),  sqlDate(QDate()),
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
        batchInsert(
            m_db,
            QStringLiteral(
                "INSERT INTO 库存明细表 (年度, 期间, 主表ID, 子表ID, IOFlag, 业务类型, 单号, 日期, 部门ID, "
                "仓库ID, "
                "操作员ID, 往来单位ID, 货品ID, 业务员ID, 入库数量, 入库单价, 入库金额, 出库数量, 出库单价, "
                "出库金额, "
                "销售单价, 销售金额, 销售折扣, 退货单价, 退货金额, 结存数量, 结存单价, 结存金额) VALUES "),
            QString(), rows);
    }
    for (const CostWrite& c : m_costs) {
        if (c.table.isEmpty()) continue;
        m_db.run(QStringLiteral("UPDATE %1 SET 成本价 = ?, 成本金额 = ? WHERE ID = ?").arg(c.table),
                 {c.price, c.amount, c.lineID});
    }
    for (const Key& k : m_order) {
        State& s = m_states[k];
        if (s.created) {
            s.created = false;
            s.summaryID = -1;
        }
        s.dirty = false;
    }
    m_order.clear();
    m_journal.clear();
    m_costs.clear();
}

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
        if (rows.isEmpty()) {
            m_db.run(QStringLiteral("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, ?, ?)"),
                     {m.partnerID, r(sign * m.receivable), r(sign * m.payable)});
        } else {
            m_db.run(QStringLiteral("UPDATE 当前应收应付表 SET 应收款 = ?, 应付款 = ? WHERE 单位ID = ?"),
                     {r(rows[0].value(0).toDouble() + sign * m.receivable),
                      r(rows[0].value(1).toDouble() + sign * m.payable), m.partnerID});
        }
    }
}

void Ledger::applyAccounts(const QList<AccountMove>& moves, double sign) {
    QMap<int, double> merged;
    for (const AccountMove& m : moves) merged[m.accountID] += m.amount;
    const QString forUpdate = m_db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        auto rows = m_db.runRows(QStringLiteral("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = ?") + forUpdate,
                                 {it.key()});
        if (rows.isEmpty()) {
            m_db.run(QStringLiteral("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, ?)"),
                     {it.key(), r(sign * it.value())});
        } else {
            m_db.run(QStringLiteral("UPDATE 当前帐户表 SET 金额 = ? WHERE 帐户ID = ?"),
                     {r(rows[0].value(0).toDouble() + sign * it.value()), it.key()});
        }
    }
}

void Ledger::insertMoney(const PostingPlan& plan) {
    for (const MoneyRow& m : plan.money) {
        m_db.run(QStringLiteral("INSERT INTO 帐户收支明细表 (年度, 期间, 单号, 日期, 部门ID, 帐户ID, "
                                "往来单位ID, 操作员ID, 收支, "
                                "收支类型, 收入金额, 支出金额, 收入抹零, 支出抹零, 备注) VALUES (?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {m_year, m_period, plan.billNo, sqlDate(m_date), m.departmentID, m.accountID, m.partnerID,
                  m.operatorID, m.direction, m.kind, r(m.income), r(m.expense), r(m.incomeRoundOff),
                  r(m.expenseRoundOff), m.memo});
    }
}

}  // namespace lanyi
