#include "framework/gui_host.h"
#include "masterdata/frmbankcheck.h"
#include "masterdata/gui_codetables.h"
#include "printing/frmlistprint.h"

#include "admin/frmlistbfhf.h"

namespace lanyi {

// One line per subsystem that owns windows reached from the main window.
void registerAllActions() {
    registerCodeTableActions();
    registerBankCheckAction();
    installListPrinting();
    registerBackupActions();
}

}  // namespace lanyi
