#include "app/booktypes.h"

#include "documents/documenttables.h"
#include "finance/vouchers.h"
#include "inventory/stockslips.h"
#include "trade/tradebills.h"

namespace lanyi {

void registerBookTypes() {
    registerDocumentTables();
    registerStockSlips();
    registerTradeBills();
    registerVouchers();
}

}  // namespace lanyi
