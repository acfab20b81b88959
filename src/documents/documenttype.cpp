/*
 * Builds header-field declarations, maps field kinds to their master tables and lists every column
 * of a type that names a record. The shared list boxes come from two small constructors: one
 * converts the UTF-8 literals, the other adds a code lookup. A process-wide registry keeps one
 * heap object per type name. Adding overwrites that object in place and registers its tables with
 * the book state. Removing only drops the type from the order, so lookups stop finding it while
 * the object lives on. Both bump a generation counter.
 */
#include "documents/documenttype.h"

#include <QMap>

#include "data/bookstate.h"

namespace lanyi {

// Leaves control, choices and offered empty and emptyValue at its declared default, so an optional
// ID left empty stores -1.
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
    // An optional text left empty stores a null string rather than the -1 an ID reference stores.
    f.emptyValue = QString();
    return f;
}

// Searches in declaration order; the first field storing that column wins, nullptr when none does.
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

// Only the six reference kinds name a table; Text and Number give an empty string, which
// references() uses to skip them.
QString recordTable(FieldKind kind) {
    switch (kind) {
        case FieldKind::Warehouse:
            return QStringLiteral("仓库表");
        case FieldKind::Department:
            return QStringLiteral("部门表");
        case FieldKind::Partner:
            return QStringLiteral("往来单位表");
        case FieldKind::Employee:
            return QStringLiteral("员工表");
        case FieldKind::Account:
            return QStringLiteral("帐户表");
        case FieldKind::Product:
            return QStringLiteral("货品表");
        case FieldKind::Text:
        case FieldKind::Number:
            break;
    }
    return {};
}

// Order: header reference fields as declared, then 操作员ID, then the lines' 货品ID, then
// otherReferences. A type with fields 仓库ID and 部门ID and a detail table yields four entries before
// the extras.
QList<NamedRecord> DocumentType::references() const {
    QList<NamedRecord> out;
    for (const HeaderField& f : fields) {
        if (const QString records = recordTable(f.kind); !records.isEmpty())
            out << NamedRecord{headerTable, f.column, records};
    }
    out << NamedRecord{headerTable, QStringLiteral("操作员ID"), QStringLiteral("用户表")};
    // A header-only type has no lines, so it gets no 货品ID entry.
    if (!detailTable.isEmpty())
        out << NamedRecord{detailTable, QStringLiteral("货品ID"), QStringLiteral("货品表")};
    return out + otherReferences;
}

namespace listbox {

namespace {
DocListBox box(const char* key, const char* label, const char* column, const char* sql) {
    return DocListBox{QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(column),
                      QString::fromUtf8(sql)};
}
// With a table, code column and ID column, a text equal to a code selects that record instead of
// matching names.
DocListBox coded(DocListBox b, const char* table, const char* code, const char* id) {
    b.table = QString::fromUtf8(table);
    b.codeColumn = QString::fromUtf8(code);
    b.idColumn = QString::fromUtf8(id);
    return b;
}
// Shared by warehouse() and warehouseColumn, so every warehouse box offers the same list.
const char* const kWarehouses = "SELECT 仓库名称 FROM 仓库表 ORDER BY 排序, ID";
}  // namespace

DocListBox department() {
    return coded(box("department", "部门：", "部门", "SELECT 部门名称 FROM 部门表 ORDER BY 排序, ID"),
                 "部门表", "部门代码", "部门ID");
}
DocListBox warehouse() {
    return box("warehouse", "仓库：", "仓库", kWarehouses);
}
DocListBox operatorName() {
    return box("operator", "操作员：", "操作员", "SELECT 用户名 FROM 用户表 ORDER BY ID");
}
DocListBox partner() {
    return coded(
        box("partner", "往来单位：", "往来单位", "SELECT 单位名称 FROM 往来单位表 ORDER BY 排序, ID"),
        "往来单位表", "单位代码", "往来单位ID");
}
DocListBox salesman() {
    return coded(box("salesman", "业务员：", "业务员", "SELECT 员工姓名 FROM 员工表 ORDER BY 排序, ID"),
                 "员工表", "员工代码", "业务员ID");
}
DocListBox account() {
    return coded(box("account", "帐户：", "帐户", "SELECT 帐户名称 FROM 帐户表 ORDER BY 排序, ID"), "帐户表",
                 "帐户代码", "帐户ID");
}
// Any direction but exactly "出库" yields the 入库 list: "出库" gives WHERE 出入库 = '出库', and "" gives
// '入库'.
DocListBox ioType(const QString& direction) {
    // The direction is one of two code constants, never a user's text.
    return DocListBox{QStringLiteral("type"), QStringLiteral("业务类型："), QStringLiteral("业务类型"),
                      QStringLiteral("SELECT 出入库类型 FROM 出入库类型表 WHERE 出入库 = '%1' ORDER BY ID")
                          .arg(direction == QStringLiteral("出库") ? direction : QStringLiteral("入库"))};
}
// The label is the column plus a full-width colon ("调出仓库" gives "调出仓库："), with no code lookup.
DocListBox warehouseColumn(const QString& key, const QString& column) {
    return DocListBox{key, column + QStringLiteral("："), column, QString::fromUtf8(kWarehouses)};
}

}  // namespace listbox

