#pragma once
// The windows of the stock documents. The stock-in and stock-out slips are
// their declarations (inventory/stockslips.cpp) over the document window;
// the transfer, assembly and stocktaking windows add their own.

namespace lanyi {

// The stock documents' actions, and the windows of the transfer, assembly
// and stocktaking for every opener.
void registerInventoryActions();

}  // namespace lanyi
