/*
 * Declares the stock-in and stock-out slips from one builder. slip(incoming) sets the tables,
 * prefix, price mode, header fields, io flag, posting rule, actions and list for either side, and
 * registerStockSlips adds both. The posting rule turns each line into one stock move in the
 * header's warehouse, in or out by the same flag.
 */
#include "inventory/stockslips.h"

#include "data/stockqueries.h"
#include "documents/document.h"

namespace lanyi {

namespace {

QList<HeaderField> slipFields(bool incoming) {
    const auto warehouse =
        HeaderField::reference("仓库ID", FieldKind::Warehouse, "仓库：", "仓库", "warehouse", "请输入仓库！");
    auto type =
        HeaderField::text("业务类型", "类型：", "iotype", incoming ? "请输入入库类型!" : "请输入出库类型!");
    // The type's choices are read from the database when the box offers them, limited to the
    // slip's direction.
    type.offered = [incoming](Database& db) {
        return StockQueries(db).LoadIOTypes(incoming ? Direction::In : Direction::Out);
    };
    const auto department =
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department");
    const auto partner =
        HeaderField::reference("往来单位ID", FieldKind::Partner, "往来单位：", "往来单位", "partner");
    return {warehouse, type, department, partner};
}

// One journal row per line, at the line's own quantity and amount.
PostingRule slipRule(bool incoming) {
    // incoming is captured by value, so each registered type keeps its own direction after slip()
    // returns.
    return [incoming](const Document& doc, const PostingContext&) {
        PostingPlan plan;
        const DocumentType& t = doc.type();
        // A slip with no lines gives an empty plan.
        for (const DocumentLine& l : doc.lines) {
            StockMove m;
            m.direction = incoming ? StockDirection::In : StockDirection::Out;
            m.warehouseID = doc.id("仓库ID");
            m.productID = l.productID;
            m.quantity = l.quantity;
            m.amount = l.amount;
            m.unitPrice = l.price;
            m.ioFlag = incoming ? ioflag::StockIn : ioflag::StockOut;
            // The header's business type text is copied onto every move of the slip.
            m.businessType = doc.text("业务类型");
            m.headerID = doc.headerID;
            m.lineID = l.id;
            // The journal keeps −1 where the slip names no department or partner.
            m.departmentID = doc.stored(*t.field("部门ID")).toInt();
            m.partnerID = doc.stored(*t.field("往来单位ID")).toInt();
            m.operatorID = doc.operatorID;
            plan.stock << m;
        }
        return plan;
    };
}

DocumentType slip(bool incoming) {
    DocumentType t;
    t.name = t.headerTable = t.module = t.caption =
        incoming ? QStringLiteral("入库单") : QStringLiteral("出库单");
    // For example, 入库单 gives 入库单子表 and 出库单 gives 出库单子表.
    t.detailTable = t.headerTable + QStringLiteral("子表");
    t.prefix = incoming ? QStringLiteral("YK") : QStringLiteral("CK");
    t.helpTopic = QStringLiteral("库房管理\\单据操作.html");
    // Receipts propose the warehouse's cost, editable; issues the same, fixed
    // unless 允许修改出库价.
    t.priceMode = incoming ? 1 : 0;
    t.fields = slipFields(incoming);
    t.lineWarehouseField = QStringLiteral("仓库ID");
    t.addLineWarning = incoming ? QStringLiteral("请输入收货仓库！") : QStringLiteral("请输入出货仓库！");
    t.ioFlags = {incoming ? ioflag::StockIn : ioflag::StockOut};
    // Matches slipRule, which writes exactly one move per line.
    t.journalRowsPerLine = 1;
    t.rule = slipRule(incoming);
    t.action = incoming ? QStringLiteral("actInvoke") : QStringLiteral("actOutvoke");
    t.windowName = incoming ? QStringLiteral("frmBillinvoke") : QStringLiteral("frmBillOutVoke");
    t.rightCategory = QStringLiteral("库房管理");
    t.list.title = t.name + QStringLiteral("查询");
    t.list.action = incoming ? QStringLiteral("actInvokeList") : QStringLiteral("ActListOutvoke");
    t.list.columns = QStringLiteral(
        "ID, 单号, 日期, 业务类型, 仓库, 部门, 往来单位, 总金额, 操作员, 审核, 审核人, 审核日期, 备注");
    t.list.boxes = {listbox::department(), listbox::warehouse(), listbox::operatorName(), listbox::partner(),
                    listbox::ioType(incoming ? QStringLiteral("入库") : QStringLiteral("出库"))};
    return t;
}

}  // namespace

void registerStockSlips() {
    DocumentTypes::add(slip(true));
    DocumentTypes::add(slip(false));
}

}  // namespace lanyi
