// The document window driven as a clerk drives it: keys only, the line
// dialog, save, approve, un-approve, change and save again; a failed save
// that keeps what was entered; the document's right however it is opened.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "documents/frmbasebill.h"
#include "documents/frmeditinvoke.h"
#include "framework/gui_baselist.h"
#include "framework/gui_gridsetup.h"
#include "framework/gui_lookupbox.h"
#include "inventory/frmstockslips.h"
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

// Fixture for driving bill windows as a clerk would. Its helpers send keys to whatever widget
// holds the focus, so each step of a test also checks that the focus moved where the clerk expects
// it.
class BillWindow : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        // If the base setup skipped the test or failed, the inventory actions are not registered.
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
    }
    // Keys go where the focus is, as they do for the clerk.
    static QWidget* focus() { return QApplication::focusWidget(); }
    // ASSERT_TRUE inside a helper returns only from the helper, not from the test; the test goes
    // on, marked as failed.
    static void type(const QString& text) {
        ASSERT_TRUE(focus());
        typeInto(focus(), text);
    }
    static void enter() {
        ASSERT_TRUE(focus());
        QTest::keyClick(focus(), Qt::Key_Return);
    }
    static void alt(QWidget* w, Qt::Key key) { altKey(w, key); }
    // Counts the system log rows whose 操作 equals the given text; used to check that each bill
    // operation is logged exactly once.
    int logged(const QString& operation) {
        return db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = ?", {operation}).toInt();
    }
    ScopedActions actions;
};

