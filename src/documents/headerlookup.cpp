/*
 * Resolves one header field from typed text: text and number fields are stored as given, and
 * reference fields are looked up by kind and stored with ID and name, or else emptied, with the
 * kind's not-found message returned for the caller to show.
 */
#include "documents/headerlookup.h"

namespace lanyi {

std::optional<QString> lookUpField(Database& db, Document& doc, const HeaderField& f, const QString& text) {
    const QString t = text.trimmed();
    if (f.kind == FieldKind::Text || f.kind == FieldKind::Number) {
        // Text is stored trimmed, but a number keeps the raw text, spaces included.
        doc.set(f.column, f.kind == FieldKind::Text ? t : text);
        return std::nullopt;
    }
    if (t.isEmpty()) {
        doc.set(f.column, QVariant());
        return std::nullopt;
    }
    const std::optional<Found> hit = findReference(db, f.kind, t);
    if (!hit) {
        doc.set(f.column, QVariant());
        return notFoundMessage(f.kind);
    }
    doc.set(f.column, hit->id, hit->name);
    return std::nullopt;
}

}  // namespace lanyi
