#pragma once
// The state of the books: the open period, go-live (期初), stocktaking (盘点),
// and whether any document waits for approval.

#include <QDate>
#include <QStringList>

#include "data/parameters.h"

namespace lanyi {

class Database;

// The header tables of the document types that are approved. Each document
// type adds its own when the program starts (registerBillTable), so nothing
// here needs to know them.
void registerBillTable(const QString& headerTable);
void unregisterBillTable(const QString& headerTable);
const QStringList& approvableBillTables();

// The state row as one read sees it.
struct BookStateRow {
    int year = 0;
    int period = 0;
    bool live = false;      // 期初
    bool counting = false;  // 盘点
};

class BookState {
public:
    explicit BookState(Database& db) : m_db(db) {}

    BookStateRow Read();
    // On PostgreSQL the state row is held shared until the commit, so that a
    // go-live on another workstation is waited for and then seen.
    void HoldShared();
    // Inside a posting's transaction: the state row and the parameters the
    // posting applies, in one read. On PostgreSQL the row is held shared until
    // the commit, so that go-live, its cancellation or a month-end cannot
    // change it meanwhile.
    BookStateRow HoldForPosting(Parameters& params);
    // Inside a unit that writes what exists only before go-live (opening
    // entries): on PostgreSQL the row is held for update, so that two such
    // writers queue and the second sees the first's work (SQLite writers
    // queue already through BEGIN IMMEDIATE).
    BookStateRow HoldForChange();
    bool GetCurrentPeriod(int& year, int& period);
    bool IsCurrentPeriod(int year, int period);
    // True when the date is not before the open period's start (and always before go-live).
    bool IsOnOrAfterPeriodStart(const QDate& date);
    bool IsQcOver();
    bool IsStocktaking();
    // No header of any registered document table waits for approval.
    bool NoUnapprovedBills();

    // The changes of state. Each claim changes the row only from the state
    // its caller checked and answers whether it did: a second workstation
    // doing the same at the same moment waits on the row, then finds nothing
    // to change.
    bool ClaimGoLive(int year, int period);
    bool ClaimGoLiveCancel();
    bool ClaimMonthEnd(int year, int period, int newYear, int newPeriod);
    bool ClaimReopen(int year, int period);
    bool ClaimStocktakingStart();
    bool ClaimStocktakingEnd();
    void SetCurrentPeriod(int year, int period);
    // Before go-live: no period, no count.
    void Reset();

private:
    Database& m_db;
};

}  // namespace lanyi