TEST_P(BillWindow, AStockInSlipWithTheKeyboardAlone) {
    const int w = warehouse("总仓");
    const int a = product("A01", 2.5);
    const int b = product("A02", 4);
    goLive();
    // Adds the stock-in type so that typing 其他入库 into the type box matches an entry.
    db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1)");
    ScriptedMessages msgs;
    // 添加成功是否继续添加 (yes, then no), 保存成功是否继续新增 (no), 审核成功！是否继续新增单据 (no).
    msgs.answerWith({true, false, false, false});
    QString saved;
    // The whole clerk session runs inside this handler, which fires once the bill dialog opens
    // modally within ShowBill below. ShowBill returns only after the final Escape closes the
    // window.
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        EXPECT_EQ(child<QLabel>(bill, "lblTitle")->text(), QStringLiteral("新增入库单"));
        // A new slip starts on the date; from there, each Enter moves the focus to the next header
        // box.
        EXPECT_EQ(focus(), child<QDateEdit>(bill, "pDate"));
        enter();
        EXPECT_EQ(focus(), bill->lookup("仓库ID")->lineEdit());
        type("总");  // a name fragment is enough
        enter();
        EXPECT_EQ(bill->lookup("仓库ID")->text(), QStringLiteral("总仓"));
        EXPECT_EQ(bill->lookup("仓库ID")->id(), w);
        // The focus is now on the business-type box.
        type("其他入库");
        enter();
        enter();  // 部门: none
        enter();  // 往来单位: none
        EXPECT_EQ(focus(), child<QLineEdit>(bill, "mMemo"));
        type("键盘录入");
        enter();
        EXPECT_EQ(focus(), child<QTableView>(bill, "dbgrd1"));
        // Enter in the empty grid opens the line dialog; "continue" keeps it open for the next line.
        whenLineDialog(bill, [&](TfrmEditInvoke* line) {
            typeInto(child<QLineEdit>(line, "edtNumber"), "A01");
            QTest::keyClick(child<QLineEdit>(line, "edtNumber"), Qt::Key_Return);
            // A receipt proposes the warehouse's cost; with no stock there, the purchase price.
            EXPECT_EQ(child<QLineEdit>(line, "edtDJ")->text(), "2.5");
            EXPECT_FALSE(child<QLineEdit>(line, "edtDJ")->isReadOnly());
            EXPECT_EQ(focus(), child<QLineEdit>(line, "edtSL"));
            // Ctrl+A selects the proposed quantity, so the typed 3 replaces it instead of being
            // appended.
            QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_A, Qt::ControlModifier);
            typeInto(child<QLineEdit>(line, "edtSL"), "3");
            QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_Return);
            // 3 × 2.5 = 7.5.
            EXPECT_EQ(child<QLineEdit>(line, "edtJE")->text(), "7.5");
            shot(line, "line-dialog");
            // Alt+A is 加入. Because the first answer is yes, the dialog stays open and typeLine
            // enters A02 with quantity 2 and an empty price.
            altKey(line, Qt::Key_A);
            typeLine(line, "A02", "2", QString());
        });
        enter();
        activate(bill);  // back from the line dialog
        ASSERT_EQ(bill->document().lines.size(), 2);
        const QAbstractItemModel* grid = child<QTableView>(bill, "dbgrd1")->model();
        EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        // Row 1 is the second line: 序号 2, product name in column 2, amount in column 6 (2 × 4 =
        // 8).
        EXPECT_EQ(grid->index(1, 0).data().toInt(), 2);
        EXPECT_EQ(grid->index(1, 2).data().toString(), QStringLiteral("货品A02"));
        EXPECT_EQ(grid->index(1, 6).data().toString(), "8");
        // Header total: 7.5 + 8 = 15.5.
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "15.5");
        shot(bill, "bill-new");
        alt(bill, Qt::Key_S);  // 保存(&S)
        // A successful save switches the window to View, and the title becomes the approval title.
        EXPECT_EQ(bill->Mode, BillMode::View);
        saved = bill->BillNo;
        EXPECT_EQ(child<QLabel>(bill, "lblTitle")->text(), QStringLiteral("审核入库单"));
        EXPECT_EQ(child<QPushButton>(bill, "btnSH")->text(), QStringLiteral("审核&C"));
        alt(bill, Qt::Key_C);  // 审核&C
        // Approving posts the line to stock, so A01 in 总仓 goes from 0 to 3.
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"));
        EXPECT_EQ(child<QPushButton>(bill, "btnSH")->text(), QStringLiteral("取消审核&C"));
        EXPECT_EQ(child<QLineEdit>(bill, "edtChecker")->text(), QStringLiteral("管理员"));
        EXPECT_EQ(figures(w, a).curQty, 3);
        shot(bill, "bill-approved");
        // Un-approving takes the 3 back out of stock and reopens the slip in Edit mode; 反审核成功！ is
        // the first info message.
        alt(bill, Qt::Key_C);  // 取消审核&C: opens the slip for changing
        EXPECT_EQ(bill->Mode, BillMode::Edit);
        EXPECT_EQ(figures(w, a).curQty, 0);
        // Change the first line's quantity: into the grid, Enter on the row.
        child<QTableView>(bill, "dbgrd1")->setFocus();
        // Ctrl+Home moves to the first row, so the Enter below opens that row's line rather than a
        // new one.
        QTest::keyClick(child<QTableView>(bill, "dbgrd1"), Qt::Key_Home, Qt::ControlModifier);
        whenLineDialog(bill, [&](TfrmEditInvoke* line) {
            // Leaving the product box unchanged keeps quantity and price.
            QTest::keyClick(child<QLineEdit>(line, "edtNumber"), Qt::Key_Return);
            EXPECT_EQ(child<QLineEdit>(line, "edtSL")->text(), "3");
            EXPECT_EQ(child<QLineEdit>(line, "edtDJ")->text(), "2.5");
            QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_A, Qt::ControlModifier);
            typeInto(child<QLineEdit>(line, "edtSL"), "5");
            QTest::keyClick(child<QLineEdit>(line, "edtSL"), Qt::Key_Return);
            // In Edit mode, adding a changed line reports 货品添加成功！ as an info message instead of
            // asking whether to continue.
            altKey(line, Qt::Key_A);
        });
        QTest::keyClick(child<QTableView>(bill, "dbgrd1"), Qt::Key_Return);
        activate(bill);
        // 5 × 2.5 + 8 = 20.5.
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "20.5");
        alt(bill, Qt::Key_S);
        EXPECT_EQ(bill->Mode, BillMode::View);
        // Escape goes to the focused widget, or to the bill if nothing has focus, and closes the
        // viewed slip.
        QTest::keyClick(focus() ? focus() : bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::New);
    ASSERT_FALSE(saved.isEmpty());
    // The continue-adding question appears twice, once per line added while the slip was new.
    EXPECT_EQ(msgs.questions, QStringList({"添加成功是否继续添加！", "添加成功是否继续添加！",
                                           "保存成功是否继续新增！", "审核成功！是否继续新增单据？"}));
    EXPECT_EQ(msgs.infos, QStringList({"反审核成功！", "货品添加成功！", "保存成功！"}));
    const auto lines =
        db().rows("SELECT 货品ID, 数量, 单价, 金额 FROM 入库单子表 WHERE 单号 = ? ORDER BY 排序", {saved});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(0).toInt(), a);
    EXPECT_EQ(lines[0].value(1).toDouble(), 5);
    EXPECT_EQ(lines[0].value(3).toDouble(), 12.5);
    EXPECT_EQ(lines[1].value(0).toInt(), b);
    const auto head =
        db().rows("SELECT 仓库ID, 业务类型, 备注, 总金额, 审核 FROM 入库单 WHERE 单号 = ?", {saved});
    ASSERT_EQ(head.size(), 1);
    EXPECT_EQ(head[0].value(0).toInt(), w);
    EXPECT_EQ(head[0].value(1).toString(), QStringLiteral("其他入库"));
    EXPECT_EQ(head[0].value(2).toString(), QStringLiteral("键盘录入"));
    EXPECT_EQ(head[0].value(3).toDouble(), 20.5);
    // The slip was un-approved and saved again but not re-approved, so 审核 is 0.
    EXPECT_EQ(head[0].value(4).toInt(), 0);
    // Each of the four operations logs exactly one row.
    EXPECT_EQ(logged("新增并保存单据"), 1);
    EXPECT_EQ(logged("修改并保存单据"), 1);
    EXPECT_EQ(logged("审核单据"), 1);
    EXPECT_EQ(logged("反审核单据"), 1);
    expectConsistent();
}

}  // namespace

