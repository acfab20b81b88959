#pragma once
// The JSON readers of lanyi-cli: the documents of `bill import` and the
// tickets of `pos pay`, callable without the command line around them.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QVariantHash>

#include "app/clicommand.h"
#include "trade/pos.h"

namespace lanyi {

class Session;

// Saves the file's documents in one transaction, or none of them: a refusal
// is written to c.err and gives 1; the numbers saved go to c.out.
int importDocuments(CliContext& c, const Session& s, const QJsonArray& docs);

// What a field of a `pos pay` ticket holds. A Choice is a text among the field's choices.
enum class TicketValue { Text, Choice, Figure, Flag, Lines };
struct TicketField {
    const char* key;      // in the file: "discount"
    const char* caption;  // in refusals: "全单折扣"
    TicketValue kind;
    QList<const char*> choices;
};
// Every field of a ticket, and of one of its lines: what the reader checks.
const QList<TicketField>& ticketFields();
const QList<TicketField>& ticketLineFields();

// A ticket of the file checked against those fields: its values by key (a
// text, a double, a bool; "lines": a list of the lines' values). Throws
// Refusal naming the line and the field of a value of the wrong type.
QVariantHash readTicket(const QJsonValue& ticket, int decimals);
// One ticket read, then rung up, parked or paid as the counter would; throws Refusal.
PosTicket payTicket(PosCounter& counter, const QJsonObject& ticket);

}  // namespace lanyi
