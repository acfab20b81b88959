/*
 * Holds the report definitions and turns a report's parameters into SQL. buildDefs assembles the
 * definitions once, reportDefs keeps them in a function-local static, and the find functions
 * search that list. Before a run, checkParams and unmatchedBox check the boxes; reportCondition
 * then joins the base condition, one boxCondition per box and the time range. textMatch is shared
 * by boxCondition and unmatchedBox, so both read a typed text the same way. The remaining
 * functions supply defaults, choice lists, print texts and the rule for which journal or money
 * rows open a document.
 */
#include "reports/report.h"

#include "data/bookstate.h"
#include "data/database.h"
#include "data/session.h"
#include "data/textlimits.h"
#include "documents/documenttype.h"
#include "ledger/postingplan.h"

namespace lanyi {

namespace {

// The journal rows as the detail reports show them (IDs last, hidden).
const char* const kJournalColumns =
    "ID, 部门, 仓库, 操作员, 业务员, 对方单位, 业务类型, 货品编号, 货品名称, 类别, 单位, 单号, 日期, "
    "入库数量, "
    "入库单价, 入库金额, 出库数量, 出库单价, 出库金额, 结存数量, 结存单价, 结存金额, IOFlag, 货品ID, 仓库ID";

// An empty required text leaves the box optional, which checkParams then skips. The box's last
// member is left empty.
ReportBox box(const char* key, const char* label, BoxSubject s, BoxMatch m, const char* required = "") {
    return ReportBox{QString::fromUtf8(key), QString::fromUtf8(label), s, m, QString::fromUtf8(required), {}};
}

ReportBox warehouseBox(BoxMatch m) {
    return box("warehouse", "仓库：", BoxSubject::Warehouse, m);
}

// A grouped summary over a date range, with the subject box first and the warehouse box second,
// matched by containment. drillTo keeps the report name it is given.
ReportDef summary(const char* title, const char* action, const char* module, ReportGroup g, ReportBox first,
                  const char* drillTo) {
    ReportDef d;
    d.title = QString::fromUtf8(title);
    d.action = QString::fromUtf8(action);
    d.module = QString::fromUtf8(module);
    d.time = ReportTime::DateRange;
    d.shape = ReportShape::Grouped;
    d.group = g;
    d.boxes = {first, warehouseBox(BoxMatch::Contains)};
    d.drillTo = QString::fromUtf8(drillTo);
    return d;
}

// A detail report over the journal view within a date range. Its warehouse box matches exactly,
// unlike the summaries'. An empty base, as for business types and products, is passed on as an
// empty condition text.
ReportDef detail(const char* title, const char* action, const char* module, const char* base,
                 ReportBox first) {
    ReportDef d;
    d.title = QString::fromUtf8(title);
    d.action = QString::fromUtf8(action);
    d.module = QString::fromUtf8(module);
    d.time = ReportTime::DateRange;
    d.source = QStringLiteral("view库存明细表");
    d.columns = QString::fromUtf8(kJournalColumns);
    d.base = SqlCondition{QString::fromUtf8(base), {}};
    d.boxes = {first, warehouseBox(BoxMatch::Equals)};
    d.orderBy = QStringLiteral("货品ID");
    d.documents = true;
    d.tinted = true;
    return d;
}

QList<ReportDef> buildDefs() {
    QList<ReportDef> out;
    // The same category box in two forms: containment for the stock and summary reports, and exact
    // match for the overstock and shortage reports.
    const ReportBox typeLike = box("type", "货品类别：", BoxSubject::ProductType, BoxMatch::Contains);
    const ReportBox typeEq = box("type", "货品类别：", BoxSubject::ProductType, BoxMatch::Equals);
    {
        ReportDef d;
        d.title = QStringLiteral("当前库存表");
        d.action = QStringLiteral("actListStore");
        d.module = QStringLiteral("当前库存表");
        d.source = QStringLiteral("view当前库存表");
        d.columns = QStringLiteral("ID, 仓库名称, 货品编号, 货品名称, 规格, 型号, 单位, 类别, 数量, 金额");
        d.boxes = {typeLike, warehouseBox(BoxMatch::Contains),
                   box("product", "货品：", BoxSubject::Product, BoxMatch::Contains)};
        d.orderBy = QStringLiteral("ID");
        out << d;
    }
    {
        ReportDef d;
        d.title = QStringLiteral("库存分布状况表");
        d.action = QStringLiteral("actListKCFB");
        d.module = QStringLiteral("库存分布状况表");
        d.shape = ReportShape::CrossTab;
        d.boxes = {typeLike};
        out << d;
    }
    {
        ReportDef d;
        d.title = QStringLiteral("库存汇总表");
        d.action = QStringLiteral("actKCHZ");
        d.module = QStringLiteral("仓库汇总表");
        d.time = ReportTime::Period;
        d.source = QStringLiteral("view库存汇总表");
        d.columns = QStringLiteral(
            "ID, 年度, 期间, 仓库名称, 货品编号, 货品名称, 类别, 单位, 期初数量, 期初金额, 入库数量, "
            "入库金额, "
            "出库数量, 出库金额, 结存数量, 结存金额, 货品ID, 仓库ID");
        d.boxes = {typeLike, warehouseBox(BoxMatch::Contains)};
        d.orderBy = QStringLiteral("ID");
        d.drillTo = QStringLiteral("库存明细表");
        out << d;
    }
    out << summary("部门汇总表", "actBMHZ", "部门汇总表", ReportGroup::Department,
                   box("department", "部门：", BoxSubject::Department, BoxMatch::Contains), "部门明细表");
    {
        ReportDef d =
            summary("往来单位汇总表", "actWLDWHZ", "往来单位汇总表", ReportGroup::Partner,
                    box("partner", "往来单位：", BoxSubject::Partner, BoxMatch::Contains), "往来单位明细表");
        // Only rows with a partner are summarised, the same base the partner detail report uses.
        d.base = SqlCondition{QString::fromUtf8(kRowsWithPartner), {}};
        out << d;
    }
    out << summary("业务类型汇总表", "actYWLXHZ", "业务类型汇总表", ReportGroup::BusinessType,
                   box("business", "业务类型：", BoxSubject::BusinessType, BoxMatch::Contains),
                   "业务类型明细表");
    out << summary("商品汇总表", "actProductHZ", "商品汇总表", ReportGroup::None, typeLike, "货品明细表");
    {
        ReportDef d;
        d.title = QStringLiteral("库存明细表");
        d.action = QStringLiteral("actKCMX");
        d.module = QStringLiteral("仓库明细表");
        d.time = ReportTime::Period;
        d.source = QStringLiteral("view库存明细表");
        d.columns = QString::fromUtf8(kJournalColumns);
        // Both boxes are required. checkParams returns these messages when either box is empty and
        // not chosen by ID.
        d.boxes = {
            box("product", "货品：", BoxSubject::Product, BoxMatch::Equals, "请输入要查询的货品！"),
            box("warehouse", "仓库：", BoxSubject::Warehouse, BoxMatch::Equals, "请输入要查询的仓库！")};
        d.orderBy = QStringLiteral("ID");
        d.documents = true;
        d.runningBalance = true;
        d.tinted = true;
        out << d;
    }
    out << detail("部门明细表", "actBMMX", "部门明细表", "部门ID IN (SELECT ID FROM 部门表)",
                  box("department", "部门：", BoxSubject::Department, BoxMatch::Equals));
    out << detail("往来单位明细表", "actWLDWMX", "往来单位明细表", kRowsWithPartner,
                  box("partner", "单位：", BoxSubject::Partner, BoxMatch::Equals));
    out << detail("业务类型明细表", "actYWLXMX", "业务类型明细表", "",
                  box("business", "业务类型：", BoxSubject::BusinessType, BoxMatch::Equals));
    out << detail("货品明细表", "actProductMX", "商品明细表", "",
                  box("product", "货品名称：", BoxSubject::Product, BoxMatch::Equals));
    // Overstock and shortage differ only in view, limit column and module; both filter category
    // and warehouse exactly.
    for (const bool high : {true, false}) {
        ReportDef d;
        d.title = high ? QStringLiteral("物资超储表") : QStringLiteral("物资短缺表");
        d.action = high ? QStringLiteral("actHighStore") : QStringLiteral("actListLowStore");
        d.module = high ? QStringLiteral("超储物资表") : QStringLiteral("短缺物资表");
        d.source = high ? QStringLiteral("view物资超储表") : QStringLiteral("view物资短缺表");
        d.columns = high ? QStringLiteral(
                               "仓库, 货品编号, 货品名称, 规格, 型号, 单位, 类别, 数量, 金额, 库存上限, "
                               "超储数量, 货品ID, 仓库ID")
                         : QStringLiteral(
                               "仓库, 货品编号, 货品名称, 规格, 型号, 单位, 类别, 数量, 金额, 库存下限, "
                               "短缺数量, 货品ID, 仓库ID");
        d.keyColumn.clear();  // the views have no row ID; they are small
        d.boxes = {typeEq, warehouseBox(BoxMatch::Equals)};
        d.orderBy = QStringLiteral("货品ID, 仓库ID");
        out << d;
    }
    // Runs before the trade and finance reports are appended, so their form names are whatever
    // those definitions set.
    for (ReportDef& d : out) d.formName = QStringLiteral("frmReport_") + d.action;
    out += tradeAndFinanceReports();
    return out;
}

}  // namespace

// The pointer points into this definition's boxes; it is null when no box has the key.
const ReportBox* ReportDef::box(const QString& key) const {
    for (const ReportBox& b : boxes) {
        if (b.key == key) return &b;
    }
    return nullptr;
}

// Built on the first call and kept for the program's life, so the pointers the find functions hand
// out stay valid.
const QList<ReportDef>& reportDefs() {
    static const QList<ReportDef> defs = buildDefs();
    return defs;
}

// The first definition in list order whose title or module matches wins, so the module 仓库汇总表 finds
// 库存汇总表.
const ReportDef* findReport(const QString& title) {
    for (const ReportDef& d : reportDefs()) {
        if (d.title == title || d.module == title) return &d;
    }
    return nullptr;
}

const ReportDef* findReportByAction(const QString& action) {
    for (const ReportDef& d : reportDefs()) {
        if (d.action == action) return &d;
    }
    return nullptr;
}

namespace {

// The record a box names: the ledger's ID column, the table and its name column.
struct SubjectRecord {
    const char* idColumn;
    const char* table;
    const char* name;
    const char* code = nullptr;  // matched first, exactly (case ignored)
};

// Business types have no table and give no record. The product category's ID column is the
// journal's product ID, which boxCondition turns into a subquery over the products.
std::optional<SubjectRecord> recordOf(BoxSubject s) {
    switch (s) {
        case BoxSubject::Warehouse:
            return SubjectRecord{"仓库ID", "仓库表", "仓库名称"};
        case BoxSubject::Department:
            return SubjectRecord{"部门ID", "部门表", "部门名称", "部门代码"};
        case BoxSubject::Partner:
            return SubjectRecord{"往来单位ID", "往来单位表", "单位名称", "单位代码"};
        case BoxSubject::Product:
            return SubjectRecord{"货品ID", "货品表", "货品名称", "货品编号"};
        case BoxSubject::Salesman:
            return SubjectRecord{"业务员ID", "员工表", "员工姓名", "员工代码"};
        case BoxSubject::Account:
            return SubjectRecord{"帐户ID", "帐户表", "帐户名称", "帐户代码"};
        case BoxSubject::Operator:
            return SubjectRecord{"操作员ID", "用户表", "用户名"};
        case BoxSubject::ProductType:
            return SubjectRecord{"货品ID", "货品类别表", "类别名称"};
        case BoxSubject::BusinessType:
            break;
    }
    return std::nullopt;
}

// Where the journal keeps the business types a box matches.
const QString kBusinessTypes = QStringLiteral("库存明细表");

// What a box's typed text picks, as the README tells it: the record whose
// code is the text (case ignored); else, for a box that means one record
// (Equals), the record of that very name, and for any box the records whose
// names contain the text. Business types have no table: the journal's texts.
// The text is checked against the columns' length first.
SqlCondition textMatch(const Database& db, BoxSubject subject, BoxMatch match, const QString& text) {
    // Bound as the LIKE argument in every branch below.
    const QString pattern = Database::containsPattern(text);
    const auto rec = recordOf(subject);
    if (!rec) {
        // The text is checked against the journal's business type column before any SQL is built.
        requireLookupText(kBusinessTypes, {QStringLiteral("业务类型")}, text, boxSubjectName(subject));
        if (match == BoxMatch::Contains) return {db.likeExpr(QStringLiteral("业务类型")), {pattern}};
        // An exact type wins; the containment test applies only when no journal row has exactly
        // that type. The binds follow the placeholders: text, text, pattern.
        return {QStringLiteral("(业务类型 = ? OR (NOT EXISTS (SELECT 1 FROM %1 WHERE 业务类型 = ?) AND %2))")
                    .arg(kBusinessTypes, db.likeExpr(QStringLiteral("业务类型"))),
                {text, text, pattern}};
    }
    const QString table = QString::fromUtf8(rec->table);
    const QString name = QString::fromUtf8(rec->name);
    const QString code = rec->code ? QString::fromUtf8(rec->code) : QString();
    requireLookupText(table, {code, name}, text, boxSubjectName(subject));
    // The conditions use the alias x for the record table, so callers must select FROM that table
    // AS x.
    SqlCondition byName{db.likeExpr(QStringLiteral("x.") + name), {pattern}};
    // An exact name, case ignored, falls back to containment only when no record has that exact
    // name. With products named 螺丝 and 螺丝刀, the text 螺丝 picks only the first, while 螺 picks both.
    if (match == BoxMatch::Equals) {
        byName = {
            QStringLiteral("(lower(x.%1) = lower(?) OR (NOT EXISTS (SELECT 1 FROM %2 y WHERE lower(y.%1) = "
                           "lower(?)) AND %3))")
                .arg(name, table, byName.text),
            {text, text, pattern}};
    }
    if (code.isEmpty()) return byName;
    // The code layer wraps the name layer the same way. A record whose code equals the text, case
    // ignored, is the only match; otherwise the name condition decides. Its two binds come first,
    // then the name condition's, as the placeholders read left to right.
    return {QStringLiteral("(lower(x.%1) = lower(?) OR (NOT EXISTS (SELECT 1 FROM %2 y WHERE lower(y.%1) = "
                           "lower(?)) AND %3))")
                .arg(code, table, byName.text),
            QVariantList{text, text} + byName.binds};
}

}  // namespace

QString boxSubjectName(BoxSubject subject) {
    switch (subject) {
        case BoxSubject::ProductType:
            return QStringLiteral("货品类别");
        case BoxSubject::Warehouse:
            return QStringLiteral("仓库");
        case BoxSubject::Department:
            return QStringLiteral("部门");
        case BoxSubject::Partner:
            return QStringLiteral("往来单位");
        case BoxSubject::Product:
            return QStringLiteral("货品");
        case BoxSubject::BusinessType:
            return QStringLiteral("业务类型");
        case BoxSubject::Salesman:
            return QStringLiteral("业务员");
        case BoxSubject::Account:
            return QStringLiteral("帐户");
        case BoxSubject::Operator:
            return QStringLiteral("操作员");
    }
    return {};
}

// Uses the report's own ID column instead of the record's when one is given. The exception is
// product categories, which always filter by 货品ID through the products table.
SqlCondition boxCondition(const Database& db, BoxSubject subject, BoxMatch match, const BoxValue& v,
                          const QString& idColumn) {
    auto rec = recordOf(subject);
    // rec->idColumn may point into this buffer, which lives until the function returns.
    const QByteArray column = idColumn.toUtf8();
    if (rec && !idColumn.isEmpty()) rec->idColumn = column.constData();
    // A value chosen from a list filters by ID directly. Business types have no ID and compare
    // their text instead.
    if (v.byId) {
        if (!rec) return {QStringLiteral("业务类型 = ?"), {v.text}};
        if (subject == BoxSubject::ProductType)
            return {QStringLiteral("货品ID IN (SELECT ID FROM 货品表 WHERE 类别ID = ?)"), {v.id}};
        return {QString::fromUtf8(rec->idColumn) + QStringLiteral(" = ?"), {v.id}};
    }
    const QString text = v.text.trimmed();
    // A blank box returns an empty condition, so the report is not filtered by it.
    if (text.isEmpty()) return {};
    const SqlCondition m = textMatch(db, subject, match, text);
    if (!rec) return m;
    // The match selects record IDs and the report's ID column is tested against them, so several
    // matching records widen the filter.
    const QString records =
        QStringLiteral("SELECT x.ID FROM %1 x WHERE %2").arg(QString::fromUtf8(rec->table), m.text);
    // Categories go one step further and select the products whose category is among the matches.
    if (subject == BoxSubject::ProductType)
        return {
            QStringLiteral("货品ID IN (SELECT gp.ID FROM 货品表 gp WHERE gp.类别ID IN (%1))").arg(records),
            m.binds};
    return {QStringLiteral("%1 IN (%2)").arg(QString::fromUtf8(rec->idColumn), records), m.binds};
}

// Runs the same textMatch as the report, against the record table alone. It reports the first box,
// in order, whose text finds nothing, as 没有找到 with the subject and the text. Boxes chosen by ID or
// left blank are not checked.
std::optional<QString> unmatchedBox(Database& db, const ReportDef& def, const ReportParams& p) {
    for (const ReportBox& b : def.boxes) {
        const BoxValue v = p.boxes.value(b.key);
        const QString text = v.text.trimmed();
        if (v.byId || text.isEmpty()) continue;
        const SqlCondition m = textMatch(db, b.subject, v.match.value_or(b.match), text);
        bool found = false;
        if (const auto rec = recordOf(b.subject)) {
            found = db.row(QStringLiteral("SELECT 1 FROM %1 x WHERE %2 LIMIT 1")
                               .arg(QString::fromUtf8(rec->table), m.text),
                           m.binds)
                        .has_value();
        } else {
            // A type the journal holds, or one a document could write.
            found = db.row(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(kBusinessTypes, m.text),
                           m.binds)
                        .has_value();
            // A type that no journal row holds yet still counts when a choice contains it, case
            // ignored.
            for (const QString& t : businessTypeChoices(db)) {
                found = found || t.contains(text, Qt::CaseInsensitive);
            }
        }
        if (!found) return QStringLiteral("没有找到%1“%2”").arg(boxSubjectName(b.subject), text);
    }
    return std::nullopt;
}

// The base comes first, then each box in order, then the time range, and the binds follow this
// order. A blank box adds an empty condition, and a report without time adds no range.
SqlCondition reportCondition(const Database& db, const ReportDef& def, const ReportParams& p) {
    QList<SqlCondition> parts{def.base};
    for (const ReportBox& b : def.boxes) {
        const BoxValue v = p.boxes.value(b.key);
        parts << boxCondition(db, b.subject, v.match.value_or(b.match), v, b.idColumn);
    }
    if (def.time == ReportTime::Period) {
        parts << SqlCondition{QStringLiteral("年度 = ? AND 期间 = ?"), {p.year, p.period}};
    } else if (def.time == ReportTime::DateRange) {
        parts << SqlCondition{QStringLiteral("日期 >= ? AND 日期 <= ?"), {sqlDate(p.from), sqlDate(p.to)}};
    }
    return andConditions(parts);
}

std::optional<QString> checkParams(const ReportDef& def, const ReportParams& p) {
    for (const ReportBox& b : def.boxes) {
        const BoxValue v = p.boxes.value(b.key);
        // Boxes are checked in order, so the message of the first empty required box is returned.
        if (!b.requiredMessage.isEmpty() && !v.byId && v.text.trimmed().isEmpty()) return b.requiredMessage;
    }
    return std::nullopt;
}

// The range runs from the current period's start date in 帐套信息表 to today. When that date is missing
// or invalid, it starts on the first of today's month. Every box key is inserted with an empty
// value so later lookups find each key.
ReportParams defaultParams(Database& db, const ReportDef& def) {
    ReportParams p;
    int y = 0, m = 0;
    BookState(db).GetCurrentPeriod(y, m);
    p.year = y;
    p.period = m;
    p.to = QDate::currentDate();
    const QVariant start =
        db.scalar(QStringLiteral("SELECT 起始日期 FROM 帐套信息表 WHERE 年度 = ? AND 期间 = ?"), {y, m});
    p.from = toDate(start);
    if (!p.from.isValid()) p.from = QDate(p.to.year(), p.to.month(), 1);
    for (const ReportBox& b : def.boxes) p.boxes.insert(b.key, BoxValue{});
    return p;
}

// The four purchase and sales types come first, then the table's types by ID, then the fixed
// types. A type already present keeps its first place, and empty texts are skipped.
QStringList businessTypeChoices(Database& db) {
    QStringList out = {"采购收货", "采购退货", "销售出货", "销售退货"};
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 出入库类型 FROM 出入库类型表 ORDER BY ID"))) {
        const QString t = r.value(0).toString();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    for (const char* t : {"调拨入库", "调拨出库", "组装入库", "组装出库", "拆卸入库", "拆卸出库", "盘盈入库",
                          "盘亏出库", "前台销售", "前台退货", kCostAdjustType}) {
        const QString s = QString::fromUtf8(t);
        if (!out.contains(s)) out << s;
    }
    return out;
}

// Returns the distinct nonempty names in the table's 排序 order, then ID order.
QStringList boxChoices(Database& db, BoxSubject subject) {
    const auto rec = recordOf(subject);
    if (!rec) return businessTypeChoices(db);
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 排序, ID")
                              .arg(QString::fromUtf8(rec->name), QString::fromUtf8(rec->table)));
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

// A blank category gives every product. Otherwise it lists the distinct products whose category
// name contains the text, in product order.
QStringList productChoicesOfType(Database& db, const QString& typeText) {
    const QString t = typeText.trimmed();
    if (t.isEmpty()) return boxChoices(db, BoxSubject::Product);
    QStringList out;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT p.货品名称 FROM 货品表 p JOIN 货品类别表 c ON c.ID = p.类别ID "
                               "WHERE %1 ORDER BY p.排序, p.ID")
                    .arg(db.likeExpr(QStringLiteral("c.类别名称"))),
                {Database::containsPattern(t)});
    while (q.next()) {
        const QString n = q.value(0).toString();
        if (!n.isEmpty() && !out.contains(n)) out << n;
    }
    return out;
}

