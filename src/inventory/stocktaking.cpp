#include "inventory/stocktaking.h"

#include <QHash>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "documents/document.h"

namespace lanyi {

namespace {

const QString kSheet = QStringLiteral("盘点单");

// The difference between the count and the books as they stand inside this
// posting (the figures on the sheet may be stale: stock moved after it was
// filled, or another sheet of the same warehouse was approved). The book
// figures are written back to the lines so the sheet shows what it settled.
// A product counted on several lines (in several places of the warehouse)
// is one count: the first of its lines carries the book figures.
PostingPlan stocktakingRule(const Document& doc, const PostingContext& ctx) {
    PostingPlan plan;
    // Un-approval takes back what the journal holds (a sheet moves no
    // balances); the sheet keeps the book figures its approval found.
    if (!ctx.approving) return plan;
    const DocumentType& t = doc.type();
    const Parameters& p = ctx.params;
    const int w = doc.id("仓库ID");

    struct Count {
        int lineID = 0;
        double quantity = 0, amount = 0;
        double lineAmount = 0;  // of the first line alone
    };
    QList<int> products;
    QHash<int, Count> counts;
    const auto writeBack = [&](int lineID, double bookQty, double bookAmt, double amount) {
        plan.writeBacks << WriteBack{t.detailTable,
                                     lineID,
                                     {{QStringLiteral("帐面数量"), bookQty},
                                      {QStringLiteral("帐面金额"), bookAmt},
                                      {QStringLiteral("金额"), amount}}};
    };
    bool zeroed = false;
    for (const DocumentLine& l : doc.lines) {
        const double q = p.round(l.quantity);
        // Nothing counted is worth nothing, whatever amount the line carried.
        const double a = q == 0.0 ? 0.0 : p.round(l.amount);
        if (a != p.round(l.amount)) zeroed = true;
        auto it = counts.find(l.productID);
        if (it == counts.end()) {
            products << l.productID;
            counts.insert(l.productID, Count{l.id, q, a, a});
        } else {
            it->quantity = p.round(it->quantity + q);
            it->amount = p.round(it->amount + a);
            writeBack(l.id, 0.0, 0.0, a);
        }
    }
    QList<std::pair<int, int>> keys;
    for (int g : products) keys << std::pair{w, g};
    const QList<StockFigure> book = ctx.closing(keys);

    StockMove base;
    base.warehouseID = w;
    base.ioFlag = ioflag::Stocktaking;
    base.headerID = doc.headerID;
    base.departmentID = doc.stored(*t.field("部门ID")).toInt();
    base.partnerID = doc.stored(*t.field("往来单位ID")).toInt();
    base.operatorID = doc.operatorID;
    for (int i = 0; i < products.size(); ++i) {
        const Count& c = counts[products[i]];
        writeBack(c.lineID, book[i].quantity, book[i].amount, c.lineAmount);
        const double d = p.round(c.quantity - book[i].quantity);
        const double e = p.round(c.amount - book[i].amount);
        if (d == 0.0 && e == 0.0) continue;
        StockMove m = base;
        m.productID = products[i];
        m.lineID = c.lineID;
        // Equal quantities with another value post as a receipt of the value alone.
        const bool surplus = d >= 0;
        m.direction = surplus ? StockDirection::In : StockDirection::Out;
        m.businessType = surplus ? QStringLiteral("盘盈入库") : QStringLiteral("盘亏出库");
        m.quantity = surplus ? d : -d;
        m.amount = surplus ? e : -e;
        m.unitPrice = m.quantity != 0.0 ? p.round(m.amount / m.quantity) : 0.0;
        plan.stock << m;
    }
    if (zeroed) {
        double total = 0;
        for (const WriteBack& b : plan.writeBacks) total += b.values.last().second.toDouble();
        plan.writeBacks << WriteBack{
            t.headerTable, doc.headerID, {{QStringLiteral("总金额"), p.round(total)}}};
    }
    return plan;
}

DocumentType sheet() {
    DocumentType t;
    t.name = t.headerTable = t.module = t.caption = kSheet;
    t.detailTable = QStringLiteral("盘点单子表");
    t.prefix = QStringLiteral("PD");
    t.helpTopic = QStringLiteral("库房管理\\盘点单.html");
    t.priceMode = 0;
    t.stocktaking = true;
    t.fields = {
        HeaderField::reference("仓库ID", FieldKind::Warehouse, "仓库：", "仓库", "warehouse", "请输入仓库！"),
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department"),
        HeaderField::reference("往来单位ID", FieldKind::Partner, "往来单位：", "往来单位", "partner"),
    };
    t.fixedColumns.insert(QStringLiteral("业务类型"), QStringLiteral("库存盘点"));
    t.lineColumns = {LineColumn{QStringLiteral("帐面数量"), true, QStringLiteral("bookQuantity")},
                     LineColumn{QStringLiteral("帐面金额"), true, QStringLiteral("bookAmount")}};
    t.lineWarehouseField = QStringLiteral("仓库ID");
    t.addLineWarning = QStringLiteral("请输入出货仓库！");
    t.ioFlags = {ioflag::Stocktaking};
    t.journalRowsPerLine = 0;  // only the lines that differ
    t.rule = stocktakingRule;
    t.action = QStringLiteral("actBillPDD");
    t.windowName = QStringLiteral("frmBillPDD");
    t.rightCategory = QStringLiteral("库房管理");
    t.list = {
        QStringLiteral("盘点单查询"),
        QStringLiteral("actListPDD"),
        QStringLiteral("ID, 单号, 日期, 仓库, 部门, 往来单位, 总金额, 操作员, 审核, 审核人, 审核日期, 备注"),
        {listbox::department(), listbox::warehouse(), listbox::operatorName(), listbox::partner()}};
    return t;
}

const QString kNoRight = QStringLiteral("无此项目操作权限！");

}  // namespace

void registerStocktaking() {
    DocumentTypes::add(sheet());
}

Outcome startStocktaking(const Session& session) {
    if (!session.hasRight(kSheet)) return Outcome::refused(kNoRight);
    Database& db = session.db();
    try {
        if (!BookState(db).ClaimStocktakingStart()) {
            if (!BookState(db).Read().live) return Outcome::refused(QStringLiteral("期初设置尚未完成！"));
            return Outcome::refused(QStringLiteral("已经是盘点状态！"));
        }
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("盘点启动出现错误!"));
    }
    return Outcome::success();
}

Outcome endStocktaking(const Session& session) {
    if (!session.hasRight(kSheet)) return Outcome::refused(kNoRight);
    Database& db = session.db();
    try {
        if (!BookState(db).ClaimStocktakingEnd())
            return Outcome::refused(QStringLiteral("非盘点进行状态中!"));
    } catch (const DbError&) {
        return Outcome::refused(QStringLiteral("结束盘点出现错误!"));
    }
    return Outcome::success();
}

void fillStocktakingLines(Database& db, const Parameters& params, Document& sheet, int warehouseID) {
    sheet.lines.clear();
    for (const StocktakingLine& s : StockQueries(db, params.decimals).FillStocktakingLines(warehouseID)) {
        DocumentLine l;
        l.productID = s.productID;
        l.productNumber = s.number;
        l.productName = s.name;
        l.unit = s.unit;
        l.quantity = s.quantity;
        l.amount = s.amount;
        l.price = s.price;
        l.extra.insert(QStringLiteral("帐面数量"), s.bookQuantity);
        l.extra.insert(QStringLiteral("帐面金额"), s.bookAmount);
        sheet.lines << l;
    }
}

}  // namespace lanyi
