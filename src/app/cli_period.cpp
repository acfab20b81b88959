// lanyi-cli period processing: the month-end close, its reversal and the
// year-end carry-forward, with the checks and messages of their windows.

#include "app/accountsets.h"
#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "period/monthend.h"
#include "period/yearend.h"

namespace lanyi {

namespace {

// Only steps reported with a negative percent are printed. A step with -1 is shown, while a
// progress update with 50 is dropped.
void printStep(CliContext& c, const QString& step, int percent) {
    if (percent < 0) *c.out << step << Qt::endl;
}

}  // namespace

int cliMonthEnd(CliContext& c) {
    bool ok1 = false, ok2 = false;
    // Both options must convert to integers. A missing or non-numeric value fails toInt and ends
    // in UsageError.
    const int year = c.value("year").toInt(&ok1), period = c.value("period").toInt(&ok2);
    if (!ok1 || !ok2) throw UsageError{QStringLiteral("用法：month-end --year Y --period P")};
    // The month is closed using today's date, with no value for the optional argument. Any failure
    // message is rethrown as a Refusal.
    const Outcome o = MonthEnd(c.session())
                          .CloseMonth(year, period, QDate::currentDate(), std::nullopt,
                                      [&](const QString& s, int p) { printStep(c, s, p); });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("月终结存成功！") << Qt::endl;
    return 0;
}

int cliCancelMonthEnd(CliContext& c) {
    const Outcome o =
        MonthEnd(c.session()).ReopenMonth(std::nullopt, [&](const QString& s, int p) { printStep(c, s, p); });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("取消月终结存已完成！") << Qt::endl;
    return 0;
}

int cliYearEnd(CliContext& c) {
    Session& s = c.session();
    // A CatalogSession is built from the configuration, and its admin and catalog go to YearEnd
    // with the new-account-set check. The three positional arguments are passed through unchanged.
    CatalogSession server(c.config);
    const Outcome o =
        YearEnd(s, server.admin, *server.catalog, newAccountSetCheck())
            .CarryForward(c.arg(1), c.arg(2), c.arg(3), [&](const QString& s, int p) { printStep(c, s, p); });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("年终结存完成！请重新启动系统进入新帐套！") << Qt::endl;
    return 0;
}

}  // namespace lanyi
