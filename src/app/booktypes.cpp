#include "app/booktypes.h"

#include "documents/documenttables.h"
#include "inventory/stockslips.h"

namespace lanyi {

void registerBookTypes() {
    registerDocumentTables();
    registerStockSlips();
}

}  // namespace lanyi
