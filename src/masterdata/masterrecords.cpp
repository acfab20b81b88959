/*
 * Describes the three master tables (products, trading partners, accounts) and turns a record's
 * values into checks and SQL. Each MasterTableDecl is built once on first use and found by its
 * key. checkMasterRecord validates required fields, numbers and texts. sharedBarcodes and
 * barcodeProblem find bar codes held by more than one product, ignoring case.
 * masterRecordStatement writes a parameterized INSERT or UPDATE covering only the columns the
 * values hold. MasterValues are keyed by the table's column names, the same names each
 * MasterColumn carries.
 */
#include "masterdata/masterrecords.h"

#include <QSqlRecord>
#include <cmath>

#include "data/database.h"
#include "data/figures.h"
#include "data/parameters.h"
#include "data/textlimits.h"

namespace lanyi {

namespace {

// Builds a column of one kind from its table name alone; any further members of MasterColumn keep
// their defaults.
MasterColumn text(const QString& c) {
    return {c, MasterColumnKind::Text};
}
MasterColumn number(const QString& c) {
    return {c, MasterColumnKind::Number};
}
MasterColumn flag(const QString& c) {
    return {c, MasterColumnKind::Flag};
}

MasterTableDecl products() {
    MasterTableDecl d;
    d.key = "products";
    d.table = "货品表";
    d.source = "view货品表";
    d.title = "货品资料";
    d.editTitle = "货品";
    d.codeColumn = "货品编号";
    d.nameColumn = "货品名称";
    d.kind = MasterKind::Product;
    d.codeRequired = true;
    // The order of this list is the order in which masterRecordStatement writes columns; 类别ID is
    // filled by looking up the type named in a cell and is shown under the caption 类别.
    d.columns = {text("货品名称"),   text("货品编号"), {"类别ID", MasterColumnKind::ProductType, "类别"},
                 text("条形码"),     text("规格"),     text("型号"),
                 text("颜色"),       text("单位"),     number("库存上限"),
                 number("库存下限"), text("体积"),     text("重量"),
                 text("材质"),       text("等级"),     text("生产厂家"),
                 text("备注"),       flag("停用"),     number("零售价"),
                 number("批发价"),   number("采购价")};
    return d;
}

MasterTableDecl partners() {
    MasterTableDecl d;
    d.key = "partners";
    // Partners have no view, so lists read the table itself.
    d.table = d.source = "往来单位表";
    d.title = d.editTitle = "往来单位";
    d.codeColumn = "单位代码";
    d.nameColumn = "单位名称";
    d.kind = MasterKind::Partner;
    d.columns = {text("单位名称"), text("单位代码"), text("单位地址"), text("开户银行"),
                 text("银行帐号"), text("电话"),     text("传真"),     text("邮编"),
                 flag("供应商"),   flag("客户"),     flag("外协厂商")};
    return d;
}

MasterTableDecl accounts() {
    MasterTableDecl d;
    d.key = "accounts";
    d.table = "帐户表";
    d.source = "view帐户表";
    d.title = d.editTitle = "帐户";
    d.codeColumn = "帐户代码";
    d.nameColumn = "帐户名称";
    d.kind = MasterKind::Account;
    d.columns = {text("帐户名称"),
                 text("帐户代码"),
                 text("开户银行"),
                 text("银行帐号"),
                 {"帐户类型", MasterColumnKind::AccountType},
                 {"币种ID", MasterColumnKind::Currency, "币种"}};
    return d;
}

// A column missing from the values reads as an empty string, so absence and whitespace-only text
// both count as blank.
bool blank(const MasterValues& v, const QString& column) {
    return v.value(column).toString().trimmed().isEmpty();
}

}  // namespace

// Returns a pointer into columns, valid as long as the decl lives; the static decls below live
// until the program ends. Returns nullptr for a name not declared.
const MasterColumn* MasterTableDecl::column(const QString& name) const {
    for (const MasterColumn& c : columns) {
        if (c.column == name) return &c;
    }
    return nullptr;
}

// Function-local statics are built on the first call only, and the returned references stay valid
// afterwards.
const MasterTableDecl& productTable() {
    static const MasterTableDecl d = products();
    return d;
}
const MasterTableDecl& partnerTable() {
    static const MasterTableDecl d = partners();
    return d;
}
const MasterTableDecl& accountTable() {
    static const MasterTableDecl d = accounts();
    return d;
}

// Returns nullptr for an unknown key.
const MasterTableDecl* masterTable(const QString& key) {
    for (const MasterTableDecl* d : {&productTable(), &partnerTable(), &accountTable()}) {
        if (d->key == key) return d;
    }
    return nullptr;
}

ListQuery masterTableQuery(const MasterTableDecl& decl, const SqlCondition& base) {
    ListQuery q;
    q.from = decl.source;
    // Lists sort by 排序, the column masterRecordStatement fills with the next sort number on each
    // insert.
    q.orderBy = QStringLiteral("排序");
    q.base = base;
    return q;
}

// Values that are already numeric pass through unchanged; text is trimmed, and empty text reads as
// 0.0. "12.5" gives 12.5, "abc" gives nullopt, and "1,200" also fails, which is why the import
// strips commas first.
std::optional<double> numberOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok && std::isfinite(d)) return std::nullopt;  // an overflow reads as inf, not ok
    return d;
}

