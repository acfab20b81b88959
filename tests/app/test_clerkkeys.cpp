// The clerk's keyboard: a stock-in slip, a sales shipment and a receipt
// entered, saved and approved without a click; the keys reach the document
// again after its line dialog; picker buttons out of the Enter and Tab walk;
// Enter on a button presses it; "another line?" proposes 是; one question,
// not two, when a half-typed box is left with Esc; no question when an
// untouched new document is left.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "app/gui_messages.h"
#include "data/database.h"
#include "documents/frmbasebill.h"
#include "documents/frmeditinvoke.h"
#include "finance/frmvouchers.h"
#include "framework/gui_lookupbox.h"
#include "inventory/frmstockslips.h"
#include "masterdata/gui_masterdata.h"
#include "period/frmqckc.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"
#include "trade/frmtradebills.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Keys go to the focus of the active window, as a keyboard's do: nothing
// here activates a window or puts the focus anywhere. The window system's
// events are delivered before the next key, as they are before a person's.
QWidget* focus() {
    return QApplication::focusWidget();
}

bool hasKeyboard(QWidget* window) {
    return QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == window && focus() && focus()->window() == window; },
        1000);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(focus()) << "no control has the keyboard";
    QTest::keyClick(focus(), key, modifiers);
}

// An accelerator of `window`: it must have the keyboard. A button's
// accelerator clicks it a moment later (it shows itself pressed first).
void alt(QWidget* window, Qt::Key key) {
    ASSERT_TRUE(hasKeyboard(window)) << "the window does not have the keyboard";
    QTest::keyClick(focus(), key, Qt::AltModifier);
    QPointer<QWidget> w(window);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!w) return true;
        const auto buttons = w->findChildren<QAbstractButton*>();
        return std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isDown(); });
    }));
}

// Chinese comes from an input method, not from key presses.
void type(const QString& text) {
    ASSERT_TRUE(focus());
    if (auto* e = qobject_cast<QLineEdit*>(focus())) {
        e->insert(text);
    } else if (auto* c = qobject_cast<QComboBox*>(focus()); c && c->isEditable()) {
        c->lineEdit()->insert(text);
    } else {
        QTest::keyClicks(focus(), text);
    }
}

void typeEnter(const QString& text) {
    type(text);
    press(Qt::Key_Return);
}

// The next modal window, once it has the keyboard of its own accord.
template <class W>
void whenOpen(std::function<void(W*)> drive, QWidget* notThis = nullptr) {
    whenModal(
        [drive = std::move(drive)](QDialog* d) {
            auto* w = qobject_cast<W*>(d);
            ASSERT_TRUE(w) << d->metaObject()->className();
            // A failed step leaves nothing open behind it.
            auto closeOnFailure = qScopeGuard([w] {
                if (::testing::Test::HasFailure() && w->isVisible()) w->done(QDialog::Rejected);
            });
            ASSERT_TRUE(hasKeyboard(w));
            drive(w);
        },
        notThis);
}

// Records which questions propose 是.
struct ClerkMessages : ScriptedMessages {
    bool askYesNoProposingYes(const QString& text) override {
        proposingYes << text;
        return askYesNo(text);
    }
    QStringList proposingYes;
};

