// The opening stock and go-live windows driven from the keyboard: an
// opening entry, go-live, its cancellation keeping or deleting documents,
// and the system initialisation; the ledger check after each.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "framework/gui_lookupbox.h"
#include "period/frmgolive.h"
#include "period/frmqckc.h"
#include "period/golive.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class GoLiveWindows : public BooksTest {
protected:
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void typeEnter(const QString& text) {
        // ASSERT_TRUE in a void helper returns from typeEnter when no widget has focus, so nothing
        // is typed and no Return is sent.
        ASSERT_TRUE(focus());
        QWidget* f = focus();
        // The text goes to whichever widget holds focus, and Return moves focus on. Consecutive
        // calls therefore fill the window's fields in their tab order, which the focus checks in
        // the tests confirm.
        typeInto(f, text);
        QTest::keyClick(f, Qt::Key_Return);
    }
    // The table name is spliced into the SQL text, so count only takes the fixed table names
    // written in these tests.
    int count(const char* table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
    }
};

TEST_P(GoLiveWindows, OpeningStockIsEnteredThenTheBooksGoLive) {
    const int w = warehouse("总仓");
    const int g = product("A01");
    product("A02");
    // ScriptedMessages stands in for message boxes: it records infos and questions and hands out
    // the queued yes/no answers in order.
    ScriptedMessages msgs;
    TfrmListQCKC list(session());
    list.show();
    EXPECT_TRUE(child<QPushButton>(list, "btnAddNew")->isEnabled());
    // 保存成功是否继续新增 (yes), then 确定要取消编辑吗 (yes).
    msgs.answerWith({true, true});
    // The callback runs inside the modal dialog that list.AddNew() opens below, so it has to be
    // registered before AddNew blocks in that dialog.
    whenModal([&](QDialog* d) {
        auto* e = qobject_cast<TfrmEditQCKC*>(d);
        ASSERT_TRUE(e);
        activate(e);
        EXPECT_EQ(focus(), child<QLineEdit>(e, "edtCK"));
        typeEnter("总仓");
        EXPECT_EQ(focus(), child<QLineEdit>(e, "edtNumber"));
        typeEnter("A01");
        EXPECT_EQ(child<QLineEdit>(e, "edtProductName")->text(), QStringLiteral("货品A01"));
        // Ctrl+A selects the field's current text so the typed quantity replaces it instead of
        // being appended.
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        typeEnter("3");
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        typeEnter("1.005");
        // Price 1.005 is shown as 1.01, and the amount is 3 × 1.01 = 3.03, so the amount follows
        // the rounded price rather than 3 × 1.005 = 3.015.
        EXPECT_EQ(child<QLineEdit>(e, "edtDJ")->text(), "1.01");
        EXPECT_EQ(child<QLineEdit>(e, "edtJE")->text(), "3.03");
        shot(e, "opening-entry");
        // Alt+S saves, and the first queued yes continues with a new entry, so the dialog stays
        // open with the warehouse kept.
        altKey(e, Qt::Key_S);
        // Continued: the warehouse stays, the same product again is refused.
        EXPECT_EQ(child<QLineEdit>(e, "edtCK")->text(), QStringLiteral("总仓"));
        EXPECT_EQ(focus(), child<QLineEdit>(e, "edtNumber"));
        typeEnter("A01");
        altKey(e, Qt::Key_S);
        EXPECT_EQ(msgs.infos.last(), QStringLiteral("该商品已存于仓库中，请重新核对！"));
        // Escape raises the cancel question; the second queued yes closes the dialog, which lets
        // AddNew return.
        QTest::keyClick(e, Qt::Key_Escape);
    });
    list.AddNew();
    const auto rows = db().rows("SELECT 仓库ID, 货品ID, 数量, 成本价, 金额 FROM 期初库存表");
    // One row only: the second A01 in the same warehouse was refused.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toInt(), w);
    EXPECT_EQ(rows[0].value(1).toInt(), g);
    EXPECT_EQ(rows[0].value(3).toDouble(), 1.01);
    EXPECT_EQ(rows[0].value(4).toDouble(), 3.03);
    shot(&list, "opening-list");

    msgs.infos.clear();
    int progress = 0;
    whenModal([&](QDialog* d) {
        auto* q = qobject_cast<TfrmQCOver*>(d);
        ASSERT_TRUE(q);
        activate(q);
        child<QSpinBox>(q, "edtYear")->setValue(2026);
        child<QSpinBox>(q, "edtMonth")->setValue(6);
        child<QDateEdit>(q, "Pdate")->setDate(QDate(2026, 6, 1));
        shot(q, "go-live");
        altKey(q, Qt::Key_O);
        // The progress bar is read inside the callback, while the dialog still exists.
        progress = child<QProgressBar>(q, "ProgressBar1")->value();
    });
    // exec blocks until the callback's Alt+O finishes the go-live and the dialog closes.
    TfrmQCOver(session()).exec();
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(msgs.infos, QStringList{"期初已完成！可以开始录入日常单据了"});
    EXPECT_EQ(db().scalar("SELECT 期初 FROM 企业信息表").toInt(), 1);
    // The opening amount of 3.03 becomes the current stock amount once the books are live.
    EXPECT_EQ(figures(w, g).curAmt, 3.03);
    expectConsistent();

    // Live: the list is read-only and the dialog cannot run again.
    list.hide();
    list.show();
    EXPECT_FALSE(child<QPushButton>(list, "btnAddNew")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(list, "btnDelete")->isEnabled());
    TfrmQCOver again(session());
    EXPECT_FALSE(child<QPushButton>(again, "Button1")->isEnabled());
    EXPECT_EQ(child<QLabel>(again, "lblHit")->text(), QStringLiteral("期初设置已经完成！"));
}

