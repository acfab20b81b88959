// The month-end actions of the main window with their real dialogs: the
// dialog runs, the main window says the outcome and shows the new period.

#include <QPushButton>

#include "fixture.h"
#include "period/frmmonthend.h"
#include "period/golive.h"
#include "support/modal.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class PeriodActions : public MainWindowTest {};

TEST_P(PeriodActions, CloseAndReverseThroughTheMainWindow) {
    ASSERT_TRUE(GoLive(session()).complete(2026, 6, QDate(2026, 6, 1)).ok);
    registerMonthEndActions();
    const struct {
        const char* action;
        bool confirm;
        const char* message;
        const char* period;
    } steps[] = {
        {"actMonthEndproc", false, "月终结存未完成！", "帐套期间:6"},
        {"actMonthEndproc", true, "月终结存成功！", "帐套期间:7"},
        {"ActCancelMonthEndProc", true, "取消月终结存已完成！", "帐套期间:6"},
        {"ActCancelMonthEndProc", true, "尚未结帐！", "帐套期间:6"},
    };
    for (const auto& s : steps) {
        msgs.infos.clear();
        whenModal([&](QDialog* d) {
            if (!s.confirm) {
                d->reject();
                return;
            }
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            // A refusal keeps the dialog open; leaving it is "not done".
            if (d->isVisible()) d->reject();
        });
        main->runAction(QString::fromUtf8(s.action));
        EXPECT_EQ(msgs.infos.first(), QString::fromUtf8(s.message)) << s.action;
        EXPECT_EQ(main->panelText(4), QString::fromUtf8(s.period)) << s.action;
    }
    EXPECT_EQ(msgs.infos.last(), QStringLiteral("取消月终结存未完成！"));
}

LANYI_INSTANTIATE_ENGINES(PeriodActions);

}  // namespace
