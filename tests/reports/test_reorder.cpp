// From shortage to purchase on both engines: the plan groups the rows by
// warehouse and by the supplier of the product's last approved receipt (by
// date, not by entry order; unapproved receipts do not count), fills up to
// the upper limit or else the lower one at the proposed purchase price, and
// leaves out what is no longer short. Saving writes unapproved receipts in one
// transaction (one refusal saves none) and leaves the stock alone; lanyi-cli
// reorder prints the plan, with --dry-run saves nothing.

#include "reports/reorder.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class Reorder : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        a = warehouse("A仓");
        b = warehouse("B仓");
        // limits: lower, upper (0: none); the purchase price the line dialog proposes
        p1 = limited("P1", 10, 50, 2.5);
        p2 = limited("P2", 10, 0, 1.25);
        p3 = limited("P3", 5, 20, 4);
        p4 = limited("P4", 10, 30, 3);
        p5 = limited("P5", 10, 30, 3);
        s1 = partner("甲供应商");
        s2 = partner("乙供应商");
        s3 = partner("丙供应商");
        goLive({{a, p2, 3, 1}, {a, p3, 1, 1}, {a, p5, 100, 1}});
        // P1: bought from 乙 on the 12th, entered first; from 甲 on the 5th,
        // entered later; 丙's later receipt is not approved.
        received(QDate(2026, 6, 12), a, s2, p1, 2, true);
        received(QDate(2026, 6, 5), a, s1, p1, 2, true);
        received(QDate(2026, 6, 20), a, s3, p1, 1, false);
        // P2's supplier, whichever warehouse received it (B holds its lower limit).
        received(QDate(2026, 6, 6), b, s1, p2, 10, true);
        received(QDate(2026, 6, 7), b, s2, p4, 2, true);
    }
    int limited(const QString& number, double lower, double upper, double price) {
        const int id = product(number, price);
        db().exec("UPDATE 货品表 SET 库存下限 = ?, 库存上限 = ? WHERE ID = ?", {lower, upper, id});
        return id;
    }
    void received(const QDate& date, int w, int supplier, int g, double qty, bool approved) {
        Document d = service().create(*DocumentTypes::find("采购收货单"));
        d.date = date;
        d.set("仓库ID", w);
        d.set("往来单位ID", supplier);
        d.lines = documentLines({{g, qty, 9}});
        const Outcome o = service().save(d);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        if (approved) {
            ASSERT_TRUE(approve(o.billNo).ok);
        }
    }
    const ReorderDocument* find(const ReorderPlan& plan, int w, int supplier) {
        for (const ReorderDocument& d : plan.documents) {
            if (d.warehouseID == w && d.supplierID == supplier) return &d;
        }
        ADD_FAILURE() << "no document for warehouse " << w << " and supplier " << supplier;
        return nullptr;
    }
    int unapprovedReceipts() { return db().scalar("SELECT COUNT(*) FROM 采购收货单 WHERE 审核 = 0").toInt(); }

    int a = 0, b = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, s1 = 0, s2 = 0, s3 = 0;
};

TEST_P(Reorder, TheShortageRowsMakeADocumentPerWarehouseAndLastSupplier) {
    // P1 in A holds 4 (two approved receipts of 2); P4 in B holds 2.
    const QList<ShortageKey> keys = shortageKeys(session());
    EXPECT_EQ(keys, (QList<ShortageKey>{{p1, a}, {p2, a}, {p3, a}, {p4, b}}));
    EXPECT_EQ(shortageKeys(session(), b), (QList<ShortageKey>{{p4, b}}));

    const ReorderPlan plan = planReorder(session(), keys + QList<ShortageKey>{{p5, a}});
    ASSERT_EQ(plan.documents.size(), 4);
    const struct {
        int w, supplier;
        const char* supplierName;
        int product;
        double quantity, price, amount;
    } expected[] = {
        {a, s2, "乙供应商", p1, 46, 2.5, 115},   // up to 50 from 4; 乙's receipt is the later one
        {a, s1, "甲供应商", p2, 7, 1.25, 8.75},  // no upper limit: up to the lower one
        {a, 0, "", p3, 19, 4, 76},               // never received: no supplier
        {b, s2, "乙供应商", p4, 28, 3, 84},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.product);
        const ReorderDocument* d = find(plan, e.w, e.supplier);
        if (!d) continue;
        EXPECT_EQ(d->supplier, QString::fromUtf8(e.supplierName));
        EXPECT_EQ(d->warehouse, e.w == a ? "A仓" : "B仓");
        ASSERT_EQ(d->lines.size(), 1);
        EXPECT_EQ(d->lines[0].productID, e.product);
        EXPECT_DOUBLE_EQ(d->lines[0].quantity, e.quantity);
        EXPECT_DOUBLE_EQ(d->lines[0].price, e.price);
        EXPECT_DOUBLE_EQ(d->lines[0].amount, e.amount);
        EXPECT_DOUBLE_EQ(d->total(), e.amount);
    }
    // Within a warehouse the document without a supplier comes last.
    EXPECT_EQ(plan.documents[2].supplierID, 0);
    EXPECT_EQ(plan.documents[3].warehouseID, b);

    // Only the rows asked for; a row filled meanwhile is left out.
    EXPECT_EQ(planReorder(session(), {{p2, a}}).documents.size(), 1);
    db().exec("UPDATE 当前库存表 SET 数量 = 30 WHERE 仓库ID = ? AND 货品ID = ?", {b, p4});
    const ReorderPlan later = planReorder(session(), keys);
    EXPECT_EQ(later.documents.size(), 3);
    for (const ReorderDocument& d : later.documents) EXPECT_EQ(d.warehouseID, a);
    EXPECT_TRUE(planReorder(session(), {}).empty());
}

