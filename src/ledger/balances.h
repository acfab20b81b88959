#pragma once
// What approved documents added to the partner and account balances, read
// back from the journals: the go-live cancellation and the month-end
// reversal take it out again, the consistency check compares it.

#include <QMap>
#include <optional>

namespace lanyi {

class Database;

struct PartnerEffect {
    double receivable = 0;  // 应收款
    double payable = 0;     // 应付款
};

struct PeriodKey {
    int year = 0;
    int period = 0;
};

// Purchases and purchase returns move the payable by their journal amounts,
// sales and sales returns the receivable by their selling amounts; payment
// and receipt vouchers take them down. The counter never moves a partner.
// Rows without a partner count for partner 0. All periods, or one.
QMap<int, PartnerEffect> partnerEffects(Database& db, std::optional<PeriodKey> period = std::nullopt);

// Every money-journal row moves its account: income in, expense out.
QMap<int, double> accountEffects(Database& db, std::optional<PeriodKey> period = std::nullopt);

// The balance rows typed before go-live. A new row starts at zero; the
// writes answer the rows written (0 when the row is missing).
void insertAccountBalanceRow(Database& db, qint64 accountID);
void insertPartnerBalanceRow(Database& db, qint64 partnerID);
int writeAccountBalance(Database& db, qint64 accountID, double amount);
int writePartnerBalance(Database& db, qint64 partnerID, double receivable, double payable);

}  // namespace lanyi
