#include "documents/headerlookup.h"

#include "data/lookups.h"

namespace lanyi {

QString notFoundMessage(FieldKind kind) {
    switch (kind) {
        case FieldKind::Warehouse:
            return QStringLiteral("无此仓库请检查输入！");
        case FieldKind::Department:
            return QStringLiteral("无此部门请检查输入！");
        case FieldKind::Partner:
            return QStringLiteral("无此单位请检查输入！");
        case FieldKind::Employee:
            return QStringLiteral("无此员工请检查输入！");
        case FieldKind::Account:
            return QStringLiteral("无此帐户请检查输入！");
        case FieldKind::Product:
            return QStringLiteral("无此商品编号！");
        case FieldKind::Text:
        case FieldKind::Number:
            break;
    }
    return QString();
}

std::optional<QString> lookUpField(Database& db, Document& doc, const HeaderField& f, const QString& text) {
    const QString t = text.trimmed();
    if (f.kind == FieldKind::Text || f.kind == FieldKind::Number) {
        doc.set(f.column, f.kind == FieldKind::Text ? t : text);
        return std::nullopt;
    }
    if (t.isEmpty()) {
        doc.set(f.column, QVariant());
        return std::nullopt;
    }
    Lookups look(db);
    std::optional<Found> hit;
    switch (f.kind) {
        case FieldKind::Warehouse:
            hit = look.FindWarehouse(t);
            break;
        case FieldKind::Department:
            hit = look.FindDepartment(t);
            break;
        case FieldKind::Partner:
            hit = look.FindPartner(t);
            break;
        case FieldKind::Employee:
            hit = look.FindEmployee(t);
            break;
        case FieldKind::Account:
            hit = look.FindAccount(t);
            break;
        case FieldKind::Product:
            if (const auto p = look.FindProduct(t)) hit = Found{p->id, p->name};
            break;
        case FieldKind::Text:
        case FieldKind::Number:
            break;
    }
    if (!hit) {
        doc.set(f.column, QVariant());
        return notFoundMessage(f.kind);
    }
    doc.set(f.column, hit->id, hit->name);
    return std::nullopt;
}

}  // namespace lanyi