TEST_P(Reorder, SavingWritesUnapprovedReceiptsAndLeavesTheStockAlone) {
    ReorderPlan plan = planReorder(session(), shortageKeys(session()));
    const QString before = ledgerSnapshot();
    const int waiting = unapprovedReceipts();
    const int logs = db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '新增并保存单据'").toInt();
    const ReorderOutcome o = saveReorder(session(), plan, QDate(2026, 6, 25));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    ASSERT_EQ(o.billNos.size(), 3);  // the one without a supplier is the clerk's to complete
    EXPECT_EQ(unapprovedReceipts(), waiting + 3);
    EXPECT_EQ(ledgerSnapshot(), before);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '新增并保存单据'").toInt(), logs + 3);

    for (const ReorderDocument& d : plan.documents) {
        SCOPED_TRACE(d.supplier.toStdString());
        if (!d.supplierID) {
            EXPECT_TRUE(d.billNo.isEmpty());
            continue;
        }
        ASSERT_TRUE(o.billNos.contains(d.billNo));
        const auto doc = service().load(*DocumentTypes::find("采购收货单"), d.billNo);
        ASSERT_TRUE(doc);
        EXPECT_FALSE(doc->approved);
        EXPECT_EQ(doc->date, QDate(2026, 6, 25));
        EXPECT_EQ(doc->id("仓库ID"), d.warehouseID);
        EXPECT_EQ(doc->id("往来单位ID"), d.supplierID);
        ASSERT_EQ(doc->lines.size(), d.lines.size());
        EXPECT_EQ(doc->lines[0].productID, d.lines[0].productID);
        EXPECT_DOUBLE_EQ(doc->lines[0].quantity, d.lines[0].quantity);
        EXPECT_DOUBLE_EQ(doc->lines[0].price, d.lines[0].price);
        EXPECT_DOUBLE_EQ(doc->storedTotal, d.total());
    }

    // The document without a supplier, as its window opens it: warehouse and
    // lines filled in, the supplier left for the clerk.
    const Document draft = reorderDocument(session(), plan.documents[2], QDate(2026, 6, 25));
    EXPECT_EQ(draft.headerID, 0);
    EXPECT_EQ(draft.id("仓库ID"), a);
    EXPECT_LE(draft.id("往来单位ID"), 0);
    ASSERT_EQ(draft.lines.size(), 1);
    EXPECT_DOUBLE_EQ(draft.lines[0].quantity, 19);
    EXPECT_EQ(service().check(draft).value_or(QString()), "请输入往来单位！");
}

TEST_P(Reorder, ARefusalOfOneDocumentSavesNone) {
    ReorderPlan plan = planReorder(session(), shortageKeys(session()));
    // The last document's warehouse is gone by the time the clerk saves.
    db().exec("DELETE FROM 仓库表 WHERE ID = ?", {b});
    const int waiting = unapprovedReceipts();
    const ReorderOutcome o = saveReorder(session(), plan, QDate(2026, 6, 25));
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.message.isEmpty());
    EXPECT_EQ(unapprovedReceipts(), waiting);
    for (const ReorderDocument& d : plan.documents) EXPECT_TRUE(d.billNo.isEmpty());

    // Without the receipt's right nothing is saved either.
    const int role =
        int(db().insert("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('R', '仓管', 9)", {}));
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, '短缺物资表', 1)", {role});
    loginAs(TUser{9, QStringLiteral("张三"), role});
    ReorderPlan again = planReorder(session(), {{p1, a}});
    const ReorderOutcome refused = saveReorder(session(), again, QDate(2026, 6, 25));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "无此项目操作权限！");
    EXPECT_EQ(unapprovedReceipts(), waiting);
}

