/*
 * Collects and re-proposes a clerk's header choices through WorkstationMemory, keyed by the
 * document type's name. A remembered field is either a text field that has an offered list or a
 * warehouse, department or account reference. rememberedChoices reads them off a saved document,
 * and proposeChoices checks each one against the database before setting it. A text must still be
 * offered, and an ID must still have a row, whose name is read back for display.
 */
#include "documents/clerkdefaults.h"

#include "data/database.h"
#include "data/workstation.h"
#include "documents/document.h"

namespace lanyi {

namespace {

// The name column of a remembered reference's table.
QString nameColumnOf(FieldKind kind) {
    // Partner, employee, product, text and figure kinds give an empty name, which makes them not
    // remembered.
    switch (kind) {
        case FieldKind::Warehouse:
            return QStringLiteral("仓库名称");
        case FieldKind::Department:
            return QStringLiteral("部门名称");
        case FieldKind::Account:
            return QStringLiteral("帐户名称");
        default:
            return {};
    }
}

}  // namespace

bool isRememberedField(const HeaderField& f) {
    // offered is a callable (proposeChoices calls it with the database), so a text field counts
    // only when one is set.
    if (f.kind == FieldKind::Text) return bool(f.offered);  // 出入库类型, 收支类型
    return !nameColumnOf(f.kind).isEmpty();
}

QVariantMap rememberedChoices(const Document& doc) {
    QVariantMap out;
    for (const HeaderField& f : doc.type().fields) {
        if (!isRememberedField(f)) continue;
        if (f.kind == FieldKind::Text) {
            // A blank text is left out, and a non-blank one is stored untrimmed.
            if (!doc.text(f.column).trimmed().isEmpty()) out.insert(f.column, doc.text(f.column));
        } else if (doc.id(f.column) > 0) {
            // IDs of 0 or below mean none and are not stored.
            out.insert(f.column, doc.id(f.column));
        }
    }
    return out;
}

void proposeChoices(Database& db, Document& doc, const QVariantMap& choices) {
    for (const HeaderField& f : doc.type().fields) {
        // A field with no remembered value keeps whatever the new document already holds.
        if (!isRememberedField(f) || !choices.contains(f.column)) continue;
        const QVariant v = choices.value(f.column);
        if (f.kind == FieldKind::Text) {
            // A text no longer in the offered list is dropped silently.
            if (f.offered(db).contains(v.toString())) doc.set(f.column, v.toString());
            continue;
        }
        // The column and table come from fixed code and only the ID is bound. When no row answers,
        // the name is invalid and the field is left unset.
        const QVariant name = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                            .arg(nameColumnOf(f.kind), referenceTable(f.kind)),
                                        {v.toInt()});
        if (name.isValid()) doc.set(f.column, v.toInt(), name.toString());
    }
}

void rememberDocumentChoices(Database& db, int userID, const Document& doc) {
    // Replaces everything stored for this user and type, so a field cleared on this document is
    // forgotten.
    WorkstationMemory(db).setDocumentChoices(userID, doc.type().name, rememberedChoices(doc));
}

void proposeRememberedChoices(Database& db, int userID, Document& doc) {
    proposeChoices(db, doc, WorkstationMemory(db).documentChoices(userID, doc.type().name));
}

}  // namespace lanyi
