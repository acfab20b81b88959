#pragma once
// Stocktaking: the sheet (盘点单) that makes the counted figures of one
// warehouse its closing stock, and the company-wide stocktaking state that
// lets only sheets be approved while a count runs.

#include <QString>

#include "documents/documentservice.h"

namespace lanyi {

class Session;

void registerStocktaking();

// Starts the count: the right "盘点单", go-live done, not counting already.
// The flag changes only from "not counting", in one statement.
Outcome startStocktaking(const Session& session);
// Ends it: the right, and a count running.
Outcome endStocktaking(const Session& session);

// Replaces the sheet's lines by one per product with a current-stock row in
// the warehouse, counted = book.
void fillStocktakingLines(Database& db, const Parameters& params, Document& sheet, int warehouseID);

}  // namespace lanyi
