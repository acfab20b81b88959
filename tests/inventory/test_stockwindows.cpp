// The transfer, assembly and stocktaking windows as a clerk drives them:
// entered, refused with the system's words, saved, approved and un-approved,
// with the ledger after each step on both engines.

#include <QComboBox>
#include <QProgressBar>
#include <QTest>

#include "data/database.h"
#include "documents/frmbasebill.h"
#include "framework/gui_lookupbox.h"
#include "inventory/frmassembly.h"
#include "inventory/frmstockslips.h"
#include "inventory/frmstocktaking.h"
#include "inventory/frmtransfers.h"
#include "inventory/stocktaking.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Drives the transfer, assembly and stocktaking windows through the keyboard as a clerk would,
// checking the ledger after each step. Each test builds its books with the fixture helpers and
// registers a whenModal handler. It then calls an action's handler, which opens the window
// modally, so the handler's script runs while the window is open. msgs records the info texts the
// windows show in infos and answers their questions in the order given to answerWith. stockValue
// totals 金额 over 当前库存表, so a move between warehouses or an assembly can be shown to keep the
// company's value unchanged.
class StockWindows : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
    }
    // The company's stock value over every warehouse and product.
    double stockValue() { return db().scalar("SELECT COALESCE(SUM(金额), 0) FROM 当前库存表").toDouble(); }
    ScopedActions actions;
    ScriptedMessages msgs;
};

TEST_P(StockWindows, ATransferRefusesOneWarehouseOnBothSidesThenMovesTheGoods) {
    // Ten A01 at 2 sit in 总仓, so the opening value is 20.
    const int main = warehouse("总仓"), branch = warehouse("分仓");
    const int g = product("A01", 9);
    goLive({{main, g, 10, 2}});
    // With issue prices locked, the line dialog's price box is read-only and takes the issuing
    // warehouse's cost.
    db().exec("UPDATE 参数表 SET 允许修改出库价 = 0");
    const double before = stockValue();
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBillChangeStore*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        EXPECT_EQ(child<QLabel>(bill, "lblTitle")->text(), QStringLiteral("新增调拨单"));
        TLookupBox* out = bill->lookup("调出仓库ID");
        TLookupBox* in = bill->lookup("调入仓库ID");
        EXPECT_EQ(out->lineEdit()->objectName(), "edtoutCK");
        EXPECT_EQ(in->lineEdit()->objectName(), "edtInCK");
        // From the date, Enter walks the header: issuing warehouse, receiving warehouse,
        // department, partner, memo, then the grid.
        enterHere();  // from the date
        EXPECT_EQ(focused(), out->lineEdit());
        typeHere("总仓");
        enterHere();
        EXPECT_EQ(focused(), in->lineEdit());
        // "总" resolves to 总仓 again, so both sides are the same warehouse and the save below must
        // be refused.
        typeHere("总");
        enterHere();
        enterHere();  // 部门: none
        enterHere();  // 往来单位: none
        EXPECT_EQ(focused(), child<QLineEdit>(bill, "mMemo"));
        enterHere();
        EXPECT_EQ(focused(), child<QTableView>(bill, "dbgrd1"));
        // The callback runs when Enter on the grid opens the line dialog.
        whenLineDialog(bill, [&](TfrmEditInvoke* line) {
            typeLine(line, "A01", "4", QString());
            // The issuing warehouse's cost, not typed.
            EXPECT_TRUE(child<QLineEdit>(line, "edtDJ")->isReadOnly());
        });
        enterHere();
        activate(bill);
        ASSERT_EQ(bill->document().lines.size(), 1);
        // The total is 4 × the issuing cost 2 = 8.
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "8");
        // The refusal keeps the window in New mode, returns focus to the receiving warehouse box
        // and writes no row to 调拨单.
        altKey(bill, Qt::Key_S);  // 保存(&S)
        EXPECT_EQ(msgs.infos, QStringList{"调出仓与调入仓不能相同！"});
        EXPECT_EQ(bill->Mode, BillMode::New);
        EXPECT_EQ(focused(), in->lineEdit());
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 调拨单").toInt(), 0);
        typeHere("分仓");  // the text was selected: typed over
        enterHere();
        EXPECT_EQ(in->id(), branch);
        shot(bill, "transfer-new");
        altKey(bill, Qt::Key_S);  // 保存(&S)
        ASSERT_EQ(bill->Mode, BillMode::View);
        saved = bill->BillNo;
        // Approval moves the goods: 总仓 drops from 10 to 6, and 分仓 gains 4 worth 4 × 2 = 8.
        altKey(bill, Qt::Key_C);  // 审核&C
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"));
        EXPECT_EQ(figures(main, g).curQty, 6);
        EXPECT_EQ(figures(branch, g).curQty, 4);
        EXPECT_EQ(figures(branch, g).curAmt, 8);
        expectConsistent();
        // The same key now unapproves, putting the bill back into Edit mode and the stock back to
        // 10 and 0.
        altKey(bill, Qt::Key_C);  // 取消审核&C
        EXPECT_EQ(bill->Mode, BillMode::Edit);
        EXPECT_EQ(figures(main, g).curQty, 10);
        EXPECT_EQ(figures(branch, g).curQty, 0);
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    msgs.answerWith({false, false, false, true});  // … 确定要取消编辑吗？ yes
    // Blocks in the modal window until Escape closes it, running the script above meanwhile.
    actionRegistration("actChangeStore")->handler(session());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(db().scalar("SELECT 业务类型 FROM 调拨单 WHERE 单号 = ?", {saved}).toString(),
              QStringLiteral("仓库调拨"));
    // After the unapproval the value is the opening 20 again.
    EXPECT_DOUBLE_EQ(stockValue(), before);
    expectConsistent();
}

