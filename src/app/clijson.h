#pragma once
// The JSON readers of lanyi-cli: the documents of `bill import` and the
// tickets of `pos pay`, callable without the command line around them.

#include <QJsonArray>
#include <QJsonObject>

#include "app/clicommand.h"
#include "trade/pos.h"

namespace lanyi {

class Session;

// Saves the file's documents in one transaction, or none of them: a refusal
// is written to c.err and gives 1; the numbers saved go to c.out.
int importDocuments(CliContext& c, const Session& s, const QJsonArray& docs);

// One ticket rung up, parked or paid as the counter would; throws Refusal.
PosTicket payTicket(PosCounter& counter, const QJsonObject& ticket);

}  // namespace lanyi
