#pragma once
// Document numbers and display order.

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

namespace lanyi {

class Database;

class Numbering {
public:
    explicit Numbering(Database& db) : m_db(db) {}

    // Proposes a number: prefix + yyyyMMdd + a daily sequence of at least four
    // digits (tickets: + HHmmss). A new document is saved through
    // SaveWithNewBillNo, which draws the number inside the save transaction
    // and draws again when another workstation took it. Called inside a
    // transaction of the caller's (a file of documents saved whole), it draws
    // and writes there, and a number taken meanwhile fails the caller's unit.
    QString NewBillNo(const QString& table, const QString& prefix, const QDate& date,
                      const QTime& now = QTime::currentTime());
    // A ticket number is taken by a parked ticket (header or lines) or by a
    // paid one, whose only trace is its row in the money journal.
    bool TicketNumberTaken(const QString& billNo);
    QString SaveWithNewBillNo(const QString& table, const QString& prefix, const QDate& date,
                              const std::function<void(const QString& billNo)>& write, int attempts = 8);
    // As SaveWithNewBillNo, but under `proposed` (the number a document was
    // shown with) while that is of `date` and nobody took it.
    QString SaveWithBillNo(const QString& table, const QString& prefix, const QDate& date,
                           const QString& proposed, const std::function<void(const QString& billNo)>& write,
                           int attempts = 8);
    // MAX(排序) + 1 of a master table.
    int GetNextSort(const QString& table);

private:
    Database& m_db;
};

}  // namespace lanyi