// Only the first problem found is returned. Required fields for the kind are checked first, then
// number columns, then text columns. For an account, the bank fields are required unless 帐户类型 is
// exactly 现金, so a missing type still requires them.
std::optional<RecordProblem> checkMasterRecord(const MasterTableDecl& decl, const MasterValues& v,
                                               int decimals) {
    if (decl.kind == MasterKind::Product) {
        if (blank(v, "货品名称")) return RecordProblem{"货品名称", "请输入货品名称"};
        if (blank(v, "货品编号")) return RecordProblem{"货品编号", "请输入货品编号"};
        // A missing 类别ID reads as 0 and fails here, as does the 0 the import writes for an empty
        // type cell.
        if (v.value("类别ID").toInt() <= 0) return RecordProblem{"类别ID", "请输入货品类别"};
    } else if (decl.kind == MasterKind::Partner) {
        if (blank(v, "单位名称")) return RecordProblem{"单位名称", "请输入单位名称"};
    } else if (decl.kind == MasterKind::Account) {
        if (blank(v, "帐户名称")) return RecordProblem{"帐户名称", "请输入帐户名称"};
        if (v.value("币种ID").toInt() <= 0) return RecordProblem{"币种ID", "请选择币种!"};
        if (v.value("帐户类型").toString() != QStringLiteral("现金")) {
            if (blank(v, "开户银行")) return RecordProblem{"开户银行", "开户银行不能为空!"};
            if (blank(v, "银行帐号")) return RecordProblem{"银行帐号", "银行帐号不能为空!"};
        }
    }
    // Only columns present in the values are checked, so an update that holds some columns is
    // judged on those alone.
    for (const MasterColumn& c : decl.columns) {
        if (c.kind != MasterColumnKind::Number || !v.contains(c.column)) continue;
        const auto n = numberOf(v.value(c.column));
        if (!n) return RecordProblem{c.column, QStringLiteral("不是有效的数字")};
        if (auto m = figureProblem(c.column, *n, decimals)) return RecordProblem{c.column, *m};
        // The dialogs' boxes take no minus sign; a file or a script must not get round them.
        if (*n < 0) return RecordProblem{c.column, QStringLiteral("不能为负数")};
    }
    for (const MasterColumn& c : decl.columns) {
        if (c.kind != MasterColumnKind::Text || !v.contains(c.column)) continue;
        if (auto m = textProblem(decl.table, c.column, v.value(c.column).toString()))
            return RecordProblem{c.column, *m};
    }
    return std::nullopt;
}

QString barcodeTakenMessage(const QString& productNumber, const QString& productName) {
    return QStringLiteral("条码已被货品%1（%2）使用！").arg(productNumber, productName);
}

