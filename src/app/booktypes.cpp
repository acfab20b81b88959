#include "app/booktypes.h"

#include "documents/documenttables.h"
#include "finance/vouchers.h"
#include "inventory/assembly.h"
#include "inventory/stockslips.h"
#include "inventory/stocktaking.h"
#include "inventory/transfers.h"
#include "trade/tradebills.h"

namespace lanyi {

void registerBookTypes() {
    registerDocumentTables();
    registerStockSlips();
    registerTradeBills();
    registerVouchers();
    registerTransfers();
    registerAssembly();
    registerStocktaking();
}

}  // namespace lanyi
