#pragma once
// The purchase and sales documents: 采购收货单, 采购退货单, 销售出货单, 销售退货单.

namespace lanyi {

void registerTradeBills();

}  // namespace lanyi
