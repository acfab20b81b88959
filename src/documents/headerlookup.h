#pragma once
// The header boxes of a document: a typed text resolved as the look-up boxes
// resolve it, for the windows and for the import alike.

#include <QString>
#include <optional>

#include "documents/document.h"

namespace lanyi {

class Database;

// Sets a header field from a typed text. A reference found takes its ID and
// full name; one not found empties the field, so that no earlier choice stays
// behind the text the user sees, and answers the refusal. An empty text
// empties the field. Free text and figures are kept as typed.
std::optional<QString> lookUpField(Database& db, Document& doc, const HeaderField& field,
                                   const QString& text);

}  // namespace lanyi
