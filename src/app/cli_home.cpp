// lanyi-cli home and reorder: the home page's blocks as text, and the
// purchase receipts that fill the shortages of 物资短缺表.

#include <QDate>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"
#include "documents/document.h"
#include "reports/homepage.h"
#include "reports/reorder.h"

namespace lanyi {

namespace {

// Parses the --date option as an ISO YYYY-MM-DD date and falls back to today when the option is
// absent. A value that does not parse, such as a day 32, throws UsageError quoting the text as
// given.
QDate dateOf(const CliContext& c) {
    if (!c.isSet("date")) return QDate::currentDate();
    const QDate d = QDate::fromString(c.value("date"), Qt::ISODate);
    if (!d.isValid()) throw UsageError{QStringLiteral("日期格式应为 YYYY-MM-DD：%1").arg(c.value("date"))};
    return d;
}

// Each block the user may see, under the caption the window gives it.
}  // namespace

// Prints each block only when mayShowHomeBlock allows it for the session. Each block starts with a
// bracketed caption, and its rows are tab-separated. The command returns 0 even when every block
// is hidden.
int cliHome(CliContext& c) {
    const Session& s = c.session();
    const HomePage page(s, dateOf(c));
    QTextStream& out = *c.out;
    if (mayShowHomeBlock(s, HomeBlock::Sales)) {
        const HomeSales f = page.sales();
        out << QStringLiteral("[销售]") << Qt::endl;
        out << QStringLiteral("今日\t销售额\t") << figureText(f.todaySales) << QStringLiteral("\t单数\t")
            << f.todayTickets;
        // Profit is optional, so a sales line has either four or six fields. The 毛利 pair is
        // written only when the page supplies a profit figure.
        if (f.todayProfit) out << QStringLiteral("\t毛利\t") << figureText(*f.todayProfit);
        out << Qt::endl
            << QStringLiteral("本月\t销售额\t") << figureText(f.monthSales) << QStringLiteral("\t单数\t")
            << f.monthTickets;
        if (f.monthProfit) out << QStringLiteral("\t毛利\t") << figureText(*f.monthProfit);
        out << Qt::endl;
    }
    if (mayShowHomeBlock(s, HomeBlock::Shortage)) {
        out << QStringLiteral("[库存短缺]") << Qt::endl;
        // Each shortage row lists the warehouse, number, name, quantity, lower limit and shortage,
        // in that order.
        for (const HomeShortage& r : page.shortages())
            out << r.warehouse << '\t' << r.number << '\t' << r.name << '\t' << figureText(r.quantity) << '\t'
                << figureText(r.lowerLimit) << '\t' << figureText(r.shortage) << Qt::endl;
    }
    // Receivables and payables share one lambda for the permission check, the caption and the
    // name/amount rows. The reader is passed as a callable, so the page is queried only when the
    // block may be shown.
    const auto balances = [&](HomeBlock block, const char* caption, auto read) {
        if (!mayShowHomeBlock(s, block)) return;
        out << QString::fromUtf8(caption) << Qt::endl;
        for (const HomeBalance& r : read()) out << r.name << '\t' << figureText(r.amount) << Qt::endl;
    };
    balances(HomeBlock::Receivables, "[应收款]", [&] { return page.receivables(); });
    balances(HomeBlock::Payables, "[应付款]", [&] { return page.payables(); });
    if (mayShowHomeBlock(s, HomeBlock::Waiting)) {
        out << QStringLiteral("[待审核单据]") << Qt::endl;
        for (const HomeWaiting& w : page.waiting()) out << w.typeName << '\t' << w.count << Qt::endl;
    }
    if (mayShowHomeBlock(s, HomeBlock::Chart)) {
        out << QStringLiteral("[近30天销售]") << Qt::endl;
        for (const HomeDay& d : page.salesByDay())
            out << d.day.toString(Qt::ISODate) << '\t' << figureText(d.sales) << Qt::endl;
    }
    return 0;
}

namespace {

// The plan, one block per document: the warehouse and supplier, then a line
// per product with its figures, then the number once saved.
void printPlan(QTextStream& out, const ReorderPlan& plan) {
    for (const ReorderDocument& d : plan.documents) {
        out << QStringLiteral("仓库：") << d.warehouse << QStringLiteral("\t供应商：")
            << (d.supplierID ? d.supplier : QStringLiteral("（无）")) << QStringLiteral("\t金额：")
            << figureText(d.total());
        if (!d.billNo.isEmpty()) out << QStringLiteral("\t单号：") << d.billNo;
        out << Qt::endl;
        for (const ReorderLine& l : d.lines) {
            out << '\t' << l.number << '\t' << l.name << QStringLiteral("\t现有 ") << figureText(l.current)
                << QStringLiteral("\t下限 ") << figureText(l.lowerLimit) << QStringLiteral("\t上限 ")
                << figureText(l.upperLimit) << QStringLiteral("\t采购 ") << figureText(l.quantity)
                << QStringLiteral("\t单价 ") << figureText(l.price) << QStringLiteral("\t金额 ")
                << figureText(l.amount) << Qt::endl;
        }
    }
}

}  // namespace

int cliReorder(CliContext& c) {
    const Session& s = c.session();
    // This stays 0 when --warehouse is not given, and it is passed on to shortageKeys as it is.
    int warehouse = 0;
    if (c.isSet("warehouse")) {
        // The warehouse is looked up from the option's text, and an unknown warehouse is refused
        // before any plan is built.
        const auto w = findReference(s.db(), FieldKind::Warehouse, c.value("warehouse"));
        if (!w) throw Refusal(notFoundMessage(FieldKind::Warehouse));
        warehouse = w->id;
    }
    ReorderPlan plan = planReorder(s, shortageKeys(s, warehouse));
    // With nothing short, the command reports that and returns 0 before --supplier is looked up or
    // anything is saved. So an unknown supplier is not refused in that case.
    if (plan.empty()) {
        *c.out << QStringLiteral("没有短缺的货品") << Qt::endl;
        return 0;
    }
    if (c.isSet("supplier")) {
        // The clerk names the supplier of the products no one has supplied yet.
        const auto p = findReference(s.db(), FieldKind::Partner, c.value("supplier"));
        if (!p) throw Refusal(notFoundMessage(FieldKind::Partner));
        // Only documents whose supplierID is 0 take the named partner. A document that already has
        // a supplier keeps it.
        for (ReorderDocument& d : plan.documents) {
            if (d.supplierID) continue;
            d.supplierID = p->id;
            d.supplier = p->name;
        }
    }
    // --dry-run skips both the right check and the save. A failed save throws before anything is
    // printed.
    if (!c.isSet("dry-run")) {
        requireRight(s, kReorderType);
        const ReorderOutcome o = saveReorder(s, plan, QDate::currentDate());
        if (!o.ok) throw Refusal(o.message);
    }
    printPlan(*c.out, plan);
    // After a real save, each document still without a supplier gets a warning on stderr. The exit
    // code stays 0.
    for (const ReorderDocument& d : plan.documents) {
        if (d.supplierID || c.isSet("dry-run")) continue;
        *c.err << QStringLiteral(
                      "仓库%1有货品没有供应商，未生成单据：请用 --supplier "
                      "指定供应商，或在物资短缺表中生成后补充")
                      .arg(d.warehouse)
               << Qt::endl;
    }
    return 0;
}

}  // namespace lanyi
