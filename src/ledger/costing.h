#pragma once
// The unit cost of a product in a warehouse, for valuing sales and for the
// cost a stock-out or transfer line proposes.

namespace lanyi {

class Database;
struct Parameters;

// Where the warehouse holds none (or less than none): the latest receipt
// there that brought a quantity and a value (amount ÷ quantity, rounded);
// else the unit cost of its opening entry there when that entry held
// something; else its purchase price. Never negative.
double lastKnownUnitCost(Database& db, const Parameters& params, int warehouseID, int productID);

// The average cost of the current stock when it holds some at a value of
// zero or more, else the last known cost.
double stockUnitCost(Database& db, const Parameters& params, int warehouseID, int productID);

}  // namespace lanyi