TEST_P(StockWindows, AnAssemblyNeedsWarehouseAndTypeForItsProductAndBalancedAmounts) {
    const int w = warehouse("总仓");
    // Components C01 (ten at 1, worth 10) and C02 (ten at 2, worth 20) give a starting value of
    // 30.
    const int kit = product("K01", 0), c1 = product("C01", 0), c2 = product("C02", 0);
    goLive({{w, c1, 10, 1}, {w, c2, 10, 2}});
    const double before = stockValue();
    // Every question is answered no until the script says otherwise.
    msgs.answerWith({false, false, false, false});
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBillZZCXD*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        QComboBox* kind = bill->choiceBox("业务类型");
        ASSERT_TRUE(kind);
        EXPECT_EQ(kind->objectName(), "cbbType");
        // Only the two kinds: any other text would send both sides out.
        EXPECT_FALSE(kind->isEditable());
        QStringList items;
        for (int i = 0; i < kind->count(); ++i) items << kind->itemText(i);
        EXPECT_EQ(items, QStringList({"拆卸", "组装"}));

        // The product before the warehouse and before the type.
        child<QLineEdit>(bill, "edtNumber")->setFocus();
        // Entering a product with no warehouse is refused and the product box is cleared.
        typeHere("K01");
        enterHere();
        EXPECT_EQ(msgs.infos, QStringList{"请输入仓库！"});
        EXPECT_TRUE(child<QLineEdit>(bill, "edtNumber")->text().isEmpty());
        bill->lookup("仓库ID")->lineEdit()->setFocus();
        typeHere("总仓");
        enterHere();
        EXPECT_EQ(focused(), kind);
        child<QLineEdit>(bill, "edtNumber")->setFocus();
        typeHere("K01");
        enterHere();
        // With a warehouse but no type the product is refused again.
        EXPECT_EQ(msgs.infos.last(), QStringLiteral("请输入类型！"));
        kind->setFocus();
        kind->setCurrentIndex(kind->findText("组装"));
        child<QLineEdit>(bill, "edtNumber")->setFocus();
        typeHere("K01");
        enterHere();
        // Once accepted, the product fills its name, proposes quantity 1 and moves focus to
        // quantity.
        EXPECT_EQ(lookupBox(bill, "edtNumber")->id(), kit);
        EXPECT_EQ(child<QLineEdit>(bill, "edtNumber")->text(), "K01");
        EXPECT_EQ(child<QLineEdit>(bill, "edtName")->text(), QStringLiteral("货品K01"));
        EXPECT_EQ(child<QLineEdit>(bill, "edtSL")->text(), "1");
        EXPECT_EQ(focused(), child<QLineEdit>(bill, "edtSL"));
        child<QLineEdit>(bill, "edtSL")->selectAll();
        typeHere("2");
        enterHere();
        EXPECT_EQ(focused(), child<QLineEdit>(bill, "edtDJ"));
        child<QLineEdit>(bill, "edtDJ")->selectAll();
        // Two kits at 3.5 make 7.
        typeHere("3.5");  // over the proposed cost
        enterHere();
        EXPECT_EQ(child<QLineEdit>(bill, "edtJE")->text(), "7");
        child<QTableView>(bill, "dbgrd1")->setFocus();
        // Two C01 at 1 and two C02 at 2 cost 2 + 4 = 6 in all.
        whenLineDialog(bill, [&](TfrmEditInvoke* line) {
            typeLine(line, "C01", "2", QString());
            typeLine(line, "C02", "2", QString());
        });
        msgs.answerWith({true, false, false, false, false});  // a second line, then no more
        enterHere();
        activate(bill);
        ASSERT_EQ(bill->document().lines.size(), 2);
        msgs.infos.clear();
        altKey(bill, Qt::Key_S);  // 保存(&S)
        // The header's 7 against the lines' 6 is refused, and the bill stays unsaved.
        EXPECT_EQ(msgs.infos, QStringList{"组装拆卸的货品金额与明细货品金额不等！"});
        EXPECT_EQ(bill->Mode, BillMode::New);
        child<QLineEdit>(bill, "edtDJ")->setFocus();
        child<QLineEdit>(bill, "edtDJ")->selectAll();
        // At 3 the header's 2 × 3 = 6 balances the lines.
        typeHere("3");
        enterHere();
        EXPECT_EQ(child<QLineEdit>(bill, "edtJE")->text(), "6");
        shot(bill, "assembly-new");
        altKey(bill, Qt::Key_S);  // 保存(&S)
        ASSERT_EQ(bill->Mode, BillMode::View);
        saved = bill->BillNo;
        EXPECT_EQ(child<QLineEdit>(bill, "edtNumber")->text(), "K01");  // shown again from the saved slip
        EXPECT_EQ(child<QLineEdit>(bill, "edtUnit")->text(),
                  db().scalar("SELECT 单位 FROM 货品表 WHERE ID = ?", {kit}).toString());
        altKey(bill, Qt::Key_C);
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"));
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    actionRegistration("actZZCXD")->handler(session());
    ASSERT_FALSE(saved.isEmpty());
    // After approval the kit holds 2 worth 6, C01 falls to 8 and C02 to 8 worth 16, so the total
    // stays 6 + 10 − 2 + 20 − 4 = 30.
    EXPECT_EQ(figures(w, kit).curQty, 2);
    EXPECT_EQ(figures(w, kit).curAmt, 6);
    EXPECT_EQ(figures(w, c1).curQty, 8);
    EXPECT_EQ(figures(w, c2).curAmt, 16);
    EXPECT_DOUBLE_EQ(stockValue(), before);
    expectConsistent();
}

