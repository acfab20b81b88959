/*
 * Fixture helpers for the ledger tests. Master rows are inserted straight into their tables, while
 * bills and vouchers go through the document service, all dated 15 June 2026. Approving a bill
 * looks up its type from its number. goLive must run before any posting: it saves the opening
 * stock and completes go-live on 1 June. The readers and ledgerSnapshot query the posted tables,
 * and expectConsistent checks the ledger against one posting source per document type.
 */
#include "support/books.h"

#include "data/parameters.h"
#include "inventory/assembly.h"
#include "inventory/stockslips.h"
#include "inventory/stocktaking.h"
#include "inventory/transfers.h"
#include "period/golive.h"

namespace lanyi::test {

// One entry per registered document type, giving the ledger check each type's header and detail
// tables, IO flags and journal rows per line.
QList<PostingSource> postingSources() {
    QList<PostingSource> out;
    for (const DocumentType* t : DocumentTypes::all()) {
        out << PostingSource{t->headerTable, t->detailTable, t->ioFlags, t->journalRowsPerLine};
    }
    return out;
}

void BooksTest::SetUp() {
    DbTest::SetUp();
}

int BooksTest::warehouse(const QString& name) {
    return int(db().insert("INSERT INTO 仓库表 (仓库名称, 排序) VALUES (?, 1)", {name}));
}

// The product's name is "货品" plus its number, which tests rely on to find names.
int BooksTest::product(const QString& number, double purchasePrice) {
    return int(
        db().insert("INSERT INTO 货品表 (货品编号, 货品名称, 单位, 采购价, 排序) VALUES (?, ?, '个', ?, 1)",
                    {number, QStringLiteral("货品") + number, purchasePrice}));
}

void BooksTest::setNegativeStock(bool allowed) {
    db().exec("UPDATE 参数表 SET 允许负库存 = ?", {allowed ? 1 : 0});
}

// Each tuple is warehouse, product, quantity and unit cost; the amount is the rounded product, so
// {w, g, 20, 6.0} opens at 120.
void BooksTest::goLive(const QList<std::tuple<int, int, double, double>>& entries) {
    GoLive g(dm->session());
    for (const auto& [w, p, q, c] : entries) {
        const Outcome o = g.saveOpening(0, OpeningEntry{w, p, q, c, Parameters::read(db()).round(q * c)});
        ASSERT_TRUE(o.ok) << o.message.toStdString();
    }
    // Go-live is completed for the fixture's year and period, dated 1 June, after every opening
    // line is saved.
    const Outcome o = g.complete(year, period, QDate(2026, 6, 1));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
}

QList<DocumentLine> BooksTest::documentLines(const QList<SlipLine>& lines) {
    const Parameters p = Parameters::read(db());
    QList<DocumentLine> out;
    for (const SlipLine& l : lines) {
        DocumentLine x;
        x.productID = l.product;
        x.quantity = l.quantity;
        x.price = l.price;
        // A negative amount means "work it out": 10 at 2 gives 20. Zero or any other given amount
        // is kept as is.
        x.amount = l.amount >= 0 ? l.amount : p.round(l.quantity * l.price);
        out << x;
    }
    return out;
}

// The direction picks both the document type and its business kind.
QString BooksTest::slip(bool incoming, int w, const QList<SlipLine>& lines) {
    const DocumentType* t = DocumentTypes::find(incoming ? "入库单" : "出库单");
    Document d = service().create(*t);
    d.date = QDate(2026, 6, 15);
    d.set("仓库ID", w);
    d.set("业务类型", incoming ? QStringLiteral("其他入库") : QStringLiteral("其他出库"));
    d.lines = documentLines(lines);
    const Outcome o = service().save(d);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    // A failed save adds a failure, but the outcome's bill number is still returned.
    return o.billNo;
}

Outcome BooksTest::approve(const QString& no) {
    return service().approve(*DocumentTypes::forNumber(no), no);
}
Outcome BooksTest::unapprove(const QString& no) {
    return service().unapprove(*DocumentTypes::forNumber(no), no);
}

// Saves and approves in one step; both failures are reported and the number is returned either
// way.
QString BooksTest::receive(int w, const QList<SlipLine>& lines) {
    const QString no = slip(true, w, lines);
    const Outcome o = approve(no);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    return no;
}

QString BooksTest::issue(int w, const QList<SlipLine>& lines) {
    const QString no = slip(false, w, lines);
    const Outcome o = approve(no);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    return no;
}

// Every partner is flagged as both supplier and customer, with its code equal to its name.
int BooksTest::partner(const QString& name) {
    return int(
        db().insert("INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES (?, ?, 1, 1, 1)",
                    {name, name}));
}

int BooksTest::account(const QString& name) {
    return int(db().insert("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型, 排序) VALUES (?, ?, '银行', 1)",
                           {name, name}));
}

int BooksTest::employee(const QString& name) {
    return int(db().insert("INSERT INTO 员工表 (员工代码, 员工姓名, 排序) VALUES (?, ?, 1)", {name, name}));
}

int BooksTest::department(const QString& name) {
    return int(db().insert("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES (?, ?, 1)", {name, name}));
}

// A zero salesman or department leaves that field unset rather than storing 0.
QString BooksTest::tradeBill(const QString& type, int w, int partnerID, const QList<SlipLine>& lines,
                             int salesmanID, int departmentID) {
    const DocumentType* t = DocumentTypes::find(type);
    EXPECT_TRUE(t) << type.toStdString();
    // An unknown type yields an empty number, after the failure is recorded.
    if (!t) return QString();
    Document d = service().create(*t);
    d.date = QDate(2026, 6, 15);
    d.set("仓库ID", w);
    d.set("往来单位ID", partnerID);
    if (salesmanID) d.set("业务员ID", salesmanID);
    if (departmentID) d.set("部门ID", departmentID);
    d.lines = documentLines(lines);
    const Outcome o = service().save(d);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    return o.billNo;
}

QString BooksTest::voucher(const QString& type, int accountID, int partnerID, const QVariant& amount,
                           const QString& kind) {
    Document d = service().create(*DocumentTypes::find(type));
    d.date = QDate(2026, 6, 15);
    d.set("帐户ID", accountID);
    // A zero partner leaves the field unset, giving a voucher with no partner, as for an expense.
    if (partnerID) d.set("往来单位ID", partnerID);
    d.set("收支类型", kind);
    d.set("金额", amount);
    const Outcome o = service().save(d);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    return o.billNo;
}

// nullopt when the partner has no balance row; otherwise the receivable first, then the payable.
std::optional<std::pair<double, double>> BooksTest::partnerBalance(int partnerID) {
    auto r = db().row("SELECT 应收款, 应付款 FROM 当前应收应付表 WHERE 单位ID = ?", {partnerID});
    if (!r) return std::nullopt;
    return std::make_pair(r->value(0).toDouble(), r->value(1).toDouble());
}

std::optional<double> BooksTest::accountBalance(int accountID) {
    auto r = db().row("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = ?", {accountID});
    if (!r) return std::nullopt;
    return r->value(0).toDouble();
}

// exists stays false and the period figures stay at their defaults without a summary row. The
// current stock is read from its own table either way.
Figures BooksTest::figures(int w, int g) {
    Figures f;
    auto r = db().row(
        "SELECT 期初数量, 期初金额, 入库数量, 入库金额, 出库数量, 出库金额, 结存数量, 结存金额 FROM "
        "库存汇总表 "
        "WHERE 年度 = ? AND 期间 = ? AND 仓库ID = ? AND 货品ID = ?",
        {year, period, w, g});
    if (r) {
        f.exists = true;
        f.openQty = r->value(0).toDouble();
        f.openAmt = r->value(1).toDouble();
        f.inQty = r->value(2).toDouble();
        f.inAmt = r->value(3).toDouble();
        f.outQty = r->value(4).toDouble();
        f.outAmt = r->value(5).toDouble();
        f.closeQty = r->value(6).toDouble();
        f.closeAmt = r->value(7).toDouble();
    }
    if (auto c = db().row("SELECT 数量, 金额 FROM 当前库存表 WHERE 仓库ID = ? AND 货品ID = ?", {w, g})) {
        f.curQty = c->value(0).toDouble();
        f.curAmt = c->value(1).toDouble();
    }
    return f;
}

// Every query has a fixed ORDER BY, so two snapshots of the same books compare equal as text. The
// COALESCE makes rows without a bill number sort first. Each table's rows end with "--".
QString BooksTest::ledgerSnapshot() {
    QString out;
    const char* queries[] = {
        "SELECT 仓库ID, 货品ID, 数量, 金额 FROM 当前库存表 ORDER BY 仓库ID, 货品ID",
        "SELECT 年度, 期间, 仓库ID, 货品ID, 期初数量, 期初金额, 入库数量, 入库金额, 出库数量, 出库金额, "
        "结存数量, 结存金额 "
        "FROM 库存汇总表 ORDER BY 仓库ID, 货品ID",
        "SELECT 单号, IOFlag, 仓库ID, 货品ID, 入库数量, 入库金额, 出库数量, 出库金额 FROM 库存明细表 "
        "ORDER BY 仓库ID, 货品ID, IOFlag, COALESCE(单号, ''), 入库数量, 出库数量, 入库金额, 出库金额",
        "SELECT 单位ID, 应收款, 应付款 FROM 当前应收应付表 ORDER BY 单位ID",
        "SELECT 帐户ID, 金额 FROM 当前帐户表 ORDER BY 帐户ID",
        "SELECT 单号, 帐户ID, 往来单位ID, 收支, 收支类型, 收入金额, 支出金额 FROM 帐户收支明细表 ORDER BY "
        "单号",
    };
    for (const char* q : queries) {
        for (const QSqlRecord& r : db().rows(q)) {
            QStringList v;
            for (int i = 0; i < r.count(); ++i) v << r.value(i).toString();
            out += v.join('|') + '\n';
        }
        out += "--\n";
    }
    return out;
}

// Each issue becomes a non-fatal failure naming its rule, so every issue is listed.
void BooksTest::expectConsistent() {
    const QList<LedgerIssue> issues = checkLedger(db(), postingSources());
    for (const LedgerIssue& i : issues)
        ADD_FAILURE() << i.rule.toStdString() << ": " << i.detail.toStdString();
}

}  // namespace lanyi::test