// A product with a lower limit that never had stock is the most short of all:
// it appears in every warehouse with quantity 0, and 生成采购单 proposes it.
// One no longer in use does not.
TEST_P(Reorder, AProductThatNeverHadStockIsShortInEveryWarehouse) {
    const int never = limited("P6", 8, 0, 2);
    const int retired = limited("P7", 8, 0, 2);
    db().exec("UPDATE 货品表 SET 停用 = 1 WHERE ID = ?", {retired});
    const QList<ShortageKey> keys = shortageKeys(session());
    EXPECT_TRUE(keys.contains(ShortageKey{never, a}));
    EXPECT_TRUE(keys.contains(ShortageKey{never, b}));
    for (const ShortageKey& k : keys) EXPECT_NE(k.first, retired);
    const auto row = db().row(
        "SELECT 数量, 库存下限, 短缺数量 FROM view物资短缺表 WHERE 货品ID = ? AND 仓库ID = ?", {never, a});
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->value("数量").toDouble(), 0);
    EXPECT_DOUBLE_EQ(row->value("短缺数量").toDouble(), 8);

    const ReorderPlan plan = planReorder(session(), {{never, a}});
    ASSERT_EQ(plan.documents.size(), 1);
    ASSERT_EQ(plan.documents[0].lines.size(), 1);
    EXPECT_DOUBLE_EQ(plan.documents[0].lines[0].quantity, 8);  // up to its lower limit

    // Once it has stock anywhere, only a warehouse below the limit lists it.
    received(QDate(2026, 6, 8), a, s1, never, 9, true);
    EXPECT_FALSE(shortageKeys(session()).contains(ShortageKey{never, a}));
    EXPECT_FALSE(shortageKeys(session()).contains(ShortageKey{never, b}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Reorder, ::testing::ValuesIn(engines()), engineName);

class ReorderCli : public CliBooksTest {};

TEST_P(ReorderCli, DryRunPrintsThePlanAndTheRunSavesIt) {
    {
        auto bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1), ('门店', 2)");
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 采购价, 库存下限, 库存上限, 排序) VALUES "
            "('A01', '螺丝', '个', 0.5, 10, 40, 1), ('B01', '螺母', '个', 0.2, 10, 0, 2)");
        bdb->exec(
            "INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES ('G1', '甲厂', 1, 0, 1)");
    }
    ASSERT_EQ(
        cli->onBooks({"opening", "import", cli->write("o.csv", "总仓,A01,1,0.5\n门店,B01,2,0.2\n")}).code, 0);
    ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}).code, 0);
    const QByteArray json =
        R"([{"type": "采购收货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "甲厂",
         "lines": [{"product": "A01", "quantity": 2, "price": 0.5}]}])";
    CliRun r = cli->onBooks({"bill", "import", cli->write("b.json", json)});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    ASSERT_EQ(cli->onBooks({"bill", "approve", r.out.trimmed()}).code, 0);
    auto count = [&] {
        return cli->openBooks()->scalar("SELECT COUNT(*) FROM 采购收货单 WHERE 审核 = 0").toInt();
    };

    r = cli->onBooks({"reorder", "--dry-run"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    // A01 in 总仓 holds 3: 37 up to 40 from 甲厂; B01 in 门店 holds 2: 8 up to its lower limit, no supplier.
    EXPECT_TRUE(r.out.contains("仓库：总仓\t供应商：甲厂\t金额：18.5")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\tA01\t螺丝\t现有 3\t下限 10\t上限 40\t采购 37\t单价 0.5\t金额 18.5"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("仓库：门店\t供应商：（无）\t金额：1.6")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("单号")) << r.out.toStdString();
    EXPECT_EQ(count(), 0);

    r = cli->onBooks({"reorder", "--warehouse", "总仓"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_TRUE(r.out.contains("单号：CS")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("门店")) << r.out.toStdString();
    EXPECT_EQ(count(), 1);

    // The products no one supplied yet: left for the clerk, or given a supplier.
    r = cli->onBooks({"reorder", "--warehouse", "门店"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_TRUE(r.err.contains("没有供应商")) << r.text().toStdString();
    EXPECT_EQ(count(), 1);
    r = cli->onBooks({"reorder", "--warehouse", "门店", "--supplier", "甲厂"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_TRUE(r.out.contains("仓库：门店\t供应商：甲厂\t金额：1.6\t单号：CS")) << r.out.toStdString();
    EXPECT_EQ(count(), 2);
    EXPECT_NE(cli->onBooks({"reorder", "--warehouse", "无此仓"}).code, 0);

    // The home page as text: the receipts wait for approval, so both products are still short.
    r = cli->onBooks({"home", "--date", "2026-06-15"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_TRUE(r.out.contains("[库存短缺]\n门店\tB01\t螺母\t2\t10\t8\n总仓\tA01\t螺丝\t3\t10\t7\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[待审核单据]\n采购收货单\t2\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[应付款]\n甲厂\t1\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("今日\t销售额\t0\t单数\t0\t毛利\t0")) << r.out.toStdString();
    EXPECT_EQ(r.out.count("2026-"), 30) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReorderCli, ::testing::ValuesIn(engines()), engineName);

}  // namespace
