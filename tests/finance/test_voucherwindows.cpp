// The payment and receipt windows: a header and nothing else; the amount box
// of a new voucher; an empty amount refused with the system's words; approval
// moving the account, the partner and the money journal; the next voucher
// keeping what the clerk chose before.

#include <QTest>

#include "data/database.h"
#include "finance/frmvouchers.h"
#include "framework/gui_lookupbox.h"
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

class VoucherWindows : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerFinanceActions();
    }
    ScopedActions actions;
    ScriptedMessages msgs;
};

TEST_P(VoucherWindows, AVoucherIsEnteredApprovedAndTheNextKeepsWhatWasChosen) {
    const int bank = account("工行"), customer = partner("客户乙");
    db().exec(
        "INSERT INTO 收支类型表 (收支类型, 收支, 排序) VALUES ('货款', '收入', 1), ('付货款', '支出', 1)");
    goLive();
    struct Case {
        const char* action;
        const char* table;
        const char* newAmount;  // what a new voucher's box holds
        double account;         // the account after approval of 100
        double receivable, payable;
    } cases[] = {
        {"actSKD", "收款单", "", 100, -100, 0},
        {"actFKD", "付款单", "0", 0, -100, -100},  // after the receipt: the account back to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QString saved;
        // 保存成功是否继续新增 (no), 审核成功！是否继续新增单据 (yes: the next voucher).
        msgs.answerWith({false, true, true});
        msgs.infos.clear();
        whenModal([&](QDialog* d) {
            auto* bill = qobject_cast<TfrmBillVoucher*>(d);
            ASSERT_TRUE(bill);
            activate(bill);
            // A header alone: no grid, no line tools, Insert adds nothing.
            EXPECT_FALSE(child<QTableView>(bill, "dbgrd1")->isVisible());
            EXPECT_FALSE(child<QToolButton>(bill, "BtnaddItem")->isVisible());
            EXPECT_FALSE(child<QLineEdit>(bill, "edtZJE")->isVisible());
            QTest::keyClick(bill, Qt::Key_Insert);
            EXPECT_EQ(child<QLineEdit>(bill, "edtJE")->text(), QString::fromUtf8(c.newAmount));
            EXPECT_EQ(bill->lookup("帐户ID")->lineEdit()->objectName(), "edtZH");
            EXPECT_EQ(bill->choiceBox("收支类型")->objectName(), "cbbSZType");
            enterHere();  // from the date
            EXPECT_EQ(focused(), bill->lookup("帐户ID")->lineEdit());
            typeHere("工行");
            enterHere();
            typeHere(QString::fromUtf8(c.table) == "收款单" ? "货款" : "付货款");
            enterHere();
            enterHere();  // 部门: none
            typeHere("客户乙");
            enterHere();
            EXPECT_EQ(focused(), child<QLineEdit>(bill, "edtJE"));
            child<QLineEdit>(bill, "edtJE")->clear();
            enterHere();
            EXPECT_EQ(focused(), child<QLineEdit>(bill, "mMemo"));
            shot(bill, QStringLiteral("voucher-") + QString::fromUtf8(c.action));
            altKey(bill, Qt::Key_S);  // 保存(&S): the amount is empty
            EXPECT_EQ(msgs.infos, QStringList{"金额输入不合法!请重新输入"});
            EXPECT_EQ(bill->Mode, BillMode::New);
            EXPECT_EQ(focused(), child<QLineEdit>(bill, "edtJE"));
            typeHere("100");
            altKey(bill, Qt::Key_S);
            ASSERT_EQ(bill->Mode, BillMode::View);
            saved = bill->BillNo;
            altKey(bill, Qt::Key_C);  // 审核&C, then on to a new voucher
            EXPECT_EQ(bill->Mode, BillMode::New);
            EXPECT_EQ(bill->lookup("帐户ID")->id(), bank);
            EXPECT_EQ(bill->lookup("往来单位ID")->id(), customer);
            EXPECT_EQ(child<QLineEdit>(bill, "edtJE")->text(), QString::fromUtf8(c.newAmount));
            EXPECT_NE(child<QLineEdit>(bill, "edtNO")->text(), saved);
            QTest::keyClick(bill, Qt::Key_Escape);
        });
        actionRegistration(QString::fromUtf8(c.action))->handler(session());
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT 审核 FROM %1 WHERE 单号 = ?").arg(c.table), {saved}).toInt(),
            1);
        EXPECT_EQ(accountBalance(bank), c.account);
        EXPECT_EQ(partnerBalance(customer), std::make_pair(c.receivable, c.payable));
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 帐户收支明细表 WHERE 单号 = ?", {saved}).toInt(), 1);
        expectConsistent();
    }
}

LANYI_INSTANTIATE_ENGINES(VoucherWindows);

}  // namespace
