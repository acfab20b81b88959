// "生成采购单" in 物资短缺表 as a clerk uses it: the selected rows become a
// saved receipt that opens ready for 审核 and, for the product no one supplied
// yet, an unsaved one that the clerk completes with the supplier and saves;
// both are approved there and then.

#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "documents/frmbasebill.h"
#include "framework/gui_lookupbox.h"
#include "reports/frmreport.h"
#include "support/books.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ReorderWindow : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总仓");
        p1 = limited("P1", 10, 40, 2);
        p2 = limited("P2", 10, 0, 1);
        p3 = limited("P3", 10, 40, 1);
        supplier = partner("甲厂");
        goLive({{w, p1, 1, 2.0}, {w, p2, 2, 1.0}, {w, p3, 50, 1.0}});
        ASSERT_TRUE(approve(tradeBill("采购收货单", w, supplier, {{p1, 2, 2}})).ok);
    }
    void TearDown() override {
        delete report.data();
        BooksTest::TearDown();
    }
    int limited(const QString& number, double lower, double upper, double price) {
        const int id = product(number, price);
        db().exec("UPDATE 货品表 SET 库存下限 = ?, 库存上限 = ? WHERE ID = ?", {lower, upper, id});
        return id;
    }
    TfrmReport* open(const QString& title) {
        report = new TfrmReport(session(), *findReport(title));
        report->resize(1000, 560);
        report->show();
        return report;
    }
    int unapproved() { return db().scalar("SELECT COUNT(*) FROM 采购收货单 WHERE 审核 = 0").toInt(); }

    ScriptedMessages msgs;
    QPointer<TfrmReport> report;
    int w = 0, p1 = 0, p2 = 0, p3 = 0, supplier = 0;
};

TEST_P(ReorderWindow, TheSelectedRowsBecomeReceiptsThatOpenInTheirWindow) {
    EXPECT_FALSE(open("物资超储表")->findChild<QPushButton*>("btnReorder"))
        << "only the shortage report makes receipts";
    delete report.data();
    TfrmReport* r = open("物资短缺表");
    ASSERT_TRUE(child<QPushButton>(r, "btnReorder"));
    EXPECT_EQ(child<QPushButton>(r, "btnReorder")->text(), "生成采购单&G");

    // Nothing queried yet: nothing to buy.
    child<QPushButton>(r, "btnReorder")->click();
    EXPECT_EQ(msgs.infos, QStringList{"请先查询并选择要采购的货品！"});
    msgs.infos.clear();

    r->Query();
    ASSERT_EQ(r->model().rowCount(), 2);  // P1 holds 3, P2 holds 2
    shot(r, "reorder_shortage");
    child<QTableView>(r, "dbgrd1")->selectAll();
    ASSERT_EQ(child<QTableView>(r, "dbgrd1")->selectionModel()->selectedRows().size(), 2);

    QStringList seen;
    QString completed;
    // The receipts open one after another, modally: each is answered as it comes.
    const auto onReceipt = [&](TfrmBaseBill* bill) {
        if (bill->Mode == BillMode::View) {
            // P1 from the supplier of its last receipt, up to its upper limit: 37.
            seen << QStringLiteral("%1 %2").arg(bill->lookup("往来单位ID")->id()).arg(bill->BillNo);
            EXPECT_EQ(bill->document().lines.size(), 1);
            EXPECT_DOUBLE_EQ(bill->document().lines.value(0).quantity, 37);
            EXPECT_DOUBLE_EQ(bill->document().lines.value(0).price, 2);
            // Saved by 生成采购单: approved at once, without saving it again.
            EXPECT_TRUE(child<QPushButton>(bill, "btnSH")->isEnabled());
            msgs.answerWith({false});  // 审核成功！是否继续新增单据？
            child<QPushButton>(bill, "btnSH")->click();
            EXPECT_TRUE(bill->document().approved);
            static_cast<QDialog*>(bill)->reject();
            return;
        }
        shot(bill, "reorder_draft");
        EXPECT_EQ(bill->Mode, BillMode::New);
        EXPECT_LE(bill->lookup("往来单位ID")->id(), 0);
        EXPECT_EQ(bill->lookup("仓库ID")->id(), w);
        EXPECT_EQ(bill->document().lines.size(), 1);
        EXPECT_EQ(bill->document().lines.value(0).productID, p2);
        EXPECT_DOUBLE_EQ(bill->document().lines.value(0).quantity, 8);  // up to its lower limit
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "8");
        // The clerk names the supplier and saves.
        bill->lookup("往来单位ID")->setChoice(supplier, QStringLiteral("甲厂"));
        msgs.answerWith({false});  // 保存成功是否继续新增！
        child<QPushButton>(bill, "btnSave")->click();
        completed = bill->BillNo;
        // …and approves it there and then.
        EXPECT_TRUE(child<QPushButton>(bill, "btnSH")->isEnabled());
        msgs.answerWith({false});  // 审核成功！是否继续新增单据？
        child<QPushButton>(bill, "btnSH")->click();
        EXPECT_TRUE(bill->document().approved);
        static_cast<QDialog*>(bill)->reject();
    };
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* bill = qobject_cast<TfrmBaseBill*>(QApplication::activeModalWidget());
        if (!bill || bill->property("answered").toBool()) return;
        bill->setProperty("answered", true);
        onReceipt(bill);
    });
    poll.start();
    child<QPushButton>(r, "btnReorder")->click();
    poll.stop();

    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("%1 CS").arg(supplier))) << seen[0].toStdString();
    EXPECT_TRUE(completed.startsWith("CS")) << completed.toStdString();
    ASSERT_FALSE(msgs.infos.isEmpty());
    EXPECT_EQ(msgs.infos[0],
              "已生成1张采购收货单（未审核）；没有供应商的货品另开一张单据，请补充供应商后保存。");
    EXPECT_EQ(unapproved(), 0);
    auto saved = service().load(*DocumentTypes::find("采购收货单"), completed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id("往来单位ID"), supplier);
    EXPECT_DOUBLE_EQ(saved->storedTotal, 8);
    // Both approved at once: nothing is short any more.
    EXPECT_EQ(r->model().rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReorderWindow, ::testing::ValuesIn(engines()), engineName);

}  // namespace
