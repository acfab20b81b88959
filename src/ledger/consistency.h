#pragma once
// The ledger consistency check: what must hold after every posting. Tests run
// it after every scenario; lanyi-cli check runs it on a live account set.

#include <QList>
#include <QString>

namespace lanyi {

class Database;

// A document type as far as the check needs it: which journal codes its
// approval writes and how many journal rows each of its lines yields
// (0: not a fixed number, so only the other direction is checked).
struct PostingSource {
    QString headerTable;
    QString detailTable;
    QList<int> ioFlags;
    int rowsPerLine = 0;
};

struct LedgerIssue {
    QString rule;    // which invariant, in a word or two
    QString detail;  // the key and the figures
};

// Every broken invariant, empty when the ledger is consistent:
// - every figure of the stock, summary, journal, balance and money rows finite and within the range
//   the books hold (data/figures.h);
// - every current-stock row equals the open period's summary closing figures, and the other way round;
// - opening + in − out = closing in every summary row, and no value sits on zero quantity;
// - the journal's movements add up to the summary's in and out figures, its opening rows to the opening;
// - one row per key in the current stock, the summary and the balances;
// - journal rows exist for exactly the approved documents (by the sources given);
// - every paid counter ticket has its stock journal rows and exactly one money-journal row (a money
//   row is a ticket's when its number is no document's: the sources' header tables);
// - after go-live, partner and account balances equal their openings plus the approved effects.
QList<LedgerIssue> checkLedger(Database& db, const QList<PostingSource>& sources);

}  // namespace lanyi
