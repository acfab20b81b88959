#include "support/books.h"

#include "data/parameters.h"
#include "inventory/assembly.h"
#include "inventory/stockslips.h"
#include "inventory/stocktaking.h"
#include "inventory/transfers.h"
#include "period/golive.h"

namespace lanyi::test {

QList<PostingSource> postingSources() {
    QList<PostingSource> out;
    for (const DocumentType* t : DocumentTypes::all()) {
        out << PostingSource{t->headerTable, t->detailTable, t->ioFlags, t->journalRowsPerLine};
    }
    return out;
}

void BooksTest::SetUp() {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerStockSlips();
    registerTransfers();
    registerAssembly();
    registerStocktaking();
}

int BooksTest::warehouse(const QString& name) {
    return int(db().insert("INSERT INTO 仓库表 (仓库名称, 排序) VALUES (?, 1)", {name}));
}

int BooksTest::product(const QString& number, double purchasePrice) {
    return int(
        db().insert("INSERT INTO 货品表 (货品编号, 货品名称, 单位, 采购价, 排序) VALUES (?, ?, '个', ?, 1)",
                    {number, QStringLiteral("货品") + number, purchasePrice}));
}

void BooksTest::setNegativeStock(bool allowed) {
    db().exec("UPDATE 参数表 SET 允许负库存 = ?", {allowed ? 1 : 0});
}

void BooksTest::goLive(const QList<std::tuple<int, int, double, double>>& entries) {
    GoLive g(dm->session());
    for (const auto& [w, p, q, c] : entries) {
        const Outcome o = g.saveOpening(0, OpeningEntry{w, p, q, c, Parameters::read(db()).round(q * c)});
        ASSERT_TRUE(o.ok) << o.message.toStdString();
    }
    const Outcome o = g.complete(year, period, QDate(2026, 6, 1));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
}

QString BooksTest::slip(bool incoming, int w, const QList<SlipLine>& lines) {
    const DocumentType* t = DocumentTypes::find(incoming ? "入库单" : "出库单");
    Document d = service().create(*t);
    d.date = QDate(2026, 6, 15);
    d.set("仓库ID", w);
    d.set("业务类型", incoming ? QStringLiteral("其他入库") : QStringLiteral("其他出库"));
    const Parameters p = Parameters::read(db());
    for (const SlipLine& l : lines) {
        DocumentLine x;
        x.productID = l.product;
        x.quantity = l.quantity;
        x.price = l.price;
        x.amount = l.amount >= 0 ? l.amount : p.round(l.quantity * l.price);
        d.lines << x;
    }
    const Outcome o = service().save(d);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    return o.billNo;
}

Outcome BooksTest::approve(const QString& no) {
    return service().approve(*DocumentTypes::forNumber(no), no);
}
Outcome BooksTest::unapprove(const QString& no) {
    return service().unapprove(*DocumentTypes::forNumber(no), no);
}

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

void BooksTest::expectConsistent() {
    const QList<LedgerIssue> issues = checkLedger(db(), postingSources());
    for (const LedgerIssue& i : issues)
        ADD_FAILURE() << i.rule.toStdString() << ": " << i.detail.toStdString();
}

}  // namespace lanyi::test
