#pragma once
// The payment and receipt vouchers (付款单, 收款单): header-only documents
// that move a cash or bank account, a partner's balance and the money journal.

namespace lanyi {

void registerVouchers();

}  // namespace lanyi
