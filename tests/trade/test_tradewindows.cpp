// The purchase and sales windows: a shipment entered with the keyboard alone,
// the other three documents through their windows with the stock and partner
// balances after each, and the shipment's cost and gross profit shown only to
// a holder of 毛利查看.

#include <QTest>

#include "admin/usersroles.h"
#include "data/database.h"
#include "framework/gui_lookupbox.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"
#include "trade/frmtradebills.h"
#include "trade/tradebills.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture for the trade bill windows. Each test queues its answers to message boxes in msgs and
// its handler for the next modal dialog before it fires the action that opens the dialog.
class TradeWindows : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Without the trade actions registered, actionRegistration in the tests would find no
        // handler for actBillXSCHD and the others.
        registerTradeActions();
    }

    // Enters a document through the window its action opens, with keys:
    // warehouse, partner, no department, salesman (may be empty), memo, one
    // line; saves and approves it. Its number.
    QString enterByKeys(const char* action, const QString& partnerName, const QString& salesman,
                        const QString& product, const QString& qty, const QString& price) {
        // Filled inside the dialog handler. If an ASSERT there fails, only the lambda returns, so
        // this stays empty; callers check for that.
        QString saved;
        // No second line, no next document, nothing more after approval.
        msgs.answerWith({false, false, false});
        // The handler runs once the action opens its dialog, on the call to handler at the end of
        // this function.
        whenModal([&](QDialog* d) {
            auto* bill = qobject_cast<TfrmBillCGXSBase*>(d);
            ASSERT_TRUE(bill);
            activate(bill);
            EXPECT_EQ(focused(), child<QDateEdit>(bill, "pDate"));
            // Enter walks the focus from date to warehouse, partner, department, salesman, memo
            // and then the grid; each EXPECT checks that the chain stays in this order.
            enterHere();
            EXPECT_EQ(focused(), bill->lookup("仓库ID")->lineEdit());
            typeHere("总仓");
            enterHere();
            EXPECT_EQ(focused(), bill->lookup("往来单位ID")->lineEdit());
            typeHere(partnerName);
            enterHere();
            // A partner id of 0 means the typed name matched no partner; the message shows what
            // the box actually holds.
            EXPECT_NE(bill->lookup("往来单位ID")->id(), 0)
                << bill->lookup("往来单位ID")->text().toStdString();
            enterHere();  // 部门: none
            EXPECT_EQ(focused(), bill->lookup("业务员ID")->lineEdit());
            typeHere(salesman);
            enterHere();
            EXPECT_EQ(focused(), child<QLineEdit>(bill, "mMemo"));
            enterHere();
            EXPECT_EQ(focused(), child<QTableView>(bill, "dbgrd1"));
            // Enter on the grid opens the line dialog handled here. An empty price leaves the
            // proposed price in place.
            whenLineDialog(bill, [&](TfrmEditInvoke* line) {
                EXPECT_FALSE(
                    child<QLineEdit>(line, "edtDJ")->isReadOnly());  // every trade price may be typed
                typeLine(line, product, qty, price);
            });
            enterHere();
            // The dialog is activated again so that the screenshot and the Alt shortcuts reach the
            // bill and not the closed line dialog.
            activate(bill);
            shot(bill, QStringLiteral("trade-") + QString::fromUtf8(action));
            altKey(bill, Qt::Key_S);  // 保存(&S)
            // Saving switches the bill to View mode; on failure the info messages shown so far
            // explain why.
            ASSERT_EQ(bill->Mode, BillMode::View) << msgs.infos.join('|').toStdString();
            saved = bill->BillNo;
            altKey(bill, Qt::Key_C);  // 审核&C
            EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"))
                << msgs.infos.join('|').toStdString();
            QTest::keyClick(bill, Qt::Key_Escape);
        });
        actionRegistration(QString::fromUtf8(action))->handler(session());
        return saved;
    }

    ScopedActions actions;
    ScriptedMessages msgs;
};