QString reportRangeText(const ReportDef& def, const ReportParams& p) {
    switch (def.time) {
        case ReportTime::Period:
            return QStringLiteral("年度：%1 期间：%2").arg(p.year).arg(p.period);
        case ReportTime::DateRange:
            return QStringLiteral("查询日期：%1 至 %2")
                .arg(p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate));
        case ReportTime::None:
            break;
    }
    return {};
}

// An explicit list maps from and to to ISO dates, an empty entry to an empty slot and any other
// entry to that box's text. It is padded to four slots but never cut. Without such a list, the
// four slots are the period or the dates, then the first two boxes' texts.
QStringList printVariables(Database& db, const ReportDef& def, const ReportParams& p) {
    if (!def.printVars.isEmpty()) {
        QStringList out;
        for (const QString& v : def.printVars) {
            if (v == QStringLiteral("from")) {
                out << p.from.toString(Qt::ISODate);
            } else if (v == QStringLiteral("to")) {
                out << p.to.toString(Qt::ISODate);
            } else {
                out << (v.isEmpty() ? QString() : p.text(v));
            }
        }
        while (out.size() < 4) out << QString();
        return out;
    }
    const QString first = def.boxes.isEmpty() ? QString() : p.text(def.boxes[0].key);
    const QString second = def.boxes.size() < 2 ? QString() : p.text(def.boxes[1].key);
    switch (def.time) {
        case ReportTime::Period:
            return {QString::number(p.year), QString::number(p.period), first, second};
        case ReportTime::DateRange:
            return {p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate), first, second};
        case ReportTime::None:
            break;
    }
    // Reports without time get four empty slots, except these, which print the current book
    // period.
    if (def.shape == ReportShape::Rows && def.keyColumn.isEmpty()) {  // overstock and shortage
        int y = 0, m = 0;
        BookState(db).GetCurrentPeriod(y, m);
        return {QString::number(y), QString::number(m), first, second};
    }
    return {QString(), QString(), QString(), QString()};
}

