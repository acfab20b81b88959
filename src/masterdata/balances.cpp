/*
 * Keeps the opening balance rows of accounts and partners. ensureBalanceRow makes a zeroed row
 * when none exists, and the two save functions check each figure against the decimals before
 * writing it through writeBalance. The two list functions read the current views, ordered by code.
 * writeBalance opens its transaction before the go-live check, so the check and the write see the
 * same book state.
 */
#include "masterdata/balances.h"

#include <functional>

#include "data/auditlog.h"
#include "data/bookstate.h"
#include "data/database.h"
#include "data/figures.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "ledger/balances.h"

namespace lanyi {

void ensureBalanceRow(Database& db, BalanceKind kind, qint64 ownerID) {
    const bool account = kind == BalanceKind::Account;
    const QString exists = account ? QStringLiteral("SELECT 1 FROM 当前帐户表 WHERE 帐户ID = ?")
                                   : QStringLiteral("SELECT 1 FROM 当前应收应付表 WHERE 单位ID = ?");
    // The plain existence test skips the transaction in the usual case, where the row is already
    // there; a row made by another workstation between this test and the insert is caught below by
    // its unique key.
    if (db.exists(exists, {ownerID})) return;
    try {
        // The new row is committed in its own transaction, before and apart from any later save of
        // its figures.
        Transaction t(db);
        if (account) {
            insertAccountBalanceRow(db, ownerID);
        } else {
            insertPartnerBalanceRow(db, ownerID);
        }
        t.commit();
    } catch (const DbError& e) {
        // The unique key says another workstation made it first.
        if (!e.isUniqueViolation()) throw;
    }
}

namespace {

// An opening balance is typed before go-live only. Checked inside the write:
// on PostgreSQL the company row is held, so a go-live running on another
// workstation is waited for and then seen (it copies the balances as they
// stand when it claims that row).
void requireBeforeGoLive(Database& db) {
    BookState state(db);
    state.HoldShared();
    if (state.IsQcOver()) throw Refusal(QString::fromUtf8(kBalancesFixedMessage));
}

// Runs the given write inside one transaction after the go-live check. When the write touches
// anything other than exactly one row, it returns false before the log entry is written and before
// commit.
bool writeBalance(Database& db, const std::function<int()>& write, const AuditEntry* log) {
    Transaction t(db);
    requireBeforeGoLive(db);
    if (write() != 1) return false;
    writeLogEntry(db, log);
    t.commit();
    return true;
}

}  // namespace

bool saveAccountBalance(Database& db, qint64 accountID, double amount, const Parameters& p,
                        const AuditEntry* log) {
    // The figure is checked before any transaction opens, so an unfit amount is refused without
    // touching the database; the value written is then rounded to p.decimals.
    requireFigure(QStringLiteral("金额"), amount, p.decimals);
    return writeBalance(
        db, [&] { return writeAccountBalance(db, accountID, p.round(amount)); }, log);
}

bool savePartnerBalance(Database& db, qint64 partnerID, double receivable, double payable,
                        const Parameters& p, const AuditEntry* log) {
    requireFigure(QStringLiteral("应收款"), receivable, p.decimals);
    requireFigure(QStringLiteral("应付款"), payable, p.decimals);
    return writeBalance(
        db, [&] { return writePartnerBalance(db, partnerID, p.round(receivable), p.round(payable)); }, log);
}

QList<PartnerBalance> partnerBalances(Database& db, std::optional<qint64> partnerID) {
    QVariantList binds;
    // The ID is bound only when the WHERE clause below is added, so the placeholder count always
    // matches the binds.
    if (partnerID) binds << *partnerID;
    QList<PartnerBalance> out;
    for (const QSqlRecord& r : db.rows(
             QStringLiteral(
                 "SELECT b.单位ID, b.单位代码, b.往来单位, b.应收款, b.应付款 FROM view当前应收应付表 b%1 "
                 "ORDER BY b.单位代码, b.单位ID")
                 .arg(partnerID ? QStringLiteral(" WHERE b.单位ID = ?") : QString()),
             binds)) {
        // Fields are read by position, in the order of the SELECT columns: ID, code, name,
        // receivable, payable.
        out.append({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                    r.value(3).toDouble(), r.value(4).toDouble()});
    }
    return out;
}

QList<AccountBalance> accountBalances(Database& db, std::optional<qint64> accountID) {
    QVariantList binds;
    // Built the same way as partnerBalances: one bind only when one account is asked for.
    if (accountID) binds << *accountID;
    QList<AccountBalance> out;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT b.帐户ID, b.帐户代码, b.帐户, b.金额 FROM view当前帐户表 b%1 "
                                "ORDER BY b.帐户代码, b.帐户ID")
                     .arg(accountID ? QStringLiteral(" WHERE b.帐户ID = ?") : QString()),
                 binds)) {
        out.append(
            {r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble()});
    }
    return out;
}

}  // namespace lanyi
