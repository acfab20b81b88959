#pragma once
// Bank reconciliation: the book lines of a bank account (日记帐) are ticked off
// against the bank's statement lines (对帐单). Both come from outside the
// program's windows; here they are only listed and flagged.

#include <QDate>
#include <QList>
#include <QString>

namespace lanyi {

class Database;

struct BankLine {
    qint64 id = 0;
    QDate date;
    QString summary;
    double debit = 0;   // 借方金额: money in
    double credit = 0;  // 贷方金额: money out
    bool reconciled = false;
    QString project;
    QString payType;
    QString voucher;
    double net() const { return debit - credit; }
};

class BankReconciliation {
public:
    explicit BankReconciliation(Database& db) : m_db(db) {}

    // The bank accounts (帐户类型 "银行") as ID and name.
    QList<QPair<int, QString>> accounts();
    QList<BankLine> journal(int accountID, bool openOnly);
    QList<BankLine> statement(int accountID, bool openOnly);

    // Ticks the chosen lines of both sides off together, in one transaction.
    // Refuses (Refusal) when a side is empty, when the two sides' amounts
    // differ, or when a line was already ticked (also by another workstation).
    void reconcile(const QList<qint64>& journalIDs, const QList<qint64>& statementIDs, int decimals);
    // Takes the tick off the chosen lines of either side.
    void undo(const QList<qint64>& journalIDs, const QList<qint64>& statementIDs);
    // What the chosen lines come to, money in minus money out.
    static double netOf(const QList<BankLine>& lines);

private:
    QList<BankLine> lines(const QString& view, int accountID, bool openOnly);
    double netOf(const QString& table, const QList<qint64>& ids);
    Database& m_db;
};

}  // namespace lanyi