namespace {
// Types live for the whole run; pointers to them stay valid, also to a type
// taken out again. `order` holds the registered ones in registration order.
struct Registry {
    // Keeps every type ever added, removed ones included; order decides which are registered.
    QMap<QString, DocumentType*> byName;
    QList<DocumentType*> order;
    int generation = 0;
};
Registry& registry() {
    // Never destroyed: a window or static still holding a type at exit finds
    // it, and the leak check sees the types reachable rather than lost.
    static Registry* r = new Registry;
    return *r;
}

BillTables tablesOf(const DocumentType& t) {
    return BillTables{t.headerTable, t.detailTable, t.references(), t.yearEnd, t.schema};
}
}  // namespace

void DocumentTypes::add(const DocumentType& type) {
    Registry& r = registry();
    DocumentType* kept = r.byName.value(type.name);
    // Copying into the kept object lets pointers already handed out see the new declaration.
    if (kept) {
        *kept = type;
    } else {
        kept = new DocumentType(type);
        r.byName.insert(type.name, kept);
    }
    // A re-added registered type keeps its position; one removed earlier goes to the end.
    if (!r.order.contains(kept)) r.order << kept;
    ++r.generation;
    registerBillTable(type.headerTable);
    registerBillTables(tablesOf(type));
}

void DocumentTypes::remove(const QString& name) {
    Registry& r = registry();
    DocumentType* t = r.byName.value(name);
    // An unknown or already removed name changes nothing, not even the generation.
    if (!t || !r.order.removeOne(t)) return;
    ++r.generation;
    unregisterBillTable(t->headerTable);
    unregisterBillTables(t->headerTable);
}

const DocumentType* DocumentTypes::find(const QString& name) {
    const Registry& r = registry();
    DocumentType* t = r.byName.value(name);
    // byName still holds removed types, so membership in order decides.
    return t && r.order.contains(t) ? t : nullptr;
}

int DocumentTypes::generation() {
    return registry().generation;
}

// If two types list the same code, the first registered wins.
const DocumentType* DocumentTypes::forJournalCode(int ioFlag) {
    for (const DocumentType* t : registry().order) {
        if (t->ioFlags.contains(ioFlag)) return t;
    }
    return nullptr;
}

// With prefixes "X" and "XY", "XY2026…" fails "X" because 'Y' is not a digit and matches "XY"; a
// bare prefix fails the size check.
const DocumentType* DocumentTypes::forNumber(const QString& billNo) {
    const DocumentType* best = nullptr;
    for (const DocumentType* t : registry().order) {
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
    for (const DocumentType* t : registry().order) out << t;
    return out;
}

}  // namespace lanyi