// Rows come sorted by the lower-cased, trimmed code, then by ID, and a new group starts whenever
// that key changes. A group keeps the spelling of its oldest product. For example, "AB1" on ID 3
// and " ab1" on ID 7 become one entry with code "AB1" listing both product numbers.
QList<SharedBarcode> sharedBarcodes(Database& db) {
    QList<SharedBarcode> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT trim(条形码) AS 条码, lower(trim(条形码)) AS 键, 货品编号 FROM 货品表 WHERE "
             "trim(条形码) <> '' "
             "AND lower(trim(条形码)) IN (SELECT lower(trim(条形码)) FROM 货品表 WHERE trim(条形码) <> '' "
             "GROUP BY lower(trim(条形码)) HAVING COUNT(*) > 1) ORDER BY 键, ID"))) {
        const QString key = r.value(1).toString();
        if (out.isEmpty() || out.last().code.toLower() != key)
            out << SharedBarcode{r.value(0).toString(), {}};
        out.last().products << r.value(2).toString();
    }
    return out;
}

// Only products whose values hold a non-blank 条形码 can clash. ID <> ? keeps a record from clashing
// with itself, and the oldest other holder is the one named.
std::optional<RecordProblem> barcodeProblem(Database& db, const MasterTableDecl& decl, qint64 id,
                                            const MasterValues& values) {
    if (decl.kind != MasterKind::Product || !values.contains(QStringLiteral("条形码"))) return std::nullopt;
    const QString code = values.value(QStringLiteral("条形码")).toString().trimmed();
    if (code.isEmpty()) return std::nullopt;
    const auto other = db.row(QStringLiteral("SELECT 货品编号, 货品名称 FROM 货品表 WHERE lower(条形码) = "
                                             "lower(?) AND ID <> ? ORDER BY ID LIMIT 1"),
                              {code, id});
    if (!other) return std::nullopt;
    return RecordProblem{QStringLiteral("条形码"),
                         barcodeTakenMessage(other->value(0).toString(), other->value(1).toString())};
}

// Values of the same columns always give the same SQL text, which is what lets the import prepare
// each statement shape once. For example, an update holding 货品名称 and 停用=true becomes "UPDATE 货品表
// SET 货品名称 = ?,停用 = ? WHERE ID = ?" with binds [name, 1, id].
SqlStatement masterRecordStatement(const MasterTableDecl& decl, EditMode mode, qint64 id,
                                   const MasterValues& values, const Parameters& parameters, int sort) {
    QStringList cols;
    QVariantList binds;
    for (const MasterColumn& c : decl.columns) {
        if (!values.contains(c.column)) continue;
        const QVariant v = values.value(c.column);
        cols << c.column;
        switch (c.kind) {
            case MasterColumnKind::Text:
                // Typed text is saved as typed, quotes and semicolons included.
                // An empty text is '' as the dialogs write it, never NULL.
                binds << (v.toString().isNull() ? QStringLiteral("") : v.toString());
                break;
            case MasterColumnKind::Number:
                // Numbers are rounded by the parameters; a value that numberOf cannot read is
                // written as 0.
                binds << parameters.round(numberOf(v).value_or(0.0));
                break;
            case MasterColumnKind::Flag:
                binds << (v.toBool() ? 1 : 0);
                break;
            case MasterColumnKind::ProductType:
            case MasterColumnKind::Currency:
                binds << v.toInt();
                break;
            case MasterColumnKind::AccountType:
                // Any account type other than 现金 is stored as 银行.
                binds << (v.toString() == QStringLiteral("现金") ? QStringLiteral("现金")
                                                                 : QStringLiteral("银行"));
                break;
        }
    }
    // An insert takes the sort number as its last column and ignores id; an update ignores sort.
    if (mode == EditMode::Add) {
        cols << QStringLiteral("排序");
        binds << sort;
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(decl.table, cols.join(','), marks.join(',')),
                binds};
    }
    QStringList sets;
    for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
    // The id is bound last, matching the WHERE placeholder that follows the SET ones.
    binds << id;
    return {QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(decl.table, sets.join(',')), binds};
}

}  // namespace lanyi
