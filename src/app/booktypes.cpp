#include "app/booktypes.h"

#include "documents/documenttables.h"
#include "inventory/assembly.h"
#include "inventory/stockslips.h"
#include "inventory/stocktaking.h"
#include "inventory/transfers.h"

namespace lanyi {

void registerBookTypes() {
    registerDocumentTables();
    registerStockSlips();
    registerTransfers();
    registerAssembly();
    registerStocktaking();
}

}  // namespace lanyi
