#pragma once
// The month-end close (月终结存) and its reversal (取消月终结存, 反结帐).
//
// The close ends the open period, opens the next one and carries every stock
// balance forward as that period's opening. The reversal throws the open
// period away (its documents with their lines, its journal and money rows and
// what they added to the partner and account balances) and reopens the period
// before it, one period at a time.
//
// Each runs in one transaction that first claims the company row under the
// condition it was checked with (the period still open, live, no
// stocktaking): a posting on another workstation holds that row shared while
// it runs, so the close waits for it, and one that starts later waits for
// the close and then posts into the new period. The check for unapproved
// documents is made again inside, after the claim.

#include <QDate>
#include <QString>
#include <optional>

#include "ledger/outcome.h"
#include "ledger/balances.h"
#include "period/golive.h"

namespace lanyi {

class Session;

// The refusals while stocktaking runs. The main window makes them before it
// opens the close's or the reversal's dialog, so the close and the reversal
// make them first too: lanyi-cli then says what the window says.
QString monthEndWhileStocktaking();
QString cancelMonthEndWhileStocktaking();

// What the dialogs show: the open period and its first day.
struct OpenPeriodInfo {
    int year = 0;
    int period = 0;
    QDate start;
    bool live = false;
    int periods = 0;  // rows of 帐套信息表: 1 means nothing was closed yet
};

class MonthEnd {
public:
    explicit MonthEnd(const Session& session) : m_session(session) {}

    OpenPeriodInfo openPeriod() const;

    // Closes the open period on closingDate (its 终止日期 and the next
    // period's 起始日期) and opens (newYear, newPeriod). expected: the period
    // the caller showed, refused when another workstation moved it meanwhile.
    // Refusals before anything changed come back as stopped(); a database
    // error as refused("月终结存未完成！") with everything rolled back.
    Outcome CloseMonth(int newYear, int newPeriod, const QDate& closingDate = QDate::currentDate(),
                       std::optional<PeriodKey> expected = std::nullopt, const Progress& progress = {}) const;

    // Reverses the open period and reopens the latest one before it.
    // Refusals as above; a database error as refused("取消月终结存未完成！").
    Outcome ReopenMonth(std::optional<PeriodKey> expected = std::nullopt,
                        const Progress& progress = {}) const;

private:
    const Session& m_session;
};

}  // namespace lanyi