TEST_P(StockWindows, AStocktakingSheetFillsFromTheBooksAndPostsTheCountedShortage) {
    const int w = warehouse("总仓");
    const int a = product("A01", 0), b = product("B01", 0), c = product("C01", 0);
    // Book stock is A01 5 at 1, B01 10 at 2 and C01 3 at 4, worth 5 + 20 + 12 = 37.
    goLive({{w, a, 5, 1}, {w, b, 10, 2}, {w, c, 3, 4}});
    msgs.answerWith({false, false});  // 货品添加成功 needs none; 保存成功是否继续新增 no
    QStringList longWork;
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBillPDD*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        // Long work shows its bar over a painted window.
        QObject::connect(bill, &TfrmBaseBill::longWorkStarted, bill, [&, bill](const QString& label) {
            longWork << label;
            EXPECT_TRUE(child<QProgressBar>(bill, "pbLong")->isVisible()) << label.toStdString();
            EXPECT_TRUE(bill->isVisible());
            // Only the first long task is captured as a screenshot.
            if (longWork.size() == 1) shot(bill, "stocktaking-progress");
        });
        // Enter leaves the date, and the warehouse typed next fills the sheet with one line per
        // stocked product.
        enterHere();
        typeHere("总仓");
        enterHere();
        ASSERT_EQ(bill->document().lines.size(), 3);
        const QAbstractItemModel* grid = child<QTableView>(bill, "dbgrd1")->model();
        // Column 8 is the book quantity, and column 4 must start out equal to it for every line.
        EXPECT_EQ(grid->headerData(8, Qt::Horizontal).toString(), QStringLiteral("帐面数量"));
        for (int r = 0; r < 3; ++r) {  // counted = book
            EXPECT_EQ(grid->index(r, 8).data().toString(), grid->index(r, 4).data().toString());
        }
        // 37 is the book value of the three lines.
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "37");
        // Leaving the warehouse box unchanged keeps the sheet as it is.
        bill->lookup("仓库ID")->lineEdit()->setFocus();
        // Re-entering the same warehouse must not rebuild the sheet.
        enterHere();
        EXPECT_EQ(bill->document().lines.size(), 3);
        // Count B01: 8 of 10. The product of a line stays.
        int row = 0;
        while (row < 3 && bill->document().lines[row].productID != b) ++row;
        ASSERT_LT(row, 3);
        child<QTableView>(bill, "dbgrd1")->setFocus();
        child<QTableView>(bill, "dbgrd1")->setCurrentIndex(grid->index(row, 0));
        whenLineDialog(bill, [&](TfrmEditInvoke* line) {
            // An existing line's product box is disabled, so only the count can change.
            EXPECT_FALSE(child<QLineEdit>(line, "edtNumber")->isEnabled());
            EXPECT_EQ(focused(), child<QLineEdit>(line, "edtSL"));
            QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_A, Qt::ControlModifier);
            typeInto(child<QLineEdit>(line, "edtSL"), "8");
            QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_Return);
            altKey(line, Qt::Key_A);
        });
        enterHere();
        activate(bill);
        EXPECT_EQ(bill->document().lines[row].quantity, 8);
        // Counting 8 of 10 B01 at 2 lowers the total by 2 × 2 = 4, from 37 to 33.
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "33");
        shot(bill, "stocktaking-new");
        altKey(bill, Qt::Key_S);  // 保存(&S)
        ASSERT_EQ(bill->Mode, BillMode::View);
        saved = bill->BillNo;
        // Not while the count is off; the sheet is saved all the same.
        msgs.infos.clear();
        // Approval is refused while no stocktaking is running, and the saved sheet is kept.
        altKey(bill, Qt::Key_C);
        EXPECT_EQ(msgs.infos, QStringList{"系统处于非盘点进行状态,不能进行审核与反审核,请先启动盘点!"});
        // Once started, the same approval passes with no message.
        ASSERT_TRUE(startStocktaking(session()).ok);
        msgs.infos.clear();
        altKey(bill, Qt::Key_C);
        EXPECT_EQ(msgs.infos, QStringList());
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"));
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    actionRegistration("actBillPDD")->handler(session());
    ASSERT_FALSE(saved.isEmpty());
    // The fill, the save and the approval each ran as a long task.
    EXPECT_TRUE(longWork.contains(QStringLiteral("正在读取仓库的库存……")));
    EXPECT_TRUE(longWork.contains(QStringLiteral("正在保存单据……")));
    EXPECT_TRUE(longWork.contains(QStringLiteral("正在审核单据……")));
    EXPECT_EQ(figures(w, b).curQty, 8);
    EXPECT_EQ(figures(w, b).curAmt, 16);
    EXPECT_EQ(figures(w, a).curQty, 5);
    // One shortage row at the book cost; the unchanged lines post nothing.
    const auto rows =
        db().rows("SELECT 货品ID, 业务类型, 出库数量, 出库金额 FROM 库存明细表 WHERE 单号 = ?", {saved});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toInt(), b);
    EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("盘亏出库"));
    EXPECT_EQ(rows[0].value(2).toDouble(), 2);
    EXPECT_EQ(rows[0].value(3).toDouble(), 4);
    expectConsistent();
}

// Runs every window test once per engine.
LANYI_INSTANTIATE_ENGINES(StockWindows);

}  // namespace
