#pragma once
// The opening balances typed before go-live: an account's balance
// (当前帐户表) and a partner's receivable and payable (当前应收应付表). There
// is one row per account and per partner; it is made with zeros the first
// time its dialog opens.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lanyi {

class Database;
struct AuditEntry;
struct Parameters;

enum class BalanceKind { Account, Partner };

// Makes the row when there is none (another workstation making it at the
// same moment is fine). Throws DbError when it cannot be made.
void ensureBalanceRow(Database& db, BalanceKind kind, qint64 ownerID);

// The titles of the two balance dialogs, which their saves are logged under
// ("修改" + title, as every edit dialog logs).
inline constexpr const char* kAccountBalanceTitle = "帐户余额";
inline constexpr const char* kPartnerBalanceTitle = "应收应付余额";

inline constexpr const char* kBalancesFixedMessage = "期初设置已经完成，余额只能查看！";

// Writes the balance, rounded to the decimals; false when no row was written.
// Refused (Refusal, kBalancesFixedMessage) once the books are live, and
// (Refusal naming the field and the limit) for a figure the books cannot hold.
// The log entry, when given, is written in the same transaction.
bool saveAccountBalance(Database& db, qint64 accountID, double amount, const Parameters& p,
                        const AuditEntry* log = nullptr);
bool savePartnerBalance(Database& db, qint64 partnerID, double receivable, double payable,
                        const Parameters& p, const AuditEntry* log = nullptr);

// The balances as they stand, by code: every partner's (or the one given)
// receivable and payable, every account's (or the one given) balance.
struct PartnerBalance {
    qint64 partnerID = 0;
    QString code;
    QString name;
    double receivable = 0;
    double payable = 0;
};
QList<PartnerBalance> partnerBalances(Database& db, std::optional<qint64> partnerID = std::nullopt);
struct AccountBalance {
    qint64 accountID = 0;
    QString code;
    QString name;
    double balance = 0;
};
QList<AccountBalance> accountBalances(Database& db, std::optional<qint64> accountID = std::nullopt);

}  // namespace lanyi