namespace {

TEST_P(BillWindow, AFailedSaveKeepsEverythingEnteredForTheNextTry) {
    const int w = warehouse("总仓");
    product("A01", 2.5);
    goLive();
    ScriptedMessages msgs;
    // No further line after the one typed, and no further slip after the second save.
    msgs.answerWith({false, false});  // no further line, no further slip
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        enter();
        type("总仓");
        // Enter leaves the warehouse box. The memo box is then focused directly, so the type,
        // department and partner boxes stay empty.
        enter();  // the type box is left empty
        child<QLineEdit>(bill, "mMemo")->setFocus();
        type("先不填类型");
        enter();
        // With price "3" typed, the line is added; the Enter after it opens the dialog from the
        // grid.
        whenLineDialog(bill, [&](TfrmEditInvoke* line) { typeLine(line, "A01", "2", "3"); });
        enter();
        activate(bill);  // back from the line dialog
        // The number shown is kept to check that a refused save neither uses it up nor replaces
        // it.
        const QString shownNo = child<QLineEdit>(bill, "edtNO")->text();
        alt(bill, Qt::Key_S);
        // Refused: still a new slip with everything typed, the focus on what is missing.
        EXPECT_EQ(msgs.infos.value(0), QStringLiteral("请输入入库类型!"));
        EXPECT_EQ(bill->Mode, BillMode::New);
        EXPECT_EQ(focus(), bill->choiceBox("业务类型"));
        EXPECT_EQ(bill->lookup("仓库ID")->id(), w);
        EXPECT_EQ(child<QLineEdit>(bill, "mMemo")->text(), QStringLiteral("先不填类型"));
        EXPECT_EQ(bill->document().lines.size(), 1);
        EXPECT_EQ(child<QLineEdit>(bill, "edtNO")->text(), shownNo);
        // The refused save wrote no header row.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 入库单").toInt(), 0);
        // The focus is on the type box, so the typed text goes there before the second save.
        type("盘盈");
        alt(bill, Qt::Key_S);
        EXPECT_EQ(bill->Mode, BillMode::View);
        saved = bill->BillNo;
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::New);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(db().scalar("SELECT 业务类型 FROM 入库单 WHERE 单号 = ?", {saved}).toString(),
              QStringLiteral("盘盈"));