// The opening stock is 10 at 2 and the wholesale price is 5, so a shipment of 3 is proposed at 5
// and valued at 2.
TEST_P(TradeWindows, ASalesShipmentWithTheKeyboardAloneShowsItsGrossProfit) {
    const int w = warehouse("总仓"), g = product("A01", 1);
    const int customer = partner("客户乙"), salesman = employee("张三");
    db().exec("UPDATE 货品表 SET 批发价 = 5 WHERE ID = ?", {g});
    goLive({{w, g, 10, 2}});
    QString shownProfit;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBillXSCHD*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        EXPECT_FALSE(child<QLabel>(bill, "lblGrossProfit")->isVisible());  // not before approval
        child<QTableView>(bill, "dbgrd1")->setFocus();
        // With no warehouse chosen, Enter on the grid shows a prompt and moves the focus to the
        // warehouse box instead of opening a line.
        enterHere();  // no warehouse yet: no line dialog
        EXPECT_EQ(msgs.infos, QStringList{"请输入出货仓库！"});
        EXPECT_EQ(focused(), bill->lookup("仓库ID")->lineEdit());
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    // Escape on the unsaved bill asks whether to cancel editing; the queued true confirms it and
    // closes the window.
    msgs.answerWith({true});  // 确定要取消编辑吗？
    actionRegistration("actBillXSCHD")->handler(session());

    const QString no = enterByKeys("actBillXSCHD", "客户乙", "张三", "A01", "3", QString());
    ASSERT_FALSE(no.isEmpty());
    // Valued at the average cost of 2; sold at the wholesale price 5.
    EXPECT_EQ(figures(w, g).curQty, 7);
    // 3 out at cost 2: quantity 10 → 7, amount 20 → 14.
    EXPECT_EQ(figures(w, g).curAmt, 14);
    // The customer owes 3 × 5 = 15 and is owed nothing.
    EXPECT_EQ(partnerBalance(customer), std::make_pair(15.0, 0.0));
    auto j = db().row("SELECT 业务员ID, 出库金额, 销售金额 FROM 库存明细表 WHERE 单号 = ?", {no});
    ASSERT_TRUE(j);
    EXPECT_EQ(j->value(0).toInt(), salesman);
    // The stock-detail row keeps the salesman, the outgoing cost 6 and the sales amount 15.
    EXPECT_EQ(j->value(1).toDouble(), 6);
    EXPECT_EQ(j->value(2).toDouble(), 15);

    // Seen again: cost 6, gross profit 9 for a holder of the right.
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBillXSCHD*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        shownProfit = child<QLabel>(bill, "lblGrossProfit")->isVisible()
                          ? child<QLabel>(bill, "lblGrossProfit")->text()
                          : QString();
        shot(bill, "shipment-approved");
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    ShowBill(session(), "销售出货单", BillMode::View, no);
    // The approved shipment shows its cost 6 and its gross profit 15 − 6 = 9 to the administrator.
    EXPECT_EQ(shownProfit, QStringLiteral("成本：6    毛利：9"));
    expectConsistent();
}

