#include "app/gui_registerall.h"

#include <QStringList>

#include "admin/frmlistbfhf.h"
#include "admin/gui_adminactions.h"
#include "framework/gui_host.h"
#include "inventory/frmstockslips.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/navtable.h"
#include "masterdata/frmbankcheck.h"
#include "masterdata/gui_codetables.h"
#include "masterdata/gui_masterdata.h"
#include "period/frmgolive.h"
#include "printing/frmlistprint.h"

namespace lanyi {

void registerAllActions(const ProgramContext& program) {
    registerCodeTableActions();
    registerMasterDataActions();
    registerBankCheckAction();
    registerInventoryActions();
    registerPeriodActions();
    installListPrinting();
    registerBackupActions(program.server, program.backup);
    registerAdminActions();
}

QStringList misspeltActionNames() {
    QStringList names = registeredActionNames();
    names += navigationActionNames();
    return unknownActionNames(names);
}

}  // namespace lanyi