    // Changed while another workstation approves it: the save is refused and
    // the window keeps the change; leaving asks first.
    msgs.infos.clear();
    // Yes to 确定要取消编辑吗？, asked when Escape leaves the changed window.
    msgs.answerWith({true});  // 确定要取消编辑吗？
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        EXPECT_EQ(child<QLabel>(bill, "lblTitle")->text(), QStringLiteral("修改入库单"));
        child<QLineEdit>(bill, "mMemo")->setFocus();
        child<QLineEdit>(bill, "mMemo")->selectAll();
        type("改过的备注");
        // Approves the slip in the database while the window still holds it in Edit mode, as
        // another workstation would.
        ASSERT_TRUE(approve(saved).ok);
        alt(bill, Qt::Key_S);
        EXPECT_EQ(msgs.infos.value(0), QStringLiteral("已审核单据不能修改！"));
        EXPECT_EQ(bill->Mode, BillMode::Edit);
        EXPECT_EQ(child<QLineEdit>(bill, "mMemo")->text(), QStringLiteral("改过的备注"));
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    // Reopens the saved slip for changing; its title is 修改入库单.
    ShowBill(session(), "入库单", BillMode::Edit, saved);
    EXPECT_EQ(msgs.questions.last(), QStringLiteral("确定要取消编辑吗？"));
    // The refused save left the stored memo as it was.
    EXPECT_EQ(db().scalar("SELECT 备注 FROM 入库单 WHERE 单号 = ?", {saved}).toString(),
              QStringLiteral("先不填类型"));
    expectConsistent();
}

