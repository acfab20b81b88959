#pragma once
// Book-keeping procedures that the main window runs and reports on itself:
// month-end ("actMonthEndproc"), its cancellation ("ActCancelMonthEndProc")
// and the year-end carry-forward ("actYearEndProc"). The subsystem that owns
// the procedure registers it under the action's name; it returns true on
// success, and the main window shows the outcome and refreshes its status bar.
// Without a registered procedure the main window calls the action handler of
// that name (framework/gui_host.h) instead, which then reports on its own.

#include <QString>
#include <functional>

namespace lanyi {

using Procedure = std::function<bool()>;
void registerProcedure(const QString& actionName, Procedure procedure);
Procedure procedure(const QString& actionName);  // empty when none

}  // namespace lanyi
