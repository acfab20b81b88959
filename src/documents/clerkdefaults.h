#pragma once
// A new document proposes what its clerk last chose on this workstation for
// that document type: the warehouses, department, 出入库类型 / 收支类型 and
// account. Kept per workstation and user (data/workstation.h); a record
// removed or a type no longer offered since is not proposed.

#include <QVariantMap>

namespace lanyi {

class Database;
class Document;
struct DocumentType;
struct HeaderField;

// Whether the field is one a new document proposes from the last one.
bool isRememberedField(const HeaderField& f);

// The remembered fields of a saved document: column -> ID or text (empty ones left out).
QVariantMap rememberedChoices(const Document& doc);

// Sets on a new document the remembered choices that still name something,
// with their names; the rest stays empty.
void proposeChoices(Database& db, Document& doc, const QVariantMap& choices);

// Both through the workstation's memory for the session's user.
void rememberDocumentChoices(Database& db, int userID, const Document& doc);
void proposeRememberedChoices(Database& db, int userID, Document& doc);

}  // namespace lanyi