class ClerkKeys : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
        registerTradeActions();
        registerFinanceActions();
    }
    void run(const char* action) { actionRegistration(QString::fromUtf8(action))->handler(session()); }

    // In the line grid: Enter opens the line dialog; the product, its
    // quantity, the proposed price and the memo by Enter, Enter on 加入(&A),
    // no further line. The focus is in the grid of the document again.
    void lineByEnter(TfrmBaseBill* bill, const QString& product, const QString& qty) {
        ASSERT_EQ(focus(), child<QTableView>(bill, "dbgrd1"));
        bool added = false;
        whenOpen<TfrmEditInvoke>(
            [&](TfrmEditInvoke* line) {
                ASSERT_EQ(focus(), child<QLineEdit>(line, "edtNumber"))
                    << (focus()
                            ? focus()->metaObject()->className() + (" " + focus()->objectName()).toStdString()
                            : std::string("none"))
                    << " in " << (focus() ? focus()->window()->metaObject()->className() : "") << " active "
                    << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                     : "none");
                typeEnter(product);
                EXPECT_EQ(focus(), child<QLineEdit>(line, "edtSL"));
                press(Qt::Key_A, Qt::ControlModifier);
                typeEnter(qty);
                EXPECT_EQ(focus(), child<QLineEdit>(line, "edtDJ"));
                press(Qt::Key_Return);
                EXPECT_EQ(focus(), child<QLineEdit>(line, "edtMemo"));
                press(Qt::Key_Return);
                EXPECT_EQ(focus(), child<QPushButton>(line, "Button1"));
                msgs.answers.enqueue(false);  // 添加成功是否继续添加！
                press(Qt::Key_Return);
                added = true;
            },
            bill);
        press(Qt::Key_Return);
        EXPECT_TRUE(added);
        // Back from the dialog: the document has the keyboard, in its lines.
        EXPECT_TRUE(hasKeyboard(bill));
        EXPECT_EQ(focus(), child<QTableView>(bill, "dbgrd1"));
    }

    ScopedActions actions;
    ClerkMessages msgs;
};

TEST_P(ClerkKeys, StockInSalesShipmentAndReceiptWithTheKeyboardAlone) {
    const int w = warehouse("总仓");
    const int g = product("A01", 2);
    db().exec("UPDATE 货品表 SET 批发价 = 5 WHERE ID = ?", {g});
    const int customer = partner("客户乙");
    const int bank = account("工行");
    db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1)");
    db().exec("INSERT INTO 收支类型表 (收支类型, 收支, 排序) VALUES ('货款', '收入', 1)");
    goLive({{w, g, 10, 2}});

    // 保存成功是否继续新增 (no), 审核成功！是否继续新增单据 (no): for each document.
    auto saveApproveLeave = [&](TfrmBaseBill* bill) {
        msgs.answers.enqueue(false);
        alt(bill, Qt::Key_S);  // 保存(&S)
        ASSERT_EQ(bill->Mode, BillMode::View) << msgs.infos.join('|').toStdString();
        msgs.answers.enqueue(false);
        alt(bill, Qt::Key_C);  // 审核&C
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"))
            << msgs.infos.join('|').toStdString();
        press(Qt::Key_Escape);
    };

    QString in;
    whenOpen<TfrmBaseBill>([&](TfrmBaseBill* bill) {
        EXPECT_EQ(focus(), child<QDateEdit>(bill, "pDate"));
        press(Qt::Key_Return);
        EXPECT_EQ(focus(), bill->lookup("仓库ID")->lineEdit());
        typeEnter("总仓");
        typeEnter("其他入库");
        press(Qt::Key_Return);  // 部门: none
        press(Qt::Key_Return);  // 往来单位: none
        EXPECT_EQ(focus(), child<QLineEdit>(bill, "mMemo"));
        press(Qt::Key_Return);
        lineByEnter(bill, "A01", "4");
        shot(bill, "clerk-stock-in");
        saveApproveLeave(bill);
        in = bill->BillNo;
    });
    run("actInvoke");
    ASSERT_FALSE(in.isEmpty());
    EXPECT_EQ(figures(w, g).curQty, 14);

    QString out;
    whenOpen<TfrmBaseBill>([&](TfrmBaseBill* bill) {
        press(Qt::Key_Return);
        EXPECT_EQ(focus(), bill->lookup("仓库ID")->lineEdit());
        typeEnter("总仓");
        EXPECT_EQ(focus(), bill->lookup("往来单位ID")->lineEdit());
        typeEnter("客户乙");
        press(Qt::Key_Return);  // 部门: none
        press(Qt::Key_Return);  // 业务员: none
        EXPECT_EQ(focus(), child<QLineEdit>(bill, "mMemo"));
        press(Qt::Key_Return);
        lineByEnter(bill, "A01", "3");
        saveApproveLeave(bill);
        out = bill->BillNo;
    });
    run("actBillXSCHD");
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(figures(w, g).curQty, 11);
    EXPECT_EQ(partnerBalance(customer), std::make_pair(15.0, 0.0));

    QString receipt;
    whenOpen<TfrmBillVoucher>([&](TfrmBillVoucher* bill) {
        press(Qt::Key_Return);
        EXPECT_EQ(focus(), bill->lookup("帐户ID")->lineEdit());
        typeEnter("工行");
        typeEnter("货款");
        press(Qt::Key_Return);  // 部门: none
        typeEnter("客户乙");
        EXPECT_EQ(focus(), child<QLineEdit>(bill, "edtJE"));
        press(Qt::Key_A, Qt::ControlModifier);
        typeEnter("15");
        EXPECT_EQ(focus(), child<QLineEdit>(bill, "mMemo"));
        press(Qt::Key_Return);
        // The walk ends on 保存, and Enter there saves.
        EXPECT_EQ(focus(), child<QPushButton>(bill, "btnSave"));
        msgs.answers.enqueue(false);  // 保存成功是否继续新增！
        press(Qt::Key_Return);
        ASSERT_EQ(bill->Mode, BillMode::View) << msgs.infos.join('|').toStdString();
        msgs.answers.enqueue(false);
        alt(bill, Qt::Key_C);
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"));
        receipt = bill->BillNo;
        press(Qt::Key_Escape);
    });
    run("actSKD");
    ASSERT_FALSE(receipt.isEmpty());
    EXPECT_EQ(accountBalance(bank), 15);
    EXPECT_EQ(partnerBalance(customer), std::make_pair(0.0, 0.0));

    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
    // Another line is what a clerk usually wants: that question proposes 是.
    EXPECT_EQ(msgs.proposingYes, QStringList({"添加成功是否继续添加！", "添加成功是否继续添加！"}));
    expectConsistent();
}

