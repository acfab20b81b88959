#include "documents/documenttype.h"

#include <QMap>

#include "data/bookstate.h"

namespace lanyi {

HeaderField HeaderField::reference(const QString& column, FieldKind kind, const QString& label,
                                   const QString& nameColumn, const QString& jsonKey,
                                   const QString& requiredMessage) {
    HeaderField f;
    f.column = column;
    f.kind = kind;
    f.label = label;
    f.nameColumn = nameColumn;
    f.jsonKey = jsonKey;
    f.requiredMessage = requiredMessage;
    return f;
}

HeaderField HeaderField::text(const QString& column, const QString& label, const QString& jsonKey,
                              const QString& requiredMessage) {
    HeaderField f;
    f.column = column;
    f.kind = FieldKind::Text;
    f.label = label;
    f.jsonKey = jsonKey;
    f.requiredMessage = requiredMessage;
    f.emptyValue = QString();
    return f;
}

const HeaderField* DocumentType::field(const QString& column) const {
    for (const HeaderField& f : fields) {
        if (f.column == column) return &f;
    }
    return nullptr;
}

const HeaderField* DocumentType::fieldByKey(const QString& jsonKey) const {
    for (const HeaderField& f : fields) {
        if (f.jsonKey == jsonKey) return &f;
    }
    return nullptr;
}

namespace {
// Types live for the whole run; pointers to them stay valid.
QMap<QString, DocumentType*>& registry() {
    static QMap<QString, DocumentType*> r;
    return r;
}
}  // namespace

void DocumentTypes::add(const DocumentType& type) {
    auto& r = registry();
    if (DocumentType* old = r.value(type.name)) {
        *old = type;
    } else {
        r.insert(type.name, new DocumentType(type));
    }
    registerBillTable(type.headerTable);
}

const DocumentType* DocumentTypes::find(const QString& name) {
    return registry().value(name);
}

const DocumentType* DocumentTypes::forNumber(const QString& billNo) {
    const DocumentType* best = nullptr;
    for (const DocumentType* t : registry()) {
        // The longest prefix wins, and the rest must be the date and sequence.
        if (billNo.startsWith(t->prefix) && billNo.size() > t->prefix.size() &&
            billNo.at(t->prefix.size()).isDigit() && (!best || t->prefix.size() > best->prefix.size())) {
            best = t;
        }
    }
    return best;
}

QList<const DocumentType*> DocumentTypes::all() {
    QList<const DocumentType*> out;
    for (const DocumentType* t : registry()) out << t;
    return out;
}

}  // namespace lanyi
