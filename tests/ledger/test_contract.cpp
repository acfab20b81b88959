// What every document type promises, as one table over every type the
// program registers, on both engines: approval moves the books once; a second
// workstation approving the same document is refused; un-approval puts the
// books back exactly; approving again gives the same books as the first time.
// A type registered without a row here fails the test. The counter's paid
// ticket keeps what applies to it.

#include <functional>
#include <map>

#include "data/database.h"
#include "data/parameters.h"
#include "data/session.h"
#include "inventory/stocktaking.h"
#include "support/books.h"
#include "trade/pos.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

const QString kAdmin = QStringLiteral("管理员");

class Contract : public BooksTest {
protected:
    // Two warehouses holding every product, a partner and an account that
    // already have balance rows: whatever a document moves has its rows
    // before it is approved, so un-approval must give back the books as they
    // were, row for row.
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总仓");
        s = warehouse("门店");
        g = product("A01");
        h = product("A02");
        kit = product("K01");
        p = partner("甲");
        a = account("现金");
        goLive({{w, g, 20, 2},
                {w, h, 10, 1.5},
                {w, kit, 5, 3.5},
                {s, g, 4, 2},
                {s, h, 2, 1.5},
                {s, kit, 1, 3.5}});
        if (HasFatalFailure()) return;
        const QString opening = voucher("收款单", a, p, 100);
        ASSERT_TRUE(approve(opening).ok);
    }

    QString saved(Document& d) {
        const Outcome o = service().save(d);
        EXPECT_TRUE(o.ok) << d.type().name.toStdString() << ": " << o.message.toStdString();
        return o.billNo;
    }

    QString transfer(int from, int to, const QList<SlipLine>& lines) {
        Document d = service().create(*DocumentTypes::find("调拨单"));
        d.date = QDate(2026, 6, 15);
        d.set("调出仓库ID", from);
        d.set("调入仓库ID", to);
        d.lines = documentLines(lines);
        return saved(d);
    }

    // One kit assembled from or dismantled into the lines, worth `amount`.
    QString assembly(const QString& kind, double amount, const QList<SlipLine>& lines) {
        Document d = service().create(*DocumentTypes::find("组装拆卸单"));
        d.date = QDate(2026, 6, 15);
        d.set("仓库ID", w);
        d.set("业务类型", kind);
        d.set("货品ID", kit);
        d.set("数量", 1);
        d.set("单价", amount);
        d.set("金额", amount);
        d.lines = documentLines(lines);
        return saved(d);
    }

    // A sheet filled from the warehouse's books, with these products counted otherwise.
    QString sheet(int warehouseID, const QMap<int, double>& counts) {
        const Parameters params = Parameters::read(db());
        Document d = service().create(*DocumentTypes::find("盘点单"));
        d.date = QDate(2026, 6, 20);
        d.set("仓库ID", warehouseID);
        fillStocktakingLines(db(), params, d, warehouseID);
        for (DocumentLine& l : d.lines) {
            if (!counts.contains(l.productID)) continue;
            l.quantity = counts[l.productID];
            l.amount = params.round(l.quantity * l.price);
        }
        return saved(d);
    }

    struct Case {
        const char* type;  // the registered type it covers
        const char* name;
        std::function<QString()> build;  // a saved, valid document of the type; its number
    };

    // One row at least per registered type.
    QList<Case> cases() {
        const QList<SlipLine> two = {{g, 3, 2.5}, {g, 1, 4}}, both = {{g, 3, 2.5}, {h, 1, 4}};
        const QList<SlipLine> atCost = {{g, 3, 2}, {h, 1, 1.5}}, parts = {{g, 2, 2}, {h, 1, 1.5}},
                              pieces = {{g, 1, 2}, {h, 1, 1.5}};
        const QMap<int, double> counted = {{g, 17}, {h, 12}};
        return {
            {"入库单", "stock in", [=, this] { return slip(true, w, both); }},
            {"出库单", "stock out", [=, this] { return slip(false, w, both); }},
            {"调拨单", "transfer", [=, this] { return transfer(w, s, atCost); }},
            {"组装拆卸单", "assembly", [=, this] { return assembly("组装", 5.5, parts); }},
            {"组装拆卸单", "disassembly", [=, this] { return assembly("拆卸", 3.5, pieces); }},
            {"盘点单", "a shortage and a surplus", [=, this] { return sheet(w, counted); }},
            {"采购收货单", "purchase", [=, this] { return tradeBill("采购收货单", w, p, two); }},
            {"采购退货单", "purchase return", [=, this] { return tradeBill("采购退货单", w, p, two); }},
            {"销售出货单", "sale", [=, this] { return tradeBill("销售出货单", w, p, two); }},
            {"销售退货单", "sales return", [=, this] { return tradeBill("销售退货单", w, p, two); }},
            {"付款单", "payment", [this] { return voucher("付款单", a, p, 40); }},
            {"收款单", "receipt", [this] { return voucher("收款单", a, p, 40); }},
        };
    }

    // 审核, 审核人 and whether 审核日期 is set, as the header stores them.
    QString approvalMarks(const DocumentType& t, const QString& no) {
        const auto r = db().row(
            QStringLiteral("SELECT 审核, 审核人, 审核日期 FROM %1 WHERE 单号 = ?").arg(t.headerTable), {no});
        if (!r) return QStringLiteral("missing");
        return QStringLiteral("%1|%2|%3")
            .arg(r->value(0).toInt())
            .arg(r->value(1).toString(), r->value(2).isNull() ? "-" : "dated");
    }

    int w = 0, s = 0, g = 0, h = 0, kit = 0, p = 0, a = 0;
};