// The books go live on another workstation while "确定要删除吗" is open: the
// delete is refused and the entry stays.
TEST_P(GoLiveWindows, AnOpeningEntryIsNotDeletedOnceTheBooksWentLiveDuringTheQuestion) {
    const int w = warehouse("总仓"), g = product("A01");
    ASSERT_TRUE(GoLive(session()).saveOpening(0, OpeningEntry{w, g, 2, 1, 2}).ok);
    // The override completes go-live through a second GoLive on the same session at the moment the
    // delete question is asked, then answers with the scripted yes. Delete must therefore look at
    // the go-live state again after the answer.
    struct GoesLive : ScriptedMessages {
        Session* books = nullptr;
        bool askYesNo(const QString& text) override {
            if (text == QStringLiteral("确定要删除吗")) {
                EXPECT_TRUE(GoLive(*books).complete(2026, 6, QDate(2026, 6, 1)).ok);
            }
            return ScriptedMessages::askYesNo(text);
        }
    } msgs;
    msgs.books = &session();
    msgs.answerWith({true});
    TfrmListQCKC list(session());
    list.show();
    list.Delete();
    EXPECT_EQ(msgs.questions, QStringList{"确定要删除吗"});
    // The info shows that the delete reported the completed go-live instead of deleting.
    EXPECT_EQ(msgs.infos, QStringList{"期初设置已经完成！"});
    EXPECT_EQ(count("期初库存表"), 1);
    expectConsistent();
}

// A product text naming nothing takes the product away with its name and
// unit: the entry is refused instead of saving what the box no longer shows.
TEST_P(GoLiveWindows, AnOpeningEntryHoldsOnlyTheProductItsBoxShows) {
    warehouse("总仓");
    product("A01");
    ScriptedMessages msgs;
    msgs.answerWith({true});  // 确定要取消编辑吗？
    TfrmListQCKC list(session());
    list.show();
    whenModal([&](QDialog* d) {
        auto* e = qobject_cast<TfrmEditQCKC*>(d);
        ASSERT_TRUE(e);
        activate(e);
        typeEnter("总仓");
        typeEnter("A01");
        EXPECT_EQ(child<QLineEdit>(e, "edtProductName")->text(), QStringLiteral("货品A01"));
        // Focus goes back to the product number and its text is selected, so "ZZ" replaces "A01".
        child<QLineEdit>(e, "edtNumber")->setFocus();
        child<QLineEdit>(e, "edtNumber")->selectAll();
        typeEnter("ZZ");
        EXPECT_EQ(msgs.infos, QStringList{"无此商品编号！"});
        EXPECT_EQ(focus(), child<QLineEdit>(e, "edtNumber"));
        EXPECT_TRUE(child<QLineEdit>(e, "edtNumber")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(e, "edtProductName")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(e, "edtProductUnit")->text().isEmpty());
        // With the product cleared, saving is refused rather than storing the earlier A01.
        altKey(e, Qt::Key_S);
        EXPECT_EQ(msgs.infos.last(), QStringLiteral("请输入货品"));
        QTest::keyClick(e, Qt::Key_Escape);
    });
    list.AddNew();
    // Nothing was saved: the unknown code and the empty-product save were both refused, and Escape
    // cancelled.
    EXPECT_EQ(count("期初库存表"), 0);
}

