#include "reports/documentlists.h"

#include "data/database.h"
#include "data/session.h"
#include "documents/documenttype.h"

namespace lanyi {

namespace {

DocListBox b(const char* key, const char* label, const char* column, const char* sql) {
    return DocListBox{QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(column),
                      QString::fromUtf8(sql)};
}

DocListBox coded(DocListBox box, const char* table, const char* code, const char* id) {
    box.table = QString::fromUtf8(table);
    box.codeColumn = QString::fromUtf8(code);
    box.idColumn = QString::fromUtf8(id);
    return box;
}

const char* const kWarehouses = "SELECT 仓库名称 FROM 仓库表 ORDER BY 排序, ID";

QList<DocumentListDef> buildLists() {
    const DocListBox department =
        coded(b("department", "部门：", "部门", "SELECT 部门名称 FROM 部门表 ORDER BY 排序, ID"), "部门表",
              "部门代码", "部门ID");
    const DocListBox warehouse = b("warehouse", "仓库：", "仓库", kWarehouses);
    const DocListBox operatorBox =
        b("operator", "操作员：", "操作员", "SELECT 用户名 FROM 用户表 ORDER BY ID");
    const DocListBox partner =
        coded(b("partner", "往来单位：", "往来单位", "SELECT 单位名称 FROM 往来单位表 ORDER BY 排序, ID"),
              "往来单位表", "单位代码", "往来单位ID");
    const DocListBox salesman =
        coded(b("salesman", "业务员：", "业务员", "SELECT 员工姓名 FROM 员工表 ORDER BY 排序, ID"), "员工表",
              "员工代码", "业务员ID");
    const DocListBox account =
        coded(b("account", "帐户：", "帐户", "SELECT 帐户名称 FROM 帐户表 ORDER BY 排序, ID"), "帐户表",
              "帐户代码", "帐户ID");
    const DocListBox typeIn = b("type", "业务类型：", "业务类型",
                                "SELECT 出入库类型 FROM 出入库类型表 WHERE 出入库 = '入库' ORDER BY ID");
    const DocListBox typeOut = b("type", "业务类型：", "业务类型",
                                 "SELECT 出入库类型 FROM 出入库类型表 WHERE 出入库 = '出库' ORDER BY ID");
    const char* const kSlip =
        "ID, 单号, 日期, 业务类型, 仓库, 部门, 往来单位, 总金额, 操作员, 审核, 审核人, 审核日期, 备注";
    const char* const kTransfer =
        "ID, 单号, 日期, 调出仓库, 调入仓库, 部门, 往来单位, 总金额, 操作员, 审核, 审核人, 审核日期, 备注";
    const char* const kAssembly =
        "ID, 单号, 日期, 业务类型, 仓库, 货品编号, 货品名称, 数量, 单价, 金额, 部门, 往来单位, "
        "操作员, 审核, 审核人, 审核日期, 备注";
    const char* const kCount =
        "ID, 单号, 日期, 仓库, 部门, 往来单位, 总金额, 操作员, 审核, 审核人, 审核日期, 备注";
    const char* const kTrade =
        "ID, 单号, 日期, 业务类型, 仓库, 往来单位, 部门, 业务员, 总金额, 操作员, 审核, 审核人, "
        "审核日期, 备注";
    const char* const kVoucher =
        "ID, 单号, 日期, 帐户, 收支类型, 金额, 往来单位, 部门, 操作员, 审核, 审核人, 审核日期, 备注";
    auto list = [](const char* title, const char* action, const char* type, const char* columns,
                   QList<DocListBox> boxes) {
        const QString t = QString::fromUtf8(type);
        return DocumentListDef{QString::fromUtf8(title),   QString::fromUtf8(action),  t,
                               QStringLiteral("view") + t, QString::fromUtf8(columns), std::move(boxes)};
    };
    return {
        list("入库单查询", "actInvokeList", "入库单", kSlip,
             {department, warehouse, operatorBox, partner, typeIn}),
        list("出库单查询", "ActListOutvoke", "出库单", kSlip,
             {department, warehouse, operatorBox, partner, typeOut}),
        list("调拨单查询", "actListChangeStore", "调拨单", kTransfer,
             {department, b("outWarehouse", "调出仓库：", "调出仓库", kWarehouses),
              b("inWarehouse", "调入仓库：", "调入仓库", kWarehouses), operatorBox, partner}),
        list("组装拆卸单查询", "actListZZCXD", "组装拆卸单", kAssembly,
             {department, warehouse, operatorBox, partner}),
        list("盘点单查询", "actListPDD", "盘点单", kCount, {department, warehouse, operatorBox, partner}),
        list("收货单查询", "actListCGSHD", "采购收货单", kTrade,
             {department, warehouse, operatorBox, salesman, partner}),
        list("采购退货单查询", "actListCGTHD", "采购退货单", kTrade,
             {department, warehouse, operatorBox, salesman, partner}),
        list("出货单查询", "actListXSCHD", "销售出货单", kTrade,
             {department, warehouse, operatorBox, salesman, partner}),
        list("销售退货单查询", "actListXSTHD", "销售退货单", kTrade,
             {department, warehouse, operatorBox, salesman, partner}),
        list("付款单查询", "actListFKD", "付款单", kVoucher, {department, operatorBox, account, partner}),
        list("收款单查询", "actListSKD", "收款单", kVoucher, {department, operatorBox, account, partner}),
    };
}

}  // namespace

const QList<DocumentListDef>& documentListDefs() {
    static const QList<DocumentListDef> lists = buildLists();
    return lists;
}

const DocumentListDef* findDocumentList(const QString& titleOrAction) {
    for (const DocumentListDef& d : documentListDefs()) {
        if (d.title == titleOrAction || d.action == titleOrAction) return &d;
    }
    return nullptr;
}

SqlCondition documentListCondition(const Database& db, const DocumentListDef& def, const DocListParams& p) {
    QList<SqlCondition> parts;
    parts << SqlCondition{QStringLiteral("日期 >= ? AND 日期 <= ?"), {sqlDate(p.from), sqlDate(p.to)}};
    for (const DocListBox& box : def.boxes) {
        const QString text = p.boxes.value(box.key).trimmed();
        if (text.isEmpty()) continue;
        if (box.codeColumn.isEmpty()) {
            parts << SqlCondition{db.likeExpr(box.column), {Database::containsPattern(text)}};
            continue;
        }
        parts << SqlCondition{
            QStringLiteral(
                "(%1 IN (SELECT ID FROM %2 WHERE lower(%3) = lower(?)) OR (NOT EXISTS (SELECT 1 FROM "
                "%2 WHERE lower(%3) = lower(?)) AND %4))")
                .arg(box.idColumn, box.table, box.codeColumn, db.likeExpr(box.column)),
            {text, text, Database::containsPattern(text)}};
    }
    if (p.approved) {
        parts << SqlCondition{QStringLiteral("审核 = 1"), {}};
        if (!p.approver.trimmed().isEmpty())
            parts << SqlCondition{QStringLiteral("审核人 = ?"), {p.approver.trimmed()}};
    } else {
        parts << SqlCondition{QStringLiteral("审核 = 0"), {}};
    }
    return andConditions(parts);
}

ListQuery documentListQuery(const DocumentListDef& def) {
    ListQuery q;
    q.from = def.view;
    q.columns = def.columns;
    q.keyColumn = QStringLiteral("ID");
    q.filter = SqlCondition{QStringLiteral("1=0"), {}};  // empty until "查询"
    q.orderBy.clear();
    return q;
}

QStringList docListChoices(Database& db, const DocListBox& box) {
    QStringList out;
    QSqlQuery q = db.exec(box.choicesSql);
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

Outcome deleteListedDocument(const Session& session, const DocumentListDef& def, const QString& billNo) {
    const DocumentType* type = DocumentTypes::find(def.typeName);
    if (!type) return Outcome::refused(QStringLiteral("单据不存在！"));
    const Outcome o = DocumentService(session).remove(*type, billNo);
    if (o.ok) session.log(def.title, QStringLiteral("删除单据"));
    return o;
}

}  // namespace lanyi
