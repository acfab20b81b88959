/*
 * Declares the assembly and disassembly slip and its posting rule. The rule turns a saved slip
 * into stock moves: the header product on one side, and each line's component on the other, all
 * under the assembly io flag. The declaration ties header fields to the window's controls, makes
 * the components' price mode follow the business type, and checks that the header amount equals
 * the lines' total. registerAssembly adds the type to the registry.
 */
#include "inventory/assembly.h"

#include "documents/document.h"

namespace lanyi {

namespace {

const QString kAssemble = QStringLiteral("组装");
const QString kDismantle = QStringLiteral("拆卸");

// The header product first, then the components the other way. Only the two
// texts are accepted at saving, so one side always enters the warehouse.
PostingPlan assemblyRule(const Document& doc, const PostingContext&) {
    PostingPlan plan;
    const DocumentType& t = doc.type();
    const QString kind = doc.text("业务类型");
    // Any text other than 组装 is treated as dismantling here.
    const bool assembling = kind == kAssemble;

    // The fields every move of the slip shares; side() takes a copy and sets only the direction
    // and business type.
    StockMove base;
    base.warehouseID = doc.id("仓库ID");
    base.ioFlag = ioflag::Assembly;
    base.headerID = doc.headerID;
    base.departmentID = doc.stored(*t.field("部门ID")).toInt();
    base.partnerID = doc.stored(*t.field("往来单位ID")).toInt();
    base.operatorID = doc.operatorID;

    const auto side = [&](StockMove m, bool in) {
        m.direction = in ? StockDirection::In : StockDirection::Out;
        // For example, 组装 gives "组装入库" for the product and "组装出库" for each component, while 拆卸
        // gives "拆卸出库" and "拆卸入库".
        m.businessType = kind + (in ? QStringLiteral("入库") : QStringLiteral("出库"));
        return m;
    };
    StockMove product = side(base, assembling);
    product.productID = doc.id("货品ID");
    product.quantity = doc.value("数量").toDouble();
    product.unitPrice = doc.value("单价").toDouble();
    product.amount = doc.value("金额").toDouble();
    // The header product has no line of its own, so its move carries the header's ID as its line
    // ID.
    product.lineID = doc.headerID;
    plan.stock << product;
    for (const DocumentLine& l : doc.lines) {
        StockMove m = side(base, !assembling);
        m.productID = l.productID;
        m.quantity = l.quantity;
        m.unitPrice = l.price;
        m.amount = l.amount;
        m.lineID = l.id;
        plan.stock << m;
    }
    return plan;
}

// A numeric header field with 0.0 as its empty value, used for quantity, price and amount.
HeaderField number(const QString& column, const QString& label, const QString& key) {
    HeaderField f;
    f.column = column;
    f.kind = FieldKind::Number;
    f.label = label;
    f.jsonKey = key;
    f.emptyValue = 0.0;
    return f;
}

DocumentType assembly() {
    DocumentType t;
    t.name = t.headerTable = t.module = t.caption = QStringLiteral("组装拆卸单");
    t.detailTable = QStringLiteral("组装拆卸单子表");
    t.prefix = QStringLiteral("ZX");
    t.helpTopic = QStringLiteral("库房管理\\组装拆卸.html");
    // Components leave at the average cost (fixed unless 允许修改出库价) when
    // assembling, and come in at a cost the user may change when dismantling.
    t.priceMode = 0;
    // Overrides priceMode for each slip: 组装 gives 0 for the components that leave, and any other
    // type gives 1.
    t.priceModeFor = [](const Document& d) { return d.text("业务类型") == kAssemble ? 0 : 1; };
    t.hasTotal = false;
    auto kind = HeaderField::text("业务类型", "类型：", "kind", "请输入入库类型!");
    kind.choices = {kDismantle, kAssemble};
    t.fields = {
        HeaderField::reference("仓库ID", FieldKind::Warehouse, "仓库：", "仓库", "warehouse", "请输入仓库！"),
        kind,
        HeaderField::reference("货品ID", FieldKind::Product, "货品编号：", "货品名称", "product",
                               "请输入组装拆卸的货品!"),
        number("数量", "数量：", "quantity"),
        number("单价", "单价：", "price"),
        number("金额", "金额：", "amount"),
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department"),
        HeaderField::reference("往来单位ID", FieldKind::Partner, "往来单位：", "往来单位", "partner"),
    };
    // The indices follow the order of t.fields above: 1 type, 2 product, 3 quantity, 4 price, 5
    // amount. Reordering that list would move these control names onto other fields.
    t.fields[1].control = QStringLiteral("cbbType");
    t.fields[2].control = QStringLiteral("edtNumber");
    t.fields[3].control = QStringLiteral("edtSL");
    t.fields[4].control = QStringLiteral("edtDJ");
    t.fields[5].control = QStringLiteral("edtJE");
    t.noLinesMessage = QStringLiteral("请输入被组装或拆卸的货品");
    t.lineWarehouseField = QStringLiteral("仓库ID");
    t.addLineWarning = QStringLiteral("请输入仓库！");
    t.ioFlags = {ioflag::Assembly};
    t.journalRowsPerLine = 0;  // the lines and one row for the header product
    t.rule = assemblyRule;
    // Both sides at the account set's decimals: 0.10 + 0.20 is 0.30 here.
    t.extraCheck = [](const Document& d, const Parameters& p) -> std::optional<QString> {
        // The header amount is rounded before subtracting, and the difference is rounded again.
        // Only a difference that rounds to zero passes; any other difference returns the message.
        if (p.round(d.total(p) - p.round(d.value("金额").toDouble())) != 0.0) {
            return QStringLiteral("组装拆卸的货品金额与明细货品金额不等！");
        }
        return std::nullopt;
    };
    t.action = QStringLiteral("actZZCXD");
    t.windowName = QStringLiteral("frmBillZZCXD");
    t.rightCategory = QStringLiteral("库房管理");
    // Title, query action, shown columns and filter boxes, in that order; the stock slips set the
    // same fields one by one.
    t.list = {QStringLiteral("组装拆卸单查询"),
              QStringLiteral("actListZZCXD"),
              QStringLiteral(
                  "ID, 单号, 日期, 业务类型, 仓库, 货品编号, 货品名称, 数量, 单价, 金额, 部门, 往来单位, "
                  "操作员, 审核, 审核人, 审核日期, 备注"),
              {listbox::department(), listbox::warehouse(), listbox::operatorName(), listbox::partner()}};
    return t;
}

}  // namespace

void registerAssembly() {
    DocumentTypes::add(assembly());
}

}  // namespace lanyi
