#include "app/booktypes.h"

#include "finance/vouchers.h"
#include "inventory/assembly.h"
#include "inventory/stockslips.h"
#include "inventory/stocktaking.h"
#include "inventory/transfers.h"
#include "trade/tradebills.h"

namespace lanyi {

// In the order of their lists and of the rights tree.
void registerBookTypes() {
    registerStockSlips();
    registerTransfers();
    registerAssembly();
    registerStocktaking();
    registerTradeBills();
    registerVouchers();
}

}  // namespace lanyi