// The look-up boxes of a slip hold exactly what they show, and F4 picks
// where Enter walks: a text naming no product empties the box and 加入 is
// refused, an emptied box shows the product held again; F4 in a header box
// or the product box opens its picker and the focus goes on from the choice.
TEST_P(BillWindow, TheLookUpBoxesHoldWhatTheyShowAndF4Picks) {
    const int w = warehouse("总仓");
    const int a = product("A01", 2.5);
    goLive();
    ScriptedMessages msgs;
    // No to continuing after the one line, then yes to cancelling the edit when Escape leaves the
    // slip with a line in it.
    msgs.answerWith({false, true});  // no further line; 确定要取消编辑吗？ in the slip
    // Registers a handler for the next modal picker: it chooses row 0 and presses btnSelect. It
    // must be called before the F4 that opens the picker.
    auto pickFirstRow = [] {
        whenModal([](QDialog* p) {
            auto* picker = qobject_cast<TfrmBaseList*>(p);
            ASSERT_TRUE(picker);
            activate(picker);
            picker->setCurrentRow(0);
            child<QAbstractButton>(picker, "btnSelect")->click();
        });
    };
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        TLookupBox* store = bill->lookup("仓库ID");
        store->lineEdit()->setFocus();
        pickFirstRow();
        // F4 in the warehouse box opens its picker; after the choice, the box holds both the id
        // and the name and keeps the focus.
        QTest::keyClick(store->lineEdit(), Qt::Key_F4);
        activate(bill);
        EXPECT_EQ(store->id(), w);
        EXPECT_EQ(store->text(), QStringLiteral("总仓"));
        EXPECT_EQ(focus(), store->lineEdit());
        inLineDialog(bill, [&](TfrmEditInvoke* line) {
            QLineEdit* box = child<QLineEdit>(line, "edtNumber");
            // selectAll plus Backspace empties the box before typing, so even an empty text can be
            // entered with Enter.
            auto retype = [&](const QString& text) {
                box->setFocus();
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                typeInto(box, text);
                QTest::keyClick(box, Qt::Key_Return);
            };
            // An unknown code reports 无此商品编号！, empties the box and keeps the focus there for
            // another try.
            retype("ZZ");
            EXPECT_EQ(msgs.infos, QStringList{"无此商品编号！"});
            EXPECT_TRUE(box->text().isEmpty());
            EXPECT_EQ(focus(), box);

            retype("A01");
            EXPECT_EQ(child<QLineEdit>(line, "edtName")->text(), QStringLiteral("货品A01"));
            // A product found by its code proposes quantity 1.
            EXPECT_EQ(child<QLineEdit>(line, "edtSL")->text(), "1");
            // Entering an empty box after a product shows that product's code again rather than
            // dropping it.
            retype(QString());
            EXPECT_EQ(box->text(), "A01");
            EXPECT_EQ(child<QLineEdit>(line, "edtName")->text(), QStringLiteral("货品A01"));

            // A miss after a product: the product is gone, not kept out of sight.
            box->setFocus();
            box->selectAll();
            typeInto(box, "ZZ");
            alt(line, Qt::Key_A);
            EXPECT_EQ(msgs.infos, QStringList({"无此商品编号！", "无此商品编号！"}));
            EXPECT_TRUE(box->text().isEmpty());
            alt(line, Qt::Key_A);
            EXPECT_EQ(msgs.infos.last(), QStringLiteral("请输入货品"));
            EXPECT_EQ(bill->document().lines.size(), 0);

            // F4 in the product box fills code, name and quantity 1 from the picked row and moves
            // the focus to the quantity.
            pickFirstRow();
            QTest::keyClick(box, Qt::Key_F4);
            activate(line);
            EXPECT_EQ(box->text(), "A01");
            EXPECT_EQ(child<QLineEdit>(line, "edtName")->text(), QStringLiteral("货品A01"));
            EXPECT_EQ(child<QLineEdit>(line, "edtSL")->text(), "1");
            EXPECT_EQ(focus(), child<QLineEdit>(line, "edtSL"));
            // Adds the one line; the first answer, no, ends the line dialog.
            alt(line, Qt::Key_A);
        });
        ASSERT_EQ(bill->document().lines.size(), 1);
        EXPECT_EQ(bill->document().lines[0].productID, a);
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::New);
}

