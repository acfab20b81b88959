#pragma once
// The period operations on the books: go-live opens them from the opening
// stock, its cancellation and the initialisation empty them, month-end
// carries the closing figures forward and its reversal takes a period back.
// Each runs inside the caller's transaction, after the caller has claimed
// the company row; the steps are reported as the windows show them.

#include <QString>
#include <functional>

#include "data/parameters.h"
#include "ledger/balances.h"

namespace lanyi {

class Database;

using BookSteps = std::function<void(const QString& step, int percent)>;

// Go-live: the current stock, the period's summary and the opening journal
// rows from 期初库存表; the balances typed before become the openings.
// Throws Refusal, naming the row, when a figure it would write is out of
// the range the books hold.
void openBooks(Database& db, int year, int period, const BookSteps& steps = {});

// Go-live cancelled: the balances lose what every document added, and the
// stock and money journals are emptied.
void unwindBooks(Database& db, const Parameters& params, const BookSteps& steps = {});

// Initialisation: balances, current stock and the stock journals go.
void clearBooks(Database& db, const BookSteps& steps = {});
// Money rows that name an account or partner which no longer exists.
void dropOrphanMoneyRows(Database& db);

// Month-end: the closing figures of `from` open `to`; throws Refusal, naming
// the row, when one is out of the range the books hold.
void carryForward(Database& db, PeriodKey from, PeriodKey to, const BookSteps& steps = {});

// Month-end reversed: the balances lose what the open period's documents
// added and its journal rows go (the counter's rows never moved a partner,
// its money rows did move the accounts).
void reverseOpenPeriod(Database& db, PeriodKey open, const Parameters& params, const BookSteps& steps = {});
// The current stock becomes the closing figures of the period reopened.
void restoreCurrentStock(Database& db, PeriodKey reopened);

}  // namespace lanyi
