#include "framework/gui_host.h"

namespace lanyi {

// One line per subsystem that owns windows reached from the main window.
void registerAllActions() {}

}  // namespace lanyi
