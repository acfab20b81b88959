#include "framework/gui_host.h"

#include "admin/frmlistbfhf.h"

namespace lanyi {

// One line per subsystem that owns windows reached from the main window.
void registerAllActions() {
    registerBackupActions();
}

}  // namespace lanyi