// The real question box: Enter answers what it proposes.
TEST(ClerkBoxes, EnterAnswersTheProposedButton) {
    BoxMessages boxes;
    Messages* before = messages();
    setMessages(&boxes);
    const struct {
        bool proposeYes;
        const char* button;
    } cases[] = {{true, "是(&Y)"}, {false, "否(&N)"}};
    for (const auto& c : cases) {
        QString proposed;
        whenModal([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            ASSERT_TRUE(box);
            ASSERT_TRUE(box->defaultButton());
            proposed = box->defaultButton()->text();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
        });
        const bool answer = c.proposeYes ? AskYesNoProposingYes(QStringLiteral("添加成功是否继续添加！"))
                                         : AskYesNo(QStringLiteral("确定要删除吗"));
        EXPECT_EQ(proposed, QString::fromUtf8(c.button));
        EXPECT_EQ(answer, c.proposeYes);
    }
    setMessages(before);
}

TEST_P(ClerkKeys, PickerButtonsAreOutOfTheEnterAndTabWalk) {
    // Enter and Tab from every field to the dialog's first push button.
    auto walk = [&](TfrmBaseEdit* e, Qt::Key key) {
        QStringList path;
        QWidget* start = focus();
        for (int i = 0; i < 40 && !qobject_cast<QPushButton*>(focus()); ++i) {
            press(key);
            ASSERT_TRUE(focus());
            EXPECT_FALSE(qobject_cast<QToolButton*>(focus()))
                << "stopped on a picker button: " << focus()->objectName().toStdString();
            path << focus()->objectName();
        }
        EXPECT_EQ(focus(), child<QPushButton>(e, "Button1")) << path.join(' ').toStdString();
        start->setFocus();
    };
    const struct {
        const char* name;
        std::function<TfrmBaseList*()> list;
        std::function<TLookupBox*(TfrmBaseEdit*)> box;
    } cases[] = {
        {"货品", [&] { return static_cast<TfrmBaseList*>(new TfrmListProduct(session(), ListMode::Browse)); },
         [](TfrmBaseEdit* e) { return lookupBox(e, "edtProductType"); }},
        {"帐户", [&] { return static_cast<TfrmBaseList*>(new TfrmListAccount(session(), ListMode::Browse)); },
         [](TfrmBaseEdit* e) { return lookupBox(e, "edtMoneyType"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfrmBaseList> list(c.list());
        list->show();
        msgs.answers.enqueue(true);  // 确定要取消编辑吗？
        whenOpen<TfrmBaseEdit>([&](TfrmBaseEdit* e) {
            TLookupBox* box = c.box(e);
            EXPECT_EQ(box->pickButton()->focusPolicy(), Qt::NoFocus);
            walk(e, Qt::Key_Return);
            walk(e, Qt::Key_Tab);
            // F4 still opens the picker.
            bool picked = false;
            whenModal(
                [&](QDialog* p) {
                    picked = true;
                    p->reject();
                },
                e);
            box->lineEdit()->setFocus();
            QTest::keyClick(box->lineEdit(), Qt::Key_F4);
            EXPECT_TRUE(picked);
            e->activateWindow();
            QTest::keyClick(e, Qt::Key_Escape);
        });
        list->AddNew();
    }
}

// A question box takes the focus from the box being typed in, as the real
// one does: its editing ends.
struct FocusTakingMessages : ScriptedMessages {
    bool askYesNo(const QString& text) override {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        return ScriptedMessages::askYesNo(text);
    }
};

TEST_P(ClerkKeys, EscWithAHalfTypedCodeAsksOnceAndShowsNothingElse) {
    warehouse("总仓");
    product("A01");
    FocusTakingMessages boxes;
    {
        SCOPED_TRACE("期初库存");
        TfrmListQCKC list(session());
        list.show();
        boxes.answerWith({true});
        whenOpen<TfrmEditQCKC>([&](TfrmEditQCKC* e) {
            typeEnter("总仓");
            EXPECT_EQ(focus(), child<QLineEdit>(e, "edtNumber"));
            type("ZZ");  // names no product
            press(Qt::Key_Escape);
        });
        list.AddNew();
        EXPECT_EQ(boxes.questions, QStringList{"确定要取消编辑吗？"});
        EXPECT_EQ(boxes.infos, QStringList());
    }
    goLive();
    boxes.questions.clear();
    {
        SCOPED_TRACE("入库单");
        boxes.answerWith({true});
        whenOpen<TfrmBaseBill>([&](TfrmBaseBill* bill) {
            press(Qt::Key_Return);
            EXPECT_EQ(focus(), bill->lookup("仓库ID")->lineEdit());
            type("无此仓");
            press(Qt::Key_Escape);
        });
        run("actInvoke");
        EXPECT_EQ(boxes.questions, QStringList{"确定要取消编辑吗？"});
        EXPECT_EQ(boxes.infos, QStringList());
    }
}

TEST_P(ClerkKeys, LeavingANewDocumentAsksOnlyWhenSomethingWasTyped) {
    const int w = warehouse("总仓");
    const int g = product("A01", 2);
    goLive({{w, g, 10, 2}});
    db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1)");
    // Untouched: 退出 closes at once.
    whenOpen<TfrmBaseBill>([&](TfrmBaseBill* bill) {
        alt(bill, Qt::Key_X);  // 退出(&X)
    });
    run("actInvoke");
    EXPECT_EQ(msgs.questions, QStringList());

    // Typed in, then saved and a new one proposed (the header kept): the
    // typed one asks, the proposed one does not.
    QPointer<TfrmBaseBill> open;
    whenOpen<TfrmBaseBill>([&](TfrmBaseBill* bill) {
        open = bill;
        press(Qt::Key_Return);
        typeEnter("总仓");
        msgs.answers.enqueue(false);  // 确定要取消编辑吗？ no: stay
        alt(bill, Qt::Key_X);
        EXPECT_EQ(msgs.questions, QStringList{"确定要取消编辑吗？"});
        EXPECT_TRUE(bill->isVisible());
        typeEnter("其他入库");
        bill->document().lines = documentLines({{g, 1, 2}});
        bill->refreshLines();
        msgs.answers.enqueue(true);  // 保存成功是否继续新增！
        alt(bill, Qt::Key_S);
        EXPECT_EQ(bill->Mode, BillMode::New);
        EXPECT_EQ(bill->lookup("仓库ID")->text(), QStringLiteral("总仓"));
        alt(bill, Qt::Key_X);
    });
    run("actInvoke");
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    EXPECT_EQ(msgs.questions, QStringList({"确定要取消编辑吗？", "保存成功是否继续新增！"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 入库单").toInt(), 1);
}

LANYI_INSTANTIATE_ENGINES(ClerkKeys);

}  // namespace
