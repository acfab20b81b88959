// The purchase, sales and money reports as declarations: a summary per
// subject (supplier, customer, department, salesman, product, cashier by day;
// partner, department and account for money) and its detail, and the two
// balance lists. A summary and its detail select the same journal rows, so a
// drill-down shows exactly what the summary row added up.

#include "reports/report.h"

namespace lanyi {

namespace {

// The sales figures of the journal: 出库数量/出库金额 the quantity sold and its
// cost, 销售金额 the takings, 入库数量/入库金额 the returned quantity and its
// cost, 退货金额 the refund.
const char* const kRowProfit = "(销售金额 + 入库金额 - 退货金额 - 出库金额) AS 销售毛利";
// The summary form of kRowProfit, with the same signs applied to summed columns. With takings 100,
// cost 60, refund 10 and returned cost 6, the profit is 100 - 60 - 10 + 6 = 36, the same as adding
// up the detail's per-row 销售毛利.
const char* const kSumProfit = "SUM(销售金额) - SUM(出库金额) - SUM(退货金额) + SUM(入库金额)";

const char* const kPurchaseRows = "IOFlag IN (5, 6)";
const char* const kSalesRows = "IOFlag IN (7, 8)";
// Exactly kSalesRows plus kRetailRows. The customer and product reports use this set, while the
// department and salesman reports use kSalesRows.
const char* const kAllSalesRows = "IOFlag IN (7, 8, 9, 10)";
const char* const kRetailRows = "IOFlag IN (9, 10)";

// The literals here are UTF-8 bytes in const char*, so every caption, column list and condition
// goes through fromUtf8.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Every box made here matches with Contains unless a caller passes another BoxMatch.
ReportBox box(const char* key, const char* label, BoxSubject s, BoxMatch m = BoxMatch::Contains) {
    return ReportBox{u(key), u(label), s, m, {}, {}};
}

// What a subject is: its box, its group, the column caption, the condition
// that a row has one (summary and detail alike).
struct Subject {
    ReportGroup group;
    ReportBox box;
    const char* caption;  // "" : the group's own caption
    // Spliced into the detail's column list just before 业务类型. It carries its own trailing ", ", so
    // an empty string still leaves a well-formed list.
    const char* detailColumn;
    // An empty string adds no condition, because where() checks its first character.
    const char* has;
};

Subject supplier() {
    return {ReportGroup::Partner, box("partner", "供应商：", BoxSubject::Partner), "供应商",
            "对方单位 AS 供应商, ", "往来单位ID IN (SELECT ID FROM 往来单位表)"};
}
// Same group, key and condition as supplier(), so only the label and the column caption differ.
Subject customer() {
    return {ReportGroup::Partner, box("partner", "客户：", BoxSubject::Partner), "客户", "对方单位 AS 客户, ",
            "往来单位ID IN (SELECT ID FROM 往来单位表)"};
}
Subject department() {
    return {ReportGroup::Department, box("department", "部门：", BoxSubject::Department), "部门", "部门, ",
            "部门ID IN (SELECT ID FROM 部门表)"};
}
Subject salesman() {
    return {ReportGroup::Salesman, box("salesman", "业务员：", BoxSubject::Salesman), "业务员", "业务员, ",
            "业务员ID IN (SELECT ID FROM 员工表)"};
}
Subject productSubject() {
    // With group None and empty strings, the summary falls back to the group's own caption, the
    // detail gets no subject column and no condition is added; tradeDetail also uses this group to
    // choose its boxes.
    return {ReportGroup::None, box("product", "商品：", BoxSubject::Product), "", "", ""};
}

// Where has is set, where(kPurchaseRows, department().has) gives "IOFlag IN (5, 6) AND 部门ID IN
// (SELECT ID FROM 部门表)"; for the product subject the result is just the IOFlag test. There are no
// binds.
SqlCondition where(const char* rows, const char* has) {
    QString t = u(rows);
    if (*has) t += QStringLiteral(" AND ") + u(has);
    return SqlCondition{t, {}};
}

// The form name follows from the action, so "actBMCGHZB" gives "frmReport_actBMCGHZB", and the
// module is the title.
ReportDef base(const char* title, const char* action, ReportTime time = ReportTime::DateRange) {
    ReportDef d;
    d.title = u(title);
    d.action = u(action);
    d.module = d.title;
    d.time = time;
    d.formName = QStringLiteral("frmReport_") + d.action;
    return d;
}

// Builds its base with the same where() as tradeDetail for the same subject and rows, which keeps
// a drill-down equal to the summary row. drillTo names the detail by title, so it has to match
// that title character for character.
ReportDef tradeSummary(const char* title, const char* action, const Subject& s, const char* rows,
                       QList<ReportFigure> figures, const char* detail) {
    ReportDef d = base(title, action);
    d.shape = ReportShape::Grouped;
    d.group = s.group;
    d.groupCaption = u(s.caption);
    d.base = where(rows, s.has);
    d.figures = std::move(figures);
    d.boxes = {s.box};
    d.drillTo = u(detail);
    d.printVars = {QStringLiteral("from"), QStringLiteral("to"), s.box.key, QString()};
    return d;
}

ReportDef tradeDetail(const char* title, const char* action, const Subject& s, const char* rows,
                      const QString& figures) {
    ReportDef d = base(title, action);
    d.source = QStringLiteral("view库存明细表");
    // Keeps ID first and IOFlag, 货品ID last; the figures string sits in between and must not end
    // with a comma.
    d.columns = QStringLiteral("ID, ") + u(s.detailColumn) +
                QStringLiteral("业务类型, 单号, 日期, 货品编号, 货品名称, 类别, 单位, ") + figures +
                QStringLiteral(", IOFlag, 货品ID");
    d.base = where(rows, s.has);
    const ReportBox type = box("type", "类别：", BoxSubject::ProductType);
    const ReportBox product = box("product", "货品：", BoxSubject::Product);
    // The product subject's own box is the product box under the same key, so it is not added
    // twice and the type key takes its print slot.
    if (s.group == ReportGroup::None) {
        d.boxes = {type, product};
        d.printVars = {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("type"), QString()};
    } else {
        d.boxes = {s.box, type, product};
        d.printVars = {QStringLiteral("from"), QStringLiteral("to"), s.box.key, QString()};
    }
    d.orderBy = QStringLiteral("ID");
    d.documents = true;
    d.tinted = true;
    // Both kPurchaseLine and kSalesLine alias a column as 退货数量, so this tint column exists in
    // every trade detail.
    d.tintColumn = QStringLiteral("退货数量");
    return d;
}

// Purchases read 入库 as bought and 出库 as returned. The string has no trailing comma because ",
// IOFlag" follows it.
const char* const kPurchaseLine =
    "入库数量 AS 采购数量, 入库单价 AS 采购单价, 入库金额 AS 采购金额, 出库数量 AS 退货数量, 出库单价 AS "
    "退货单价, 出库金额 AS 退货金额";
// The reverse of purchases, 出库 sold and 入库 returned. The trailing ", " lets kRowProfit be appended
// at 413.
const char* const kSalesLine =
    "出库数量 AS 销售数量, 销售单价, 销售金额, 入库数量 AS 退货数量, 退货单价, 退货金额, ";

QList<ReportFigure> purchaseFigures() {
    // Each caption matches a detail alias and sums the same raw column, so 采购金额 is SUM(入库金额) here
    // and 入库金额 in the detail.
    return {{u("采购数量"), u("SUM(入库数量)")},
            {u("采购金额"), u("SUM(入库金额)")},
            {u("退货数量"), u("SUM(出库数量)")},
            {u("退货金额"), u("SUM(出库金额)")}};
}

// Only the product sales summary passes true, which puts 销售成本 second. The other sales summaries go
// straight from 销售数量 to 销售金额.
QList<ReportFigure> salesFigures(bool withCost) {
    QList<ReportFigure> f{{u("销售数量"), u("SUM(出库数量)")}};
    if (withCost) f << ReportFigure{u("销售成本"), u("SUM(出库金额)")};
    f << ReportFigure{u("销售金额"), u("SUM(销售金额)")} << ReportFigure{u("退货数量"), u("SUM(入库数量)")}
      << ReportFigure{u("退货金额"), u("SUM(退货金额)")} << ReportFigure{u("销售毛利"), u(kSumProfit)};
    return f;
}

// The money ledger's reports: by partner, department or account.
struct MoneySubject {
    ReportGroup group;
    ReportBox box;
    const char* column;  // the detail's subject column
    const char* has;
};

ReportDef moneySummary(const char* title, const char* action, const MoneySubject& s, const char* detail,
                       QStringList printVars) {
    // Sums 收入金额 and 支出金额 under the captions the detail gives them as aliases. The print variables
    // come from the caller because the partner summary orders them differently.
    ReportDef d = base(title, action);
    d.shape = ReportShape::Grouped;
    d.source = QStringLiteral("帐户收支明细表");
    d.group = s.group;
    d.byProduct = false;
    d.base = SqlCondition{u(s.has), {}};
    d.figures = {{u("收款金额"), u("SUM(收入金额)")}, {u("付款金额"), u("SUM(支出金额)")}};
    d.boxes = {s.box};
    d.drillTo = u(detail);
    d.printVars = std::move(printVars);
    return d;
}

ReportDef moneyDetail(const char* title, const char* action, const MoneySubject& s) {
    ReportDef d = base(title, action);
    d.source = QStringLiteral("view帐户收支明细表");
    d.columns =
        QStringLiteral("ID, ") + u(s.column) +
        QStringLiteral("单号, 日期, 帐户, 收支类型, 收支, 收入金额 AS 收款金额, 支出金额 AS 付款金额");
    // The account subject already puts 帐户 after ID, so the second one is dropped, giving "ID, 帐户,
    // 单号, 日期, 收支类型, 收支, …".
    if (s.group == ReportGroup::Account) d.columns.replace(QStringLiteral("帐户, 收支类型"), u("收支类型"));
    d.base = SqlCondition{u(s.has), {}};
    d.boxes = {s.box};
    d.orderBy = QStringLiteral("ID");
    d.documents = true;
    d.moneyRows = true;
    d.tinted = true;
    d.tintColumn = QStringLiteral("付款金额");
    d.printVars = {QStringLiteral("from"), QStringLiteral("to"), s.box.key, QString()};
    return d;
}

}  // namespace

QList<ReportDef> tradeAndFinanceReports() {
    QList<ReportDef> out;
    const QString purchaseLine = u(kPurchaseLine);
    // kSalesLine ends with ", ", so appending the row profit completes the list.
    const QString salesLine = u(kSalesLine) + u(kRowProfit);

    // Purchasing.
    out << tradeSummary("供应商采购汇总表", "actListGYSCGHZB", supplier(), kPurchaseRows, purchaseFigures(),
                        "供应商采购明细表");
    out << tradeSummary("部门采购汇总表", "actBMCGHZB", department(), kPurchaseRows, purchaseFigures(),
                        "部门采购明细表");
    out << tradeSummary("业务员采购汇总表", "actYWYCGHZB", salesman(), kPurchaseRows, purchaseFigures(),
                        "业务员采购明细表");
    out << tradeSummary("商品采购汇总表", "actSPCGHZB", productSubject(), kPurchaseRows, purchaseFigures(),
                        "商品采购明细表");
    out << tradeDetail("供应商采购明细表", "actGYSCGMXB", supplier(), kPurchaseRows, purchaseLine);
    out << tradeDetail("部门采购明细表", "actBMCGMXB", department(), kPurchaseRows, purchaseLine);
    out << tradeDetail("业务员采购明细表", "actYWYCGMXB", salesman(), kPurchaseRows, purchaseLine);
    out << tradeDetail("商品采购明细表", "actSPCGMXB", productSubject(), kPurchaseRows, purchaseLine);

    // Sales: departments and salesmen leave the point-of-sale tickets out.
    out << tradeSummary("客户销售汇总表", "actKHXSHZB", customer(), kAllSalesRows, salesFigures(false),
                        "客户销售明细表");
    out << tradeSummary("部门销售汇总表", "actBMXSHZB", department(), kSalesRows, salesFigures(false),
                        "部门销售明细表");
    out << tradeSummary("业务员销售汇总表", "actYWYXSHZB", salesman(), kSalesRows, salesFigures(false),
                        "业务员销售明细表");
    out << tradeSummary("商品销售汇总表", "actSPXSHZB", productSubject(), kAllSalesRows, salesFigures(true),
                        "商品销售明细表");
    {
        // Has no detail column and no condition, so every retail row counts. After tradeSummary
        // builds it, the code sets byProduct false and byDate true.
        const Subject cashier{ReportGroup::Operator, box("operator", "收银员：", BoxSubject::Operator),
                              "收银员", "", ""};
        ReportDef d = tradeSummary("收银员销售日汇总表", "actSYYPOSHZB", cashier, kRetailRows,
                                   salesFigures(false), "收银员销售日明细表");
        d.byProduct = false;
        d.byDate = true;
        out << d;
    }
    out << tradeDetail("客户销售明细表", "actKHXSMXB", customer(), kAllSalesRows, salesLine);
    out << tradeDetail("部门销售明细表", "actBMXSMXB", department(), kSalesRows, salesLine);
    out << tradeDetail("业务员销售明细表", "actYWYXSMXB", salesman(), kSalesRows, salesLine);
    out << tradeDetail("商品销售明细表", "actSPXSMXB", productSubject(), kAllSalesRows, salesLine);
    {
        const Subject cashier{ReportGroup::Operator, box("operator", "收银员：", BoxSubject::Operator),
                              "收银员", "操作员 AS 收银员, ", ""};
        ReportDef d = tradeDetail("收银员销售日明细表", "actSYYPOSMXB", cashier, kRetailRows, salesLine);
        d.orderBy = QStringLiteral("日期, ID");
        out << d;
    }

    // Money: the partner reports only rows with a partner, the department
    // reports only rows with a department.
    const MoneySubject partner{ReportGroup::Partner, box("partner", "往来单位：", BoxSubject::Partner),
                               "对方单位, ", "往来单位ID IN (SELECT ID FROM 往来单位表)"};
    const MoneySubject dept{ReportGroup::Department, box("department", "部门：", BoxSubject::Department),
                            "部门, ", "部门ID IN (SELECT ID FROM 部门表)"};
    // "1=1" keeps every row while still giving moneySummary and moneyDetail a non-empty condition
    // to use as their base.
    const MoneySubject account{ReportGroup::Account, box("account", "帐户：", BoxSubject::Account), "帐户, ",
                               "1=1"};
    {
        // Set up by hand rather than through base(), as a plain list with no shape, figures or
        // drill target.
        ReportDef d;
        d.title = u("应收应付款");
        d.action = u("actYSYFYE");
        d.module = d.title;
        d.formName = QStringLiteral("frmReport_") + d.action;
        d.tableName = u("当前应收应付表");
        d.source = u("view当前应收应付表");
        d.columns = u("ID, 单位代码, 往来单位, 应收款, 应付款, 单位ID");
        d.boxes = {box("partner", "往来单位：", BoxSubject::Partner)};
        // Points the partner box at the view's 单位ID column.
        d.boxes[0].idColumn = u("单位ID");
        d.orderBy = QStringLiteral("ID");
        d.printVars = {QStringLiteral("partner")};
        out << d;
    }
    {
        ReportDef d;
        d.title = u("帐户余额");
        d.action = u("actZHYE");
        d.module = d.title;
        d.formName = QStringLiteral("frmReport_") + d.action;
        d.tableName = u("当前帐户表");
        d.source = u("view当前帐户表");
        d.columns = u("ID, 帐户代码, 帐户, 帐户类型, 金额, 帐户ID");
        // Only balances of accounts that still exist, as the list always showed.
        d.base = SqlCondition{u("帐户ID IN (SELECT ID FROM 帐户表)"), {}};
        d.boxes = {box("account", "帐户：", BoxSubject::Account)};
        d.orderBy = QStringLiteral("ID");
        d.printVars = {QStringLiteral("account")};
        out << d;
    }
    const QStringList fromToBox{QStringLiteral("from"), QStringLiteral("to"), QString(), QString()};
    // Takes the list by value, so fromToBox stays unchanged: withBox(fromToBox, 2, "account")
    // gives {"from", "to", "account", ""}.
    auto withBox = [](QStringList v, int at, const QString& key) {
        v[at] = key;
        return v;
    };
    out << moneySummary("往来单位收支汇总表", "actWLDWSZHZB", partner, "往来单位收支明细表",
                        {QStringLiteral("partner"), QStringLiteral("from"), QStringLiteral("to"), QString()});
    out << moneySummary("部门收支汇总表", "actBMSZHZB", dept, "部门收支明细表",
                        withBox(fromToBox, 2, QStringLiteral("department")));
    out << moneySummary("帐户收支汇总表", "actZHSZHZB", account, "帐户收支明细表",
                        withBox(fromToBox, 2, QStringLiteral("account")));
    out << moneyDetail("往来单位收支明细表", "actWLDWSZMXB", partner);
    out << moneyDetail("部门收支明细表", "actBMSZMXB", dept);
    out << moneyDetail("帐户收支明细表", "actZHSZMXB", account);
    return out;
}

}  // namespace lanyi
