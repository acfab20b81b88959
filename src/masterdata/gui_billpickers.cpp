/*
 * Turns a look-up request for a field kind into an ID and a name. A picker registered for that
 * kind takes precedence; otherwise a built-in default is used. Registered pickers live in
 * function-local statics shared by every caller, so a registration holds until it is replaced or
 * cleared with an empty function. The defaults either call the code-table select functions or open
 * a TfrmBaseList in select mode over a table, and they return nothing when the user cancels or
 * picks no row. Products have a separate slot because their hit also carries number, category and
 * unit.
 */
#include "masterdata/gui_billpickers.h"

#include <QHash>

#include "data/session.h"
#include "framework/gui_baselist.h"
#include "masterdata/gui_codetables.h"

namespace lanyi {

namespace {

// Keyed by int(FieldKind); the static is created on first use.
QHash<int, ReferencePicker>& referencePickers() {
    static QHash<int, ReferencePicker> m;
    return m;
}

ProductPicker& productPicker() {
    static ProductPicker p;
    return p;
}

// table is the list's table and from its query source, and the two can differ, e.g. the product
// list reads view货品表 for table 货品表. base is the fixed filter of the list.
struct PlainList {
    QString table;
    QString from;
    QString nameColumn;
    QString title;
    QString formName;
    SqlCondition base;
};

// A select list over a table: the chosen row stays readable in the list's
// model until the list goes.
template <typename Take>
auto choose(Session& session, const PlainList& p, QWidget* parent, Take take)
    -> decltype(take(std::declval<TfrmBaseList&>())) {
    ListQuery q;
    q.from = p.from;
    q.base = p.base;
    TfrmBaseList list(parent, session, p.table, q, ListMode::Select, p.formName);
    list.SetTitle(p.title);
    list.setWindowTitle(p.title);
    list.setNameColumn(p.nameColumn);
    list.SetMinWidth(560);
    list.SetMinHeight(400);
    list.showAsPicker();
    // Cancelling or a SelectedID of 0 both give an empty result. take runs while the local list
    // still exists, before it is destroyed on return.
    if (list.exec() != QDialog::Accepted || list.SelectedID == 0) return std::nullopt;
    return take(list);
}

std::optional<Found> plainReference(Session& session, const PlainList& p, QWidget* parent) {
    return choose(session, p, parent, [](TfrmBaseList& l) -> std::optional<Found> {
        // SelectedID is narrowed to int for Found.
        return Found{int(l.SelectedID), l.SelectedName};
    });
}

std::optional<Found> codeTablePicker(bool (*select)(Session&, QWidget*, int&, QString&), Session& s,
                                     QWidget* parent) {
    int id = 0;
    QString name;
    // false from the select function means nothing was chosen, and id and name are then not used.
    if (!select(s, parent, id, name)) return std::nullopt;
    return Found{id, name};
}

}  // namespace

void setReferencePicker(FieldKind kind, ReferencePicker picker) {
    // An empty function removes the entry, so the default in pickReference applies again.
    if (picker) {
        referencePickers().insert(int(kind), std::move(picker));
    } else {
        referencePickers().remove(int(kind));
    }
}

void setProductPicker(ProductPicker picker) {
    productPicker() = std::move(picker);
}

std::optional<Found> pickReference(Session& session, FieldKind kind, QWidget* parent) {
    // value() gives an empty function for an unregistered kind, which tests false and falls
    // through to the defaults.
    if (const ReferencePicker p = referencePickers().value(int(kind))) return p(session, parent);
    switch (kind) {
        case FieldKind::Warehouse:
            return codeTablePicker(&SelectCK, session, parent);
        case FieldKind::Department:
            return codeTablePicker(&SelectDepart, session, parent);
        case FieldKind::Employee:
            return codeTablePicker(&SelectEmployee, session, parent);
        case FieldKind::Partner:
            return plainReference(session,
                                  {QStringLiteral("往来单位表"),
                                   QStringLiteral("往来单位表"),
                                   QStringLiteral("单位名称"),
                                   QStringLiteral("往来单位"),
                                   QStringLiteral("frmSelectWLDW"),
                                   {}},
                                  parent);
        case FieldKind::Account:
            return plainReference(session,
                                  {QStringLiteral("帐户表"),
                                   QStringLiteral("帐户表"),
                                   QStringLiteral("帐户名称"),
                                   QStringLiteral("帐户"),
                                   QStringLiteral("frmSelectAccount"),
                                   {}},
                                  parent);
        case FieldKind::Product:
            // Goes through pickProduct, so a registered product picker also serves reference
            // boxes; only ID and name are kept from the hit.
            if (auto p = pickProduct(session, parent)) return Found{p->id, p->name};
            return std::nullopt;
        // Text and Number fields have no picker and give an empty result.
        case FieldKind::Text:
        case FieldKind::Number:
            break;
    }
    return std::nullopt;
}

std::optional<ProductHit> pickProduct(Session& session, QWidget* parent) {
    if (productPicker()) return productPicker()(session, parent);
    // The base filter 停用 = 0 leaves inactive products out of the list.
    const PlainList p{QStringLiteral("货品表"),           QStringLiteral("view货品表"),
                      QStringLiteral("货品名称"),         QStringLiteral("货品资料"),
                      QStringLiteral("frmSelectProduct"), {QStringLiteral("停用 = 0"), {}}};
    return choose(session, p, parent, [](TfrmBaseList& l) -> std::optional<ProductHit> {
        // The other columns are read from the list's model at its current row while the list is
        // still open.
        const int row = l.currentRow();
        ListModel& m = l.model();
        return ProductHit{int(l.SelectedID), m.value(row, QStringLiteral("货品编号")).toString(),
                          m.value(row, QStringLiteral("货品名称")).toString(),
                          m.value(row, QStringLiteral("类别")).toString(),
                          m.value(row, QStringLiteral("单位")).toString()};
    });
}

}  // namespace lanyi