// Returns the number to open, or nothing when the row has no number or its type does not open from
// the journal.
std::optional<QString> documentOfJournalRow(int ioFlag, const QString& billNo) {
    if (billNo.trimmed().isEmpty()) return std::nullopt;
    // A counter ticket's cost adjustment carries the ticket's number: a ticket is no document.
    if (ioFlag == ioflag::CostAdjust) {
        // Any cost adjustment not numbered with the POS prefix opens by its own number.
        if (billNo.startsWith(QStringLiteral("POS"))) return std::nullopt;
        return billNo;
    }
    // The codes of a registered type whose journal rows open it.
    const DocumentType* type = DocumentTypes::forJournalCode(ioFlag);
    if (type && type->journalOpens) return billNo;
    return std::nullopt;
}

// Counter sales and returns have no document to open; a row of any other kind with a number opens
// that number.
std::optional<QString> documentOfMoneyRow(const QString& kind, const QString& billNo) {
    if (billNo.trimmed().isEmpty()) return std::nullopt;
    if (kind == QStringLiteral("前台售货") || kind == QStringLiteral("前台退货")) return std::nullopt;
    return billNo;
}

// Finds the type from the number alone. An unknown type and a missing module right each give their
// own message, and nothing means the document may be opened.
std::optional<QString> documentOpenRefusal(const Session& session, const QString& billNo) {
    const DocumentType* type = DocumentTypes::forNumber(billNo);
    if (!type) return QStringLiteral("单据不存在！");
    if (!session.hasRight(type->module)) return QStringLiteral("无此项目操作权限！");
    return std::nullopt;
}

}  // namespace lanyi
