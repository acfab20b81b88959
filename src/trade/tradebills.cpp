/*
 * Builds the four purchase and sales document types from one table of kinds and registers them
 * with DocumentTypes. tradeBill turns a kind into a DocumentType, and tradeRule gives that type a
 * posting rule. When a document posts, the rule makes one stock move per line in the kind's
 * direction, plus one partner move that shifts the payable or receivable by the stored total times
 * the kind's sign. Sales kinds are valued at cost on approval and carry cost columns on their
 * lines. grossProfit later sums those columns for an approved shipment.
 */
#include "trade/tradebills.h"

#include "data/session.h"
#include "documents/document.h"

namespace lanyi {

namespace {

// What tells the four apart.
struct TradeKind {
    const char* table;
    const char* prefix;
    const char* code;       // of its action and window: "CGSHD"
    const char* listTitle;  // "收货单查询"
    const char* businessType;
    int ioFlag;
    StockDirection direction;
    bool sales;  // valued at approval, the receivable; else the line's amount, the payable
    // The partner's balance moves by the total times this (+1: it grows).
    double balanceSign;
};

// Each row fills TradeKind's fields in declaration order. The two returns carry balanceSign -1: a
// purchase return of 100 lowers the payable by 100, and a sales return of 100 lowers the
// receivable by 100.
const TradeKind kKinds[] = {
    {"采购收货单", "CS", "CGSHD", "收货单查询", "采购收货", ioflag::PurchaseIn, StockDirection::In, false, 1},
    {"采购退货单", "CT", "CGTHD", "采购退货单查询", "采购退货", ioflag::PurchaseReturn, StockDirection::Out,
     false, -1},
    {"销售出货单", "XC", "XSCHD", "出货单查询", "销售出货", ioflag::SalesOut, StockDirection::Out, true, 1},
    {"销售退货单", "XT", "XSTHD", "销售退货单查询", "销售退货", ioflag::SalesReturn, StockDirection::In, true,
     -1},
};

// Every trade type gets the same four header references. Only warehouse and partner carry a
// message asking for them; department and salesman have none.
QList<HeaderField> tradeFields() {
    return {
        HeaderField::reference("仓库ID", FieldKind::Warehouse, "仓库：", "仓库", "warehouse", "请输入仓库！"),
        HeaderField::reference("往来单位ID", FieldKind::Partner, "往来单位：", "往来单位", "partner",
                               "请输入往来单位！"),
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department"),
        HeaderField::reference("业务员ID", FieldKind::Employee, "业务员：", "业务员", "salesman"),
    };
}

PostingRule tradeRule(const TradeKind& k) {
    // The kind is captured by value, so each rule holds its own copy. The PostingContext is not
    // used.
    return [k](const Document& doc, const PostingContext&) {
        PostingPlan plan;
        const DocumentType& t = doc.type();
        const int partner = doc.id("往来单位ID");
        // A document with no lines posts no stock, yet still gets its partner move below.
        for (const DocumentLine& l : doc.lines) {
            StockMove m;
            m.direction = k.direction;
            m.warehouseID = doc.id("仓库ID");
            m.productID = l.productID;
            m.quantity = l.quantity;
            m.ioFlag = k.ioFlag;
            m.businessType = QString::fromUtf8(k.businessType);
            m.headerID = doc.headerID;
            m.lineID = l.id;
            // These lookups find the 部门ID and 业务员ID references that tradeFields puts on every
            // trade type.
            m.departmentID = doc.stored(*t.field("部门ID")).toInt();
            m.partnerID = partner;
            m.operatorID = doc.operatorID;
            m.salesmanID = doc.stored(*t.field("业务员ID")).toInt();
            if (k.sales) {
                // At the warehouse's cost when approved, written back to the line;
                // the selling figures go to the journal only.
                m.valuation = Valuation::CostAtApproval;
                m.costTable = t.detailTable;
                m.costLineID = l.id;
                // A shipment records its selling price and amount on the move; a sales return
                // records them as return figures instead.
                if (k.direction == StockDirection::Out) {
                    m.salePrice = l.price;
                    m.saleAmount = l.amount;
                } else {
                    m.returnPrice = l.price;
                    m.returnAmount = l.amount;
                    m.refusable = false;  // goods taken back are never refused
                }
            } else {
                // Purchases take their stock value straight from the line's price and amount, not
                // from the warehouse's cost.
                m.amount = l.amount;
                m.unitPrice = l.price;
            }
            plan.stock << m;
        }
        PartnerMove p;
        p.partnerID = partner;
        (k.sales ? p.receivable : p.payable) = k.balanceSign * doc.storedTotal;
        plan.partners << p;
        return plan;
    };
}

DocumentType tradeBill(const TradeKind& k) {
    DocumentType t;
    // All four names come from the table, so 采购收货单 also has the detail table 采购收货单子表.
    t.name = t.headerTable = t.module = t.caption = QString::fromUtf8(k.table);
    t.detailTable = t.headerTable + QStringLiteral("子表");
    t.prefix = QString::fromUtf8(k.prefix);
    t.helpTopic = QStringLiteral("采购销售\\采购与销售单据.html");
    t.fields = tradeFields();
    t.fixedColumns.insert(QStringLiteral("业务类型"), QString::fromUtf8(k.businessType));
    if (k.sales) {
        // Wholesale price; the warehouse first, whose stock the lines leave or join.
        t.priceMode = 2;
        t.lineWarehouseField = QStringLiteral("仓库ID");
        t.addLineWarning = QStringLiteral("请输入出货仓库！");
        // These are the columns where the approved cost lands on sales lines; grossProfit reads
        // 成本金额 from them.
        t.lineColumns = {{QStringLiteral("成本价"), false, QStringLiteral("cost")},
                         {QStringLiteral("成本金额"), false, QStringLiteral("costAmount")}};
    } else {
        t.priceMode = 3;  // the purchase price, whatever the warehouse
    }
    t.ioFlags = {k.ioFlag};
    t.journalRowsPerLine = 1;
    t.rule = tradeRule(k);
    // The code forms the action, window and list action names; for example, CGSHD gives
    // actBillCGSHD, frmBillCGSHD and actListCGSHD.
    const QString code = QString::fromUtf8(k.code);
    t.action = QStringLiteral("actBill") + code;
    t.windowName = QStringLiteral("frmBill") + code;
    t.rightCategory = QStringLiteral("采购销售");
    t.menu = k.sales ? QStringLiteral("销售管理") : QStringLiteral("采购管理");
    t.list = {QString::fromUtf8(k.listTitle),
              QStringLiteral("actList") + code,
              QStringLiteral(
                  "ID, 单号, 日期, 业务类型, 仓库, 往来单位, 部门, 业务员, 总金额, 操作员, 审核, 审核人, "
                  "审核日期, 备注"),
              {listbox::department(), listbox::warehouse(), listbox::operatorName(), listbox::salesman(),
               listbox::partner()}};
    return t;
}

}  // namespace

void registerTradeBills() {
    for (const TradeKind& k : kKinds) DocumentTypes::add(tradeBill(k));
}

std::optional<GrossProfit> grossProfit(const Session& session, const Document& doc) {
    // Sales returns, purchases and unapproved shipments give nothing, as does a user without the
    // right checked below.
    if (doc.type().name != QStringLiteral("销售出货单") || !doc.approved) return std::nullopt;
    if (!session.hasRight(kGrossProfitRight)) return std::nullopt;
    const Parameters p = session.parameters();
    double cost = 0;
    // A line without a 成本金额 value adds 0. The cost is rounded before the profit is taken: with
    // two-decimal rounding, costs 300.004 and 399.998 sum to 700.002, which rounds to 700.00, and
    // a 1000 total then gives a profit of 300.00.
    for (const DocumentLine& l : doc.lines) cost += l.extra.value(QStringLiteral("成本金额")).toDouble();
    GrossProfit g;
    g.cost = p.round(cost);
    g.profit = p.round(doc.storedTotal - g.cost);
    return g;
}

}  // namespace lanyi
