/*
 * Holds a document being edited and the logic of its line dialog. Document keeps header values and
 * display names in two maps, and its accessors normalise them: id never goes below 0, and number
 * parses texts. A fixed table maps reference kinds to their master tables and not-found messages
 * for findReference's callers and the save checks. LineDraft keeps the typed product, quantity and
 * price texts next to the DocumentLine they produce. Every change re-rounds all three figures
 * through roundedFigures. A product change proposes a price from the partner's last price or the
 * type's price mode.
 */
#include "documents/document.h"

#include "data/database.h"
#include "data/figures.h"
#include "data/stockqueries.h"
#include "documents/linefacts.h"
#include "ledger/costing.h"

namespace lanyi {

int Document::id(const QString& column) const {
    const QVariant v = m_values.value(column);
    // A missing or null value is 0, and a negative ID is also treated as none: -1 gives 0.
    if (v.isNull() || !v.isValid()) return 0;
    const int i = v.toInt();
    return i < 0 ? 0 : i;
}

std::optional<double> Document::number(const QString& column) const {
    const QVariant v = m_values.value(column);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    // A text is trimmed and parsed, so " 12.5 " gives 12.5 and "abc" gives nothing. Other types go
    // through QVariant's own conversion.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
        return d;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

void Document::set(const QString& column, const QVariant& value, const QString& name) {
    m_values.insert(column, value);
    // A null name, the default, removes any old name, so setting an ID alone clears a stale one.
    // An empty but non-null name is kept.
    if (name.isNull()) {
        m_names.remove(column);
    } else {
        m_names.insert(column, name);
    }
}

QVariant Document::stored(const HeaderField& f) const {
    const QVariant v = m_values.value(f.column);
    switch (f.kind) {
        case FieldKind::Text:
            // A value never set is stored as an empty text.
            return v.isValid() ? v.toString() : QString();
        case FieldKind::Number:
            // An empty or non-numeric figure is stored as 0.
            return number(f.column).value_or(0.0);
        default:
            // No ID stores the field's own emptyValue, not 0.
            return id(f.column) > 0 ? QVariant(id(f.column)) : f.emptyValue;
    }
}

double Document::total(const Parameters& params) const {
    double sum = 0;
    for (const DocumentLine& l : lines) sum += l.amount;
    // Rounded once on the sum, not line by line.
    return params.round(sum);
}

std::optional<Found> findReference(Database& db, FieldKind kind, const QString& text) {
    Lookups look(db);
    const QString t = text.trimmed();
    // A blank text finds nothing and runs no query.
    if (t.isEmpty()) return std::nullopt;
    switch (kind) {
        case FieldKind::Warehouse:
            return look.FindWarehouse(t);
        case FieldKind::Department:
            return look.FindDepartment(t);
        case FieldKind::Partner:
            return look.FindTradingPartner(t);
        case FieldKind::Employee:
            return look.FindEmployee(t);
        case FieldKind::Account:
            return look.FindAccount(t);
        case FieldKind::Product:
            // A product hit is cut down to its ID and name, like the other kinds.
            if (const auto p = look.FindProduct(t)) return Found{p->id, p->name};
            return std::nullopt;
        case FieldKind::Text:
        case FieldKind::Number:
            break;
    }
    return std::nullopt;
}

namespace {

// The master-data tables a reference field can name, and what a look-up
// that finds nothing there says.
struct ReferenceKind {
    FieldKind kind;
    const char* table;
    const char* notFound;
};
// Looked up by a linear scan, so the order does not matter. Text and Number have no entry and give
// nullptr.
const ReferenceKind kReferenceKinds[] = {
    {FieldKind::Warehouse, "仓库表", "无此仓库请检查输入！"},
    {FieldKind::Department, "部门表", "无此部门请检查输入！"},
    {FieldKind::Partner, "往来单位表", "无此单位请检查输入！"},
    {FieldKind::Employee, "员工表", "无此员工请检查输入！"},
    {FieldKind::Account, "帐户表", "无此帐户请检查输入！"},
    {FieldKind::Product, "货品表", "无此商品编号！"},
};

const ReferenceKind* referenceKind(FieldKind kind) {
    for (const ReferenceKind& r : kReferenceKinds) {
        if (r.kind == kind) return &r;
    }
    return nullptr;
}

}  // namespace

QString referenceTable(FieldKind kind) {
    const ReferenceKind* r = referenceKind(kind);
    // An empty string means the kind names no master table, and requireReferences skips such
    // fields.
    return r ? QString::fromUtf8(r->table) : QString();
}

QString notFoundMessage(FieldKind kind) {
    const ReferenceKind* r = referenceKind(kind);
    return r ? QString::fromUtf8(r->notFound) : QString();
}

LineDraft::LineDraft(Database& db, const Document& doc, const Parameters& params)
    : m_db(db), m_doc(doc), m_params(params) {}

void LineDraft::startNew() {
    m_line = DocumentLine{};
    m_productText.clear();
    m_qtyText.clear();
    m_priceText.clear();
}

void LineDraft::startEdit(const DocumentLine& line) {
    m_line = line;
    m_productText = line.productNumber;
    // The boxes show the line's stored figures in figureText's form.
    m_qtyText = figureText(line.quantity);
    m_priceText = figureText(line.price);
}

double LineDraft::proposedPrice(int productID) const {
    // A partner price is tried only when the parameter is on and the type has a 往来单位ID field. If
    // no last price is found, the code falls through to the price mode.
    if (m_params.partnerLastPrice && m_doc.type().field(QStringLiteral("往来单位ID"))) {
        const auto last = lastPartnerPrice(m_db, partnerPriceSide(m_doc.type()),
                                           m_doc.id(QStringLiteral("往来单位ID")), productID);
        if (last) return *last;
    }
    StockQueries q(m_db, m_params.decimals);
    // Mode 2 proposes the wholesale price and mode 3 the purchase price. Any other mode proposes
    // the stock unit cost at the line warehouse field's warehouse, or warehouse 0 when the type
    // names no such field.
    switch (m_doc.type().linePriceMode(m_doc)) {
        case 2:
            return q.GetWholesalePrice(productID);
        case 3:
            return q.GetPurchasePrice(productID);
        default: {
            const int w =
                m_doc.type().lineWarehouseField.isEmpty() ? 0 : m_doc.id(m_doc.type().lineWarehouseField);
            return stockUnitCost(m_db, m_params, w, productID);
        }
    }
}

bool LineDraft::setProductText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    if (m_line.productID != 0 && t == m_line.productNumber)
        return true;  // unchanged: keep quantity and price
    const auto hit = Lookups(m_db).FindProduct(t);
    // The line keeps its old product, but with the box cleared validate() refuses it until a
    // product is found.
    if (!hit) {
        m_productText.clear();
        return false;
    }
    // The same product typed another way (a bar code, a name) only rewrites the box to its number;
    // quantity and price stay.
    if (hit->id == m_line.productID) {
        m_productText = hit->number;
        return true;
    }
    setProduct(*hit);
    return true;
}

void LineDraft::setProduct(const ProductHit& p) {
    m_line.productID = p.id;
    m_line.productNumber = p.number;
    m_line.productName = p.name;
    m_line.unit = p.unit;
    m_productText = p.number;
    // Every newly chosen product starts at quantity 1 with a freshly proposed price, whatever the
    // boxes held.
    m_qtyText = QStringLiteral("1");
    m_priceText = figureText(m_params.round(proposedPrice(p.id)));
    recalc();
}

void LineDraft::setQuantityText(const QString& text) {
    m_qtyText = text;
    recalc();
}

void LineDraft::setPriceText(const QString& text) {
    m_priceText = text;
    recalc();
}

bool LineDraft::priceEditable() const {
    // Price modes other than 0 always allow the box to be edited.
    return m_doc.type().linePriceMode(m_doc) != 0 || m_params.allowEditOutPrice;
}

std::optional<QString> lineFigureProblem(const DocumentLine& line, int decimals, const QString& prefix) {
    // The checks run in this order and the first failure wins. With prefix "第2行", a bad quantity
    // is reported as "第2行数量…".
    const std::pair<QString, double> figures[] = {{QStringLiteral("数量"), line.quantity},
                                                  {QStringLiteral("单价"), line.price},
                                                  {QStringLiteral("金额"), line.amount}};
    for (const auto& [field, value] : figures) {
        if (auto p = figureProblem(prefix + field, value, decimals)) return p;
    }
    return std::nullopt;
}

void LineDraft::recalc() {
    // Blank is 0 to the sum, but a blank box stays blank.
    const LineFigures f = roundedFigures(m_params, m_qtyText.trimmed().isEmpty() ? 0 : m_qtyText.toDouble(),
                                         m_priceText.trimmed().isEmpty() ? 0 : m_priceText.toDouble());
    m_line.quantity = f.quantity;
    m_line.price = f.price;
    m_line.amount = f.amount;
    // A non-blank box is rewritten to the rounded figure, so the box shows exactly what the line
    // holds.
    if (!m_qtyText.trimmed().isEmpty()) m_qtyText = figureText(f.quantity);
    if (!m_priceText.trimmed().isEmpty()) m_priceText = figureText(f.price);
}

std::optional<QString> LineDraft::validate() const {
    // Both a chosen product and a non-empty box are needed. A failed look-up empties the box, so
    // it is refused here.
    if (m_line.productID == 0 || m_productText.trimmed().isEmpty()) return QStringLiteral("请输入货品");
    if (m_qtyText.trimmed().isEmpty()) return QStringLiteral("请输入货品数量");
    if (m_priceText.trimmed().isEmpty()) return QStringLiteral("请输入货品单价");
    // The amount too: R(quantity × price) of two figures in range may not be.
    return lineFigureProblem(m_line, m_params.decimals);
}

}  // namespace lanyi
