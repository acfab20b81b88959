#pragma once

namespace lanyi {

// Wires "打印" of every list window to the print window, with the list's
// table as the template category and its rows as the master data.
void installListPrinting();

}  // namespace lanyi