TEST_P(TradeWindows, TheGrossProfitAndTheLineCostsAreShownOnlyWithTheirRight) {
    const int w = warehouse("总仓"), g = product("A01", 1);
    const int customer = partner("客户乙");
    goLive({{w, g, 10, 2}});
    // The first shipment is approved and the second is left open. Each sells 4 or 1 at 3 against a
    // cost of 2.
    const QString no = tradeBill("销售出货单", w, customer, {{g, 4, 3}});
    const QString open = tradeBill("销售出货单", w, customer, {{g, 1, 3}});
    ASSERT_TRUE(approve(no).ok);
    const int role =
        int(db().insert("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('S', '销售', 9)"));
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (?, '销售出货单', 1)", {role});
    // A new role is offered the right, denied until granted.
    RoleRights(db(), role).ensureRows();
    EXPECT_EQ(
        db().scalar("SELECT 有权限 FROM 权限表 WHERE 角色ID = ? AND 模块名称 = '毛利查看'", {role}).toInt(),
        0);
    loginAs(TUser{2, QStringLiteral("李四"), role});

    // The cost column follows the right alone. The profit label also needs an approved bill, so
    // the open bill with the right shows the column and no label.
    struct Case {
        const char* step;
        QString billNo;
        bool granted;
        bool profitShown;
    } cases[] = {
        {"without the right", no, false, false},
        {"with the right", no, true, true},
        {"with the right, not approved", open, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The right is set directly in 权限表 before each showing, so the cases run under one login.
        db().exec("UPDATE 权限表 SET 有权限 = ? WHERE 角色ID = ? AND 模块名称 = '毛利查看'",
                  {c.granted ? 1 : 0, role});
        // Both flags start true, so a dialog that never opens fails the cases that expect them
        // hidden.
        bool shown = true, costColumnShown = true;
        QString text;
        whenModal([&](QDialog* d) {
            auto* bill = qobject_cast<TfrmBillXSCHD*>(d);
            ASSERT_TRUE(bill);
            activate(bill);
            shown = child<QLabel>(bill, "lblGrossProfit")->isVisible();
            text = child<QLabel>(bill, "lblGrossProfit")->text();
            const QAbstractItemModel* m = child<QTableView>(bill, "dbgrd1")->model();
            // The cost column is looked up by its header text rather than by its position, and
            // counts as shown if it is present and not hidden.
            costColumnShown = false;
            for (int col = 0; col < m->columnCount(); ++col) {
                if (m->headerData(col, Qt::Horizontal).toString() == QStringLiteral("成本金额"))
                    costColumnShown = !child<QTableView>(bill, "dbgrd1")->isColumnHidden(col);
            }
            QTest::keyClick(bill, Qt::Key_Escape);
        });
        ShowBill(session(), "销售出货单", BillMode::View, c.billNo);
        EXPECT_EQ(shown, c.profitShown);
        EXPECT_EQ(costColumnShown, c.granted);
        if (c.profitShown) {
            // 4 × 3 = 12 sales against 4 × 2 = 8 cost leaves a profit of 4.
            EXPECT_EQ(text, QStringLiteral("成本：8    毛利：4"));
        }
    }
}

// The other three through their windows, one after another on the same
// books: stock and both balances after each step.
TEST_P(TradeWindows, ReceiptReturnAndSalesReturnThroughTheirWindows) {
    // No opening stock; the purchase price is 3 and the wholesale price 5. The three steps build
    // on one another's stock and balances.
    const int w = warehouse("总仓"), g = product("A01", 3);
    const int supplier = partner("供应商甲"), customer = partner("客户乙");
    db().exec("UPDATE 货品表 SET 批发价 = 5 WHERE ID = ?", {g});
    goLive();
    struct Step {
        const char* action;
        const char* partnerName;
        const char* qty;
        const char* price;  // nullptr: the proposal
        // Expected stock quantity and amount, the customer's receivable and the supplier's payable
        // after the step.
        double stockQty, stockAmt, receivable, payable;
    } steps[] = {
        {"actBillCGSHD", "供应商甲", "10", nullptr, 10, 30, 0, 30},  // at the purchase price 3
        {"actBillCGTHD", "供应商甲", "2", nullptr, 8, 24, 0, 24},
        {"actBillXSTHD", "客户乙", "1", "4", 9, 27, -4, 24},  // stock back at the average 3, not at 4
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        const QString no =
            enterByKeys(s.action, QString::fromUtf8(s.partnerName), QString(), "A01",
                        QString::fromUtf8(s.qty), s.price ? QString::fromUtf8(s.price) : QString());
        ASSERT_FALSE(no.isEmpty());
        EXPECT_DOUBLE_EQ(figures(w, g).curQty, s.stockQty);
        EXPECT_DOUBLE_EQ(figures(w, g).curAmt, s.stockAmt);
        // A partner with no balance yet gives no value, which counts here as (0, 0).
        const auto pay = partnerBalance(supplier).value_or(std::make_pair(0.0, 0.0));
        const auto rec = partnerBalance(customer).value_or(std::make_pair(0.0, 0.0));
        EXPECT_DOUBLE_EQ(pay.second, s.payable);
        EXPECT_DOUBLE_EQ(rec.first, s.receivable);
        expectConsistent();
    }
}

LANYI_INSTANTIATE_ENGINES(TradeWindows);

}  // namespace