TEST_P(Contract, EveryRegisteredTypeApprovesOnceAndTakesBackExactly) {
    // Another workstation on the same account set.
    Database other(server->admin().paramsFor(database));
    Session otherSession(other, TUser{1, kAdmin, 1});
    const DocumentService elsewhere(otherSession);
    // A clerk whose role holds no right.
    db().exec("INSERT INTO 角色表 (角色名称) VALUES ('仓管')");
    const int role = db().scalar("SELECT MAX(ID) FROM 角色表").toInt();
    const int clerk =
        int(db().insert("INSERT INTO 用户表 (用户名, 角色ID, 排序) VALUES ('李四', ?, 2)", {role}));

    const QList<Case> table = cases();
    std::map<QString, int> rows;
    for (const Case& c : table) ++rows[QString::fromUtf8(c.type)];
    for (const DocumentType* t : DocumentTypes::all()) {
        EXPECT_GT(rows[t->name], 0) << t->name.toStdString() << " is registered but has no row in this table";
    }

    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.type) + " (" + c.name + ")");
        const DocumentType* t = DocumentTypes::find(QString::fromUtf8(c.type));
        ASSERT_TRUE(t) << "a row for a type that is not registered";
        const QString before = ledgerSnapshot();
        const QString no = c.build();
        ASSERT_FALSE(no.isEmpty());
        ASSERT_EQ(DocumentTypes::forNumber(no), t);
        if (t->stocktaking) {
            ASSERT_TRUE(startStocktaking(session()).ok);
        }

        Outcome o = approve(no);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        const QString approved = ledgerSnapshot();
        EXPECT_NE(approved, before) << "the document moved nothing";
        EXPECT_EQ(approvalMarks(*t, no), "1|" + kAdmin + "|dated");
        expectConsistent();

        // The second workstation still shows it unapproved.
        o = elsewhere.approve(*t, no);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("单据已被他人审核！"));
        EXPECT_EQ(ledgerSnapshot(), approved);
        EXPECT_EQ(service().remove(*t, no).message, QStringLiteral("已审核单据不能删除！"));

        loginAs(TUser{clerk, QStringLiteral("李四"), role});
        EXPECT_EQ(unapprove(no).message, QStringLiteral("无此项目操作权限！"));
        loginAs(TUser{1, kAdmin, 1});
        o = unapprove(no);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(ledgerSnapshot(), before);
        EXPECT_EQ(approvalMarks(*t, no), "0||-");
        expectConsistent();
        o = elsewhere.unapprove(*t, no);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("单据已被他人反审核！"));

        loginAs(TUser{clerk, QStringLiteral("李四"), role});
        EXPECT_EQ(approve(no).message, QStringLiteral("无此项目操作权限！"));
        loginAs(TUser{1, kAdmin, 1});
        EXPECT_EQ(ledgerSnapshot(), before);
        o = approve(no);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(ledgerSnapshot(), approved);
        expectConsistent();

        // Only a document of the open period can be taken back.
        db().exec(QStringLiteral("UPDATE %1 SET 期间 = 5 WHERE 单号 = ?").arg(t->headerTable), {no});
        EXPECT_EQ(unapprove(no).message, QStringLiteral("非本期单据不能反审核！"));
        db().exec(QStringLiteral("UPDATE %1 SET 期间 = ? WHERE 单号 = ?").arg(t->headerTable), {period, no});
        // A sheet only while a count runs, every other type only while none does.
        if (t->stocktaking) {
            ASSERT_TRUE(endStocktaking(session()).ok);
            EXPECT_EQ(unapprove(no).message,
                      QStringLiteral("系统处于非盘点进行状态,不能进行审核与反审核,请先启动盘点!"));
        } else {
            ASSERT_TRUE(startStocktaking(session()).ok);
            EXPECT_EQ(unapprove(no).message,
                      QStringLiteral("系统处于盘点进行状态,不能进行审核与反审核,请先结束盘点!"));
            ASSERT_TRUE(endStocktaking(session()).ok);
        }
        EXPECT_EQ(ledgerSnapshot(), approved);
        EXPECT_EQ(approvalMarks(*t, no), "1|" + kAdmin + "|dated");
    }
}

