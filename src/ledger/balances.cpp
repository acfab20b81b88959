/*
 * Reads back, from the stock journal (库存明细表) and the money journal (帐户收支明细表), how much each
 * partner's receivable and payable and each account's balance were moved. The result can cover all
 * periods or be limited to one year and period. partnerEffects runs four grouped queries
 * (purchases, sales, payment vouchers, receipt vouchers) and folds them into one map keyed by
 * partner ID. accountEffects sums income minus expense per account. The remaining helpers insert a
 * zeroed row into, or overwrite a row of, 当前帐户表 and 当前应收应付表.
 */
#include "ledger/balances.h"

#include "data/database.h"
#include "ledger/postingplan.h"

namespace lanyi {

namespace {

// Appends the year and period binds only when a period is given, so a caller must add its own
// earlier binds first and place the returned clause after those placeholders. Without a period it
// returns an empty clause and leaves binds untouched, so the query covers every period.
QString periodFilter(const std::optional<PeriodKey>& p, QVariantList& binds) {
    if (!p) return QString();
    binds << p->year << p->period;
    return QStringLiteral(" AND 年度 = ? AND 期间 = ?");
}

// One period of the journal. Its rows were written together, so their IDs lie
// in one range: reading that range in ID order beats looking each row up
// through the period index (the "+" keeps SQLite from doing so).
QString journalPeriodFilter(Database& db, const std::optional<PeriodKey>& p, QVariantList& binds) {
    if (!p) return QString();
    // When no row comes back, the bounds 0 and -1 make BETWEEN match nothing. The year and period
    // are still tested on each row, so an ID range that takes in another period's rows cannot
    // widen the result.
    const auto range =
        db.row(QStringLiteral("SELECT MIN(ID), MAX(ID) FROM 库存明细表 WHERE 年度 = ? AND 期间 = ?"),
               {p->year, p->period});
    // The binds follow the placeholder order of the returned clause: low ID, high ID, year,
    // period.
    binds << (range ? range->value(0).toLongLong() : 0) << (range ? range->value(1).toLongLong() : -1)
          << p->year << p->period;
    return QStringLiteral(" AND ID BETWEEN ? AND ? AND +年度 = ? AND +期间 = ?");
}

}  // namespace

QMap<int, PartnerEffect> partnerEffects(Database& db, std::optional<PeriodKey> period) {
    QMap<int, PartnerEffect> out;
    // The two IOFlag binds come first because IN (?, ?) precedes the %1 filter in the SQL;
    // journalPeriodFilter appends its four binds after them.
    QVariantList b1{ioflag::PurchaseIn, ioflag::PurchaseReturn};
    const QString f1 = journalPeriodFilter(db, period, b1);
    for (const QSqlRecord& r : db.rows(
             QStringLiteral(
                 "SELECT COALESCE(往来单位ID, 0), COALESCE(SUM(入库金额), 0) - COALESCE(SUM(出库金额), 0) "
                 "FROM 库存明细表 WHERE IOFlag IN (?, ?)%1 GROUP BY COALESCE(往来单位ID, 0)")
                 .arg(f1),
             b1)) {
        // For example, partner 7 with a purchase row of 入库金额 1000 and a return row of 出库金额 200
        // gets payable 800.
        out[r.value(0).toInt()].payable += r.value(1).toDouble();
    }
    QVariantList b2{ioflag::SalesOut, ioflag::SalesReturn};
    const QString f2 = journalPeriodFilter(db, period, b2);
    for (const QSqlRecord& r : db.rows(
             QStringLiteral(
                 "SELECT COALESCE(往来单位ID, 0), COALESCE(SUM(销售金额), 0) - COALESCE(SUM(退货金额), 0) "
                 "FROM 库存明细表 WHERE IOFlag IN (?, ?)%1 GROUP BY COALESCE(往来单位ID, 0)")
                 .arg(f2),
             b2)) {
        // operator[] creates the entry on first use, so a partner seen only in sales keeps payable
        // 0 and one seen only in purchases keeps receivable 0.
        out[r.value(0).toInt()].receivable += r.value(1).toDouble();
    }
    // Vouchers only: the counter's rows name no partner's balance.
    QVariantList b3;
    // The money journal is filtered on its own 年度 and 期间 columns, with no ID range.
    const QString f3 = periodFilter(period, b3);
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT COALESCE(往来单位ID, 0), COALESCE(SUM(支出金额), 0) FROM "
                                "帐户收支明细表 WHERE 收支 = '支出' "
                                "AND 单号 IN (SELECT 单号 FROM 付款单)%1 GROUP BY COALESCE(往来单位ID, 0)")
                     .arg(f3),
                 b3)) {
        // Payment vouchers subtract from the payable, so a partner paid more than was purchased
        // ends with a negative payable.
        out[r.value(0).toInt()].payable -= r.value(1).toDouble();
    }
    QVariantList b4;
    const QString f4 = periodFilter(period, b4);
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT COALESCE(往来单位ID, 0), COALESCE(SUM(收入金额), 0) FROM "
                                "帐户收支明细表 WHERE 收支 = '收入' "
                                "AND 单号 IN (SELECT 单号 FROM 收款单)%1 GROUP BY COALESCE(往来单位ID, 0)")
                     .arg(f4),
                 b4)) {
        out[r.value(0).toInt()].receivable -= r.value(1).toDouble();
    }
    // Only the key -1 is removed. Rows whose partner is NULL were mapped to 0 by COALESCE and stay
    // under 0.
    out.remove(-1);  // a voucher without a partner moves no partner
    return out;
}

QMap<int, double> accountEffects(Database& db, std::optional<PeriodKey> period) {
    QMap<int, double> out;
    QVariantList b;
    // The WHERE 1 = 1 lets the period clause, which starts with AND, be appended whether or not it
    // is empty.
    const QString f = periodFilter(period, b);
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT 帐户ID, COALESCE(SUM(收入金额), 0) - COALESCE(SUM(支出金额), 0) "
                                "FROM 帐户收支明细表 WHERE 1 = 1%1 GROUP BY 帐户ID")
                     .arg(f),
                 b)) {
        // For example, account 3 with income 500 and expense 120 gives 380. A NULL 帐户ID group
        // comes out under key 0 through toInt.
        out[r.value(0).toInt()] += r.value(1).toDouble();
    }
    return out;
}

void insertAccountBalanceRow(Database& db, qint64 accountID) {
    // Nothing here checks for an existing row; a duplicate 帐户ID is what checkLedger's
    // one-row-per-key test reports.
    db.exec(QStringLiteral("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, 0)"), {accountID});
}

void insertPartnerBalanceRow(Database& db, qint64 partnerID) {
    db.exec(QStringLiteral("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 0, 0)"), {partnerID});
}

int writeAccountBalance(Database& db, qint64 accountID, double amount) {
    // Overwrites the balance with amount rather than adding to it, and touches nothing when the
    // account has no row.
    return db.execute(QStringLiteral("UPDATE 当前帐户表 SET 金额 = ? WHERE 帐户ID = ?"), {amount, accountID});
}

int writePartnerBalance(Database& db, qint64 partnerID, double receivable, double payable) {
    return db.execute(QStringLiteral("UPDATE 当前应收应付表 SET 应收款 = ?, 应付款 = ? WHERE 单位ID = ?"),
                      {receivable, payable, partnerID});
}

}  // namespace lanyi
