// lanyi-cli period processing: the month-end close, its reversal and the
// year-end carry-forward, with the checks and messages of their windows.

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "app/clicommand.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "period/monthend.h"
#include "period/yearend.h"

namespace lanyi {

namespace {

void printStep(CliContext& c, const QString& step, int percent) {
    if (percent < 0) *c.out << step << Qt::endl;
}

int cmdMonthEnd(CliContext& c) {
    registerBookTypes();
    bool ok1 = false, ok2 = false;
    const int year = c.value("year").toInt(&ok1), period = c.value("period").toInt(&ok2);
    if (!ok1 || !ok2) throw UsageError{QStringLiteral("用法：month-end --year Y --period P")};
    BookSession b = openBookSession(c);
    requireRight(b.session(), QStringLiteral("月终结存"));
    const Outcome o = MonthEnd(b.session())
                          .CloseMonth(year, period, QDate::currentDate(), std::nullopt,
                                      [&](const QString& s, int p) { printStep(c, s, p); });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("月终结存成功！") << Qt::endl;
    return 0;
}

int cmdCancelMonthEnd(CliContext& c) {
    registerBookTypes();
    BookSession b = openBookSession(c);
    requireRight(b.session(), QStringLiteral("取消月终结存"));
    const Outcome o =
        MonthEnd(b.session()).ReopenMonth(std::nullopt, [&](const QString& s, int p) { printStep(c, s, p); });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("取消月终结存已完成！") << Qt::endl;
    return 0;
}

int cmdYearEnd(CliContext& c) {
    registerBookTypes();
    BookSession b = openBookSession(c);
    requireRight(b.session(), QStringLiteral("年终帐套结转"));
    CatalogSession server(c.config);
    const Outcome o =
        YearEnd(b.session(), server.admin, *server.catalog, newAccountSetCheck())
            .CarryForward(c.arg(1), c.arg(2), c.arg(3), [&](const QString& s, int p) { printStep(c, s, p); });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("年终结存完成！请重新启动系统进入新帐套！") << Qt::endl;
    return 0;
}

}  // namespace

QList<CliCommand> periodCliCommands() {
    const CliOption year{"year", "month-end: the year after the close", "year"};
    const CliOption period{"period", "month-end: the period after the close", "period"};
    return {
        {"month-end",
         "month-end --year Y --period P",
         "close the open period (月终结存) and open period P of year Y",
         0,
         0,
         cmdMonthEnd,
         {year, period}},
        {"cancel-month-end",
         "cancel-month-end",
         "reverse the open period (取消月终结存): its documents and ledger rows go, the one before reopens",
         0,
         0,
         cmdCancelMonthEnd,
         {}},
        {"year-end",
         "year-end CODE NAME DATABASE",
         "carry the year into a new account set (年终结存): master data, settings and balances copied, "
         "the current stock as its opening stock, left before go-live",
         3,
         3,
         cmdYearEnd,
         {}},
    };
}

}  // namespace lanyi
