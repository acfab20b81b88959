#pragma once
// The journal's running balances (结存数量, 结存单价, 结存金额 of 库存明细表),
// brought up to date before the period detail is read.

#include "framework/listquery.h"

namespace lanyi {

class Database;
struct Parameters;

// The running balance of the period detail: for each product and warehouse
// among the journal rows the condition selects, in ID order, from the
// period's "期初库存" row; 结存数量, 结存单价 and 结存金额 are written back in
// one transaction (only rows whose figures changed). Returns the rows written.
int updateRunningBalances(Database& db, const Parameters& params, const SqlCondition& where);

}  // namespace lanyi
