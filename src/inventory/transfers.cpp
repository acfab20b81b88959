/*
 * Defines the warehouse transfer document type and registers it. transfer() fills a DocumentType
 * with its tables, number prefix, header fields and list view, and sets two hooks;
 * registerTransfers hands the result to DocumentTypes::add. The posting hook, transferRule, turns
 * each document line into two stock moves that share the line's product, quantity, amount and
 * price. One move goes into the warehouse named by 调入仓库ID and one comes out of the warehouse named
 * by 调出仓库ID. The extraCheck hook refuses a slip whose two warehouse IDs are equal.
 */
#include "inventory/transfers.h"

#include "documents/document.h"

namespace lanyi {

namespace {

// These two field names are used in three places: the first two header fields, doc.id in the rule,
// and the check. Renaming one in only one place breaks the link between the slip's fields and its
// postings.
const QString kOut = QStringLiteral("调出仓库ID");
const QString kIn = QStringLiteral("调入仓库ID");

// Per line the receipt first, then the issue; a refused issue takes the whole
// document back with it, receipt included (one transaction).
PostingPlan transferRule(const Document& doc, const PostingContext&) {
    PostingPlan plan;
    const DocumentType& t = doc.type();
    // The department and partner are read once per document and copied into every move of every
    // line.
    const int department = doc.stored(*t.field("部门ID")).toInt();
    const int partner = doc.stored(*t.field("往来单位ID")).toInt();
    for (const DocumentLine& l : doc.lines) {
        StockMove m;
        m.productID = l.productID;
        m.quantity = l.quantity;
        m.amount = l.amount;
        m.unitPrice = l.price;
        m.ioFlag = ioflag::Transfer;
        m.headerID = doc.headerID;
        m.lineID = l.id;
        m.departmentID = department;
        m.partnerID = partner;
        m.operatorID = doc.operatorID;

        // Both moves start as copies of m, so they differ only in direction, warehouse and
        // business type. For example, a line of 5 units worth 50 gives an In move of 5 units and
        // 50 in the receiving warehouse, and an Out move of the same 5 units and 50 from the
        // issuing one.
        StockMove in = m;
        in.direction = StockDirection::In;
        in.warehouseID = doc.id(kIn);
        in.businessType = QStringLiteral("调拨入库");
        StockMove out = m;
        out.direction = StockDirection::Out;
        out.warehouseID = doc.id(kOut);
        out.businessType = QStringLiteral("调拨出库");
        // For each line the receipt is appended before the issue, so plan.stock holds twice as
        // many moves as there are lines, alternating in and out.
        plan.stock << in << out;
    }
    return plan;
}

DocumentType transfer() {
    DocumentType t;
    t.name = t.headerTable = t.module = t.caption = QStringLiteral("调拨单");
    t.detailTable = QStringLiteral("调拨单子表");
    t.prefix = QStringLiteral("DB");
    t.helpTopic = QStringLiteral("库房管理\\单据操作.html");
    t.priceMode = 0;  // the issuing warehouse's average cost, fixed unless 允许修改出库价
    t.fields = {
        HeaderField::reference(kOut, FieldKind::Warehouse, "调出仓库：", "调出仓库", "from",
                               "请输入调出仓库！"),
        HeaderField::reference(kIn, FieldKind::Warehouse, "调入仓库：", "调入仓库", "to", "请输入调入仓库！"),
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department"),
        HeaderField::reference("往来单位ID", FieldKind::Partner, "往来单位：", "往来单位", "partner"),
    };
    // The indexes follow the order of t.fields above: fields[0] is the 调出 warehouse and fields[1]
    // is the 调入 warehouse. Reordering the list would attach the controls to the wrong fields.
    t.fields[0].control = QStringLiteral("edtoutCK");
    t.fields[1].control = QStringLiteral("edtInCK");
    t.fixedColumns.insert(QStringLiteral("业务类型"), QStringLiteral("仓库调拨"));
    t.lineWarehouseField = kOut;
    t.addLineWarning = QStringLiteral("请输入出货仓库！");
    t.ioFlags = {ioflag::Transfer};
    // Agrees with the two moves that transferRule emits for each line.
    t.journalRowsPerLine = 2;
    t.rule = transferRule;
    // Checked before the fields: a slip with neither warehouse chosen gets the same refusal.
    t.extraCheck = [](const Document& d, const Parameters&) -> std::optional<QString> {
        if (d.id(kOut) == d.id(kIn)) return QStringLiteral("调出仓与调入仓不能相同！");
        return std::nullopt;
    };
    t.action = QStringLiteral("actChangeStore");
    t.windowName = QStringLiteral("frmBillChangeStore");
    t.rightCategory = QStringLiteral("库房管理");
    t.list = {
        QStringLiteral("调拨单查询"),
        QStringLiteral("actListChangeStore"),
        QStringLiteral("ID, 单号, 日期, 调出仓库, 调入仓库, 部门, 往来单位, 总金额, 操作员, 审核, 审核人, "
                       "审核日期, 备注"),
        {listbox::department(),
         listbox::warehouseColumn(QStringLiteral("outWarehouse"), QStringLiteral("调出仓库")),
         listbox::warehouseColumn(QStringLiteral("inWarehouse"), QStringLiteral("调入仓库")),
         listbox::operatorName(), listbox::partner()}};
    return t;
}

}  // namespace

void registerTransfers() {
    DocumentTypes::add(transfer());
}

}  // namespace lanyi