TEST_P(BillWindow, TheSlipsRightIsCheckedHoweverTheWindowIsReached) {
    const int w = warehouse("总仓");
    const int g = product("A01", 2.5);
    goLive();
    // A saved, unapproved slip with one line, used for the Edit and View cases.
    const QString no = slip(true, w, {{g, 2, 2.5}});
    // User 2 with role 5, which has no right to 入库单.
    loginAs(TUser{2, QStringLiteral("张三"), 5});  // a role without 入库单
    ScriptedMessages msgs;
    struct Case {
        BillMode mode;
        QString billNo;
    } refused[] = {{BillMode::New, {}}, {BillMode::Edit, no}};
    for (const Case& c : refused) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        msgs.infos.clear();
        // Any window opening here is a failure; done(0) closes it so the test does not hang in the
        // modal loop.
        whenModal([](QDialog* d) {
            ADD_FAILURE() << "a window opened";
            d->done(0);
        });
        ShowBill(session(), "入库单", c.mode, c.billNo);
        // The handler stays unused when the refusal comes first, so it is dropped here and cannot
        // catch a later dialog.
        cancelPendingModalHandlers();
        EXPECT_EQ(msgs.infos, QStringList{"无此项目操作权限！"});
    }
    // The main window's action goes through the same opener.
    msgs.infos.clear();
    // Calls the registered action's handler directly, as the main window would.
    actionRegistration("actInvoke")->handler(session());
    EXPECT_EQ(msgs.infos, QStringList{"无此项目操作权限！"});

    // Viewing is open (reports drill down); approving and deleting are not.
    msgs.infos.clear();
    msgs.answerWith({true});  // 确定要删除单据吗？
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        EXPECT_EQ(bill->Mode, BillMode::View);
        // Approving is refused with that single message and no further 审核失败！.
        alt(bill, Qt::Key_C);
        EXPECT_EQ(msgs.infos, QStringList{"无此项目操作权限！"});  // no "审核失败！" after it
        // Deleting is refused too; the two queries after the window closes show the slip still
        // unapproved and still holding its one line.
        alt(bill, Qt::Key_D);
        EXPECT_EQ(msgs.infos.last(), QStringLiteral("无此项目操作权限！"));
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::View, no);
    EXPECT_EQ(db().scalar("SELECT 审核 FROM 入库单 WHERE 单号 = ?", {no}).toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 入库单子表 WHERE 单号 = ?", {no}).toInt(), 1);
    expectConsistent();
}

TEST_P(BillWindow, AStockOutSlipNeedsItsWarehouseAndKeepsItsCostFixed) {
    const int w = warehouse("总仓");
    const int g = product("A01", 9);
    // Opening stock of 2 of A01 in 总仓 at cost 1.5, which differs from the product's price of 9.
    goLive({{w, g, 2, 1.5}});
    // The out price may not be typed, and stock may not go negative.
    db().exec("UPDATE 参数表 SET 允许修改出库价 = 0, 允许负库存 = 0");
    ScriptedMessages msgs;
    msgs.answerWith({false, false});
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        EXPECT_EQ(child<QLabel>(bill, "lblTitle")->text(), QStringLiteral("新增出库单"));
        child<QTableView>(bill, "dbgrd1")->setFocus();
        // Enter in the grid with no warehouse gives 请输入出货仓库！ instead of opening the line dialog,
        // and moves the focus to the warehouse box.
        enter();  // no warehouse yet: no line dialog
        EXPECT_EQ(msgs.infos, QStringList{"请输入出货仓库！"});
        EXPECT_EQ(focus(), bill->lookup("仓库ID")->lineEdit());
        type("总仓");
        enter();
        type("领用");
        child<QTableView>(bill, "dbgrd1")->setFocus();
        whenLineDialog(bill, [&](TfrmEditInvoke* line) {
            EXPECT_TRUE(child<QLineEdit>(line, "edtDJ")->isReadOnly());  // the warehouse's cost, not typed
            typeLine(line, "A01", "3", QString());
        });
        enter();
        activate(bill);  // back from the line dialog
        ASSERT_EQ(bill->document().lines.size(), 1);
        // The line takes the warehouse cost 1.5, not the product's 9; 3 × 1.5 = 4.5.
        EXPECT_EQ(bill->document().lines[0].price, 1.5);
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "4.5");
        alt(bill, Qt::Key_S);
        saved = bill->BillNo;
        msgs.infos.clear();
        // Approving 3 against a stock of 2 gives two messages, and the approval label and button
        // stay unchanged.
        alt(bill, Qt::Key_C);  // 3 out of a stock of 2
        EXPECT_EQ(msgs.infos, QStringList({"审核将导致负库存数量，不能进行审核!", "审核失败！"}));
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("未审核"));
        EXPECT_EQ(child<QPushButton>(bill, "btnSH")->text(), QStringLiteral("审核&C"));
        shot(bill, "bill-stockout");
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    ShowBill(session(), "出库单", BillMode::New);
    ASSERT_FALSE(saved.isEmpty());
    // The refused approval left the stock at 2.
    EXPECT_EQ(figures(w, g).curQty, 2);
    EXPECT_EQ(db().scalar("SELECT 审核 FROM 出库单 WHERE 单号 = ?", {saved}).toInt(), 0);
    expectConsistent();
}

