#pragma once
// The stock-in slip (入库单) and the stock-out slip (出库单): goods entering
// or leaving a warehouse for a reason other than trade, the reason a free
// text from 出入库类型表.

namespace lanyi {

// Declares both types with their posting rules; called once at start.
void registerStockSlips();

}  // namespace lanyi
