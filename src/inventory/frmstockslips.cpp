/*
 * Registers the transfer, assembly and stocktaking window classes, then the stock documents' bill
 * actions.
 */
#include "inventory/frmstockslips.h"

#include "inventory/frmassembly.h"
#include "inventory/frmstocktaking.h"
#include "inventory/frmtransfers.h"

namespace lanyi {

void registerInventoryActions() {
    registerTransferWindow();
    registerAssemblyWindow();
    registerStocktakingWindow();
    registerBillActions();
}

}  // namespace lanyi