// A counter ticket is approved by its payment and has no un-approval (a
// return ticket brings goods back): what applies is that it is paid once.
TEST_P(Contract, ACounterTicketIsPaidOnceAndIsNoDocumentToTakeBack) {
    db().exec("UPDATE 货品表 SET 零售价 = 10 WHERE ID = ?", {g});
    db().exec("UPDATE 参数表 SET 零售仓库ID = ?, 零售帐户ID = ?", {w, a});
    PosCounter one(session());
    ASSERT_TRUE(one.scan("A01").ok);
    ASSERT_TRUE(one.park().ok);
    const QString no = one.lastParked();
    Database other(server->admin().paramsFor(database));
    Session otherSession(other, TUser{1, kAdmin, 1});
    PosCounter two(otherSession);
    ASSERT_TRUE(one.fetch(no).ok);
    ASSERT_TRUE(two.fetch(no).ok);

    const QString before = ledgerSnapshot();
    one.setMode(InputMode::Payment);
    const PosResult paid = one.enter("10");
    ASSERT_TRUE(paid.ok) << paid.message.toStdString();
    EXPECT_EQ(one.lastPaid().billNo, no);
    const QString afterPayment = ledgerSnapshot();
    EXPECT_NE(afterPayment, before);
    expectConsistent();

    two.setMode(InputMode::Payment);
    const PosResult again = two.enter("10");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("该挂单已被其他收银台处理！"));
    EXPECT_EQ(ledgerSnapshot(), afterPayment);
    // Neither the windows nor lanyi-cli find a document type for its number
    // to approve or un-approve it as one.
    EXPECT_EQ(DocumentTypes::forNumber(no), nullptr);
    expectConsistent();
}

LANYI_INSTANTIATE_ENGINES(Contract);

}  // namespace