TEST_P(GoLiveWindows, CancellingGoLiveKeepsOrDeletesTheDocuments) {
    // Both cancellation modes run on the same books. Documents and opening stock are deleted at
    // the start of each round, and SCOPED_TRACE tags any failure with the mode.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        db().exec("DELETE FROM 入库单子表");
        db().exec("DELETE FROM 入库单");
        db().exec("DELETE FROM 期初库存表");
        const int w = warehouse(keep ? "总仓" : "分仓");
        const int g = product(keep ? "A01" : "B01");
        goLive({{w, g, 1, 2}});
        const QString no = receive(w, {{g, 2, 3}});
        ScriptedMessages msgs;
        whenModal([&](QDialog* d) {
            auto* c = qobject_cast<TfrmCancelQcOver*>(d);
            ASSERT_TRUE(c);
            activate(c);
            // RadioButton1, the keep choice, is checked by default. The Right arrow moves the
            // exclusive choice to RadioButton2 (delete).
            EXPECT_TRUE(child<QRadioButton>(c, "RadioButton1")->isChecked());
            if (!keep) {
                child<QRadioButton>(c, "RadioButton1")->setFocus();
                QTest::keyClick(child<QRadioButton>(c, "RadioButton1"), Qt::Key_Right);
                EXPECT_TRUE(child<QRadioButton>(c, "RadioButton2")->isChecked());
            }
            shot(c, "cancel-go-live");
            altKey(c, Qt::Key_O);
            // The progress bar has to reach 100 before the dialog closes.
            EXPECT_EQ(child<QProgressBar>(c, "ProgressBar1")->value(), 100);
        });
        TfrmCancelQcOver dialog(session());
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(msgs.infos, QStringList{"取消期初设置已完成！系统已回滚到初始状态"});
        EXPECT_EQ(db().scalar("SELECT 期初 FROM 企业信息表").toInt(), 0);
        EXPECT_EQ(count("库存明细表"), 0);
        EXPECT_EQ(count("当前库存表"), 0);
        // In keep mode the receipt and its line survive but are unapproved, since the stock rows
        // they posted are gone.
        EXPECT_EQ(count("入库单"), keep ? 1 : 0);
        EXPECT_EQ(count("入库单子表"), keep ? 1 : 0);
        if (keep) {
            EXPECT_EQ(db().scalar("SELECT 审核 FROM 入库单 WHERE 单号 = ?", {no}).toInt(), 0);
        }
        expectConsistent();
    }
}

TEST_P(GoLiveWindows, SystemInitialisationEmptiesTheBooks) {
    const int w = warehouse("总仓");
    const int g = product("A01");
    goLive({{w, g, 1, 2}});
    receive(w, {{g, 2, 3}});
    ScriptedMessages msgs;
    whenModal([&](QDialog* d) {
        auto* s = qobject_cast<TfrmSysInit*>(d);
        ASSERT_TRUE(s);
        activate(s);
        shot(s, "system-init");
        altKey(s, Qt::Key_O);
        EXPECT_EQ(child<QProgressBar>(s, "ProgressBar1")->value(), 100);
    });
    TfrmSysInit dialog(session());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(msgs.infos, QStringList{"系统初始化已完成！系统已回滚到初始状态"});
    // Initialisation also removes warehouses and products, not only documents and stock.
    for (const char* table : {"仓库表", "货品表", "入库单", "入库单子表", "期初库存表", "库存明细表"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table), 0);
    }
    EXPECT_EQ(db().scalar("SELECT 期初 FROM 企业信息表").toInt(), 0);
    expectConsistent();
}

// Each TEST_P above is instantiated through this macro, so the window tests run once per engine it
// covers.
LANYI_INSTANTIATE_ENGINES(GoLiveWindows);

}  // namespace