LANYI_INSTANTIATE_ENGINES(BillWindow);

}  // namespace

TEST_P(BillWindow, TheLineGridsColumnsAreChosenOncePerDocumentType) {
    const int w = warehouse("总仓");
    const int g = product("A01", 9);
    goLive({{w, g, 2, 1.5}});
    ScriptedMessages msgs;
    // Finds where a field sits in the grid model's field list; indexOf gives -1 for a field that
    // is not there.
    auto column = [](TfrmBaseBill& bill, const QString& field) {
        return int(
            static_cast<BillLineModel*>(child<QTableView>(bill, "dbgrd1")->model())->fields().indexOf(field));
    };
    {
        // The window is built directly instead of through ShowBill, so it runs no modal loop and
        // the checks run right after each click.
        TfrmBaseBill bill(session(), billType("入库单"), BillMode::New, {});
        bill.start();
        bill.show();
        // Handles the grid setup dialog that SpeedButton4 opens below.
        whenModal([&](QDialog* d) {
            auto* setup = qobject_cast<TfrmGridSetup*>(d);
            ASSERT_TRUE(setup);
            // Hide 单位 and call 备注 "说明".
            for (const auto& [field, caption, visible] :
                 {std::tuple{QStringLiteral("单位"), QStringLiteral("单位"), false},
                  std::tuple{QStringLiteral("备注"), QStringLiteral("说明"), true}}) {
                const auto rows = child<QTableWidget>(setup, "dbgrd1")->findItems(field, Qt::MatchExactly);
                ASSERT_FALSE(rows.isEmpty()) << field.toStdString();
                child<QTableWidget>(setup, "dbgrd1")->setCurrentCell(rows.first()->row(), 0);
                whenModal(
                    [&, caption = caption, visible = visible](QDialog* row) {
                        auto* col = static_cast<TfrmEditCol*>(row);
                        child<QLineEdit>(col, "edtDisplayLabel")->setText(caption);
                        child<QCheckBox>(col, "chk1")->setChecked(visible);
                        child<QPushButton>(col, "btnOK")->click();
                    },
                    setup);
                child<QPushButton>(setup, "btnEdit")->click();
            }
            child<QPushButton>(setup, "btnExit")->click();
        });
        child<QToolButton>(bill, "SpeedButton4")->click();
        EXPECT_TRUE(child<QTableView>(bill, "dbgrd1")->isColumnHidden(column(bill, "单位")));
        EXPECT_FALSE(child<QTableView>(bill, "dbgrd1")->isColumnHidden(column(bill, "数量")));
        EXPECT_EQ(child<QTableView>(bill, "dbgrd1")
                      ->model()
                      ->headerData(column(bill, "备注"), Qt::Horizontal)
                      .toString(),
                  "说明");
        bill.Mode = BillMode::View;  // closes without asking
    }
    // Another slip of the type opens with the stored layout; the other type keeps its own.
    TfrmBaseBill again(session(), billType("入库单"), BillMode::New, {});
    again.start();
    EXPECT_TRUE(child<QTableView>(again, "dbgrd1")->isColumnHidden(column(again, "单位")));
    EXPECT_EQ(child<QTableView>(again, "dbgrd1")
                  ->model()
                  ->headerData(column(again, "备注"), Qt::Horizontal)
                  .toString(),
              "说明");
    // The stock-out slip keeps its own layout, with 单位 still visible.
    TfrmBaseBill other(session(), billType("出库单"), BillMode::New, {});
    other.start();
    EXPECT_FALSE(child<QTableView>(other, "dbgrd1")->isColumnHidden(column(other, "单位")));
    // In View mode both windows close without asking; the next line checks that no info message
    // came up along the way.
    again.Mode = other.Mode = BillMode::View;
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}
