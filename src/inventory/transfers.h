#pragma once
// The warehouse transfer (调拨单): goods leave one warehouse of the company
// and enter another at the line amount, so the company's stock value stays.

namespace lanyi {

void registerTransfers();

}  // namespace lanyi
