/*
 * Maps each administration action name to a handler that takes the session. The handlers open the
 * role, user and log lists, the password change, the parameter and company dialogs, or lock the
 * screen.
 */
#include "admin/gui_adminactions.h"

#include <QApplication>

#include "admin/frmlistactor.h"
#include "admin/frmlistsyslog.h"
#include "admin/frmlistuser.h"
#include "admin/frmsystemedit.h"
#include "framework/gui_host.h"
#include "framework/gui_screenlock.h"

namespace lanyi {

void registerAdminActions() {
    registerAction(QStringLiteral("actActor"), [](Session& s) { ShowRoleList(s); });
    registerAction(QStringLiteral("actUser"), [](Session& s) { ShowUserList(s); });
    registerAction(QStringLiteral("ChangePWD"), [](Session& s) {
        // The password dialog is built on the stack over the active window and runs modally, so it
        // lives only until exec returns.
        TfrmChangePWD dlg(s, QApplication::activeWindow());
        dlg.exec();
    });
    registerAction(QStringLiteral("actSystem"),
                   [](Session& s) { ShowSystemEdit(s, QApplication::activeWindow()); });
    registerAction(QStringLiteral("ActCompanyInfo"),
                   [](Session& s) { ShowCompanyInfo(s, QApplication::activeWindow()); });
    registerAction(QStringLiteral("actSysLog"), [](Session& s) { ShowSystemLog(s); });
    registerAction(QStringLiteral("actSysLock"), [](Session& s) { LockScreen(s); });
}

}  // namespace lanyi
