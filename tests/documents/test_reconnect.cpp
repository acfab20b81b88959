// The document window across faults of the server: a restart between typing
// and saving, a server that is down when the clerk saves, books another
// workstation holds when the clerk approves. Nothing typed is lost, the
// clerk reads what happened, the next try goes through.

#include <QApplication>
#include <QTest>

#include "documents/frmbasebill.h"
#include "documents/frmeditinvoke.h"
#include "framework/gui_lookupbox.h"
#include "inventory/frmstockslips.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/privatecluster.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// The books on a PostgreSQL cluster of the test's own, which it restarts
// (the shared test server serves other tests meanwhile).
class Reconnect : public BooksTest {
protected:
    std::unique_ptr<TestServer> makeServer() override {
        return std::make_unique<TestServer>(cluster.config());
    }
    void SetUp() override {
        LANYI_REQUIRE_CLUSTER(cluster);
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
        w = warehouse("总仓");
        a = product("A01", 2.5);
        goLive();
        db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1)");
    }
    void TearDown() override {
        if (!cluster.running()) cluster.start();  // the test server drops its databases
        BooksTest::TearDown();
    }
    // A new stock-in slip typed in full: header, memo, one line of 3 × 2.5.
    static void typeSlip(TfrmBaseBill* bill) {
        activate(bill);
        enterHere();  // the date as proposed
        typeHere("总仓");
        enterHere();
        typeHere("其他入库");
        enterHere();
        child<QLineEdit>(bill, "mMemo")->setFocus();
        typeHere("重启前录入");
        enterHere();
        whenLineDialog(bill, [](TfrmEditInvoke* line) { typeLine(line, "A01", "3", "2.5"); });
        enterHere();
        activate(bill);
        ASSERT_EQ(bill->document().lines.size(), 1);
    }
    QString port() const { return QString::number(cluster.config().port); }

    PrivateCluster cluster;
    ScopedActions actions;
    int w = 0, a = 0;
};

TEST_P(Reconnect, ARestartBetweenTypingAndSavingLosesNothing) {
    ScriptedMessages msgs;
    msgs.answerWith({false, false, false});  // no further line, no further slip, no new one after approving
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        typeSlip(bill);
        ASSERT_TRUE(cluster.restart());
        altKey(bill, Qt::Key_S);  // 保存(&S)
        EXPECT_EQ(bill->Mode, BillMode::View) << msgs.infos.join('|').toStdString();
        saved = bill->BillNo;
        ASSERT_TRUE(cluster.restart());
        altKey(bill, Qt::Key_C);  // 审核&C
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"))
            << msgs.infos.join('|').toStdString();
        QTest::keyClick(focused() ? focused() : bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::New);
    EXPECT_EQ(msgs.infos, QStringList());
    ASSERT_FALSE(saved.isEmpty());
    const auto head = db().row("SELECT 仓库ID, 业务类型, 备注, 审核 FROM 入库单 WHERE 单号 = ?", {saved});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->value(0).toInt(), w);
    EXPECT_EQ(head->value(1).toString(), QStringLiteral("其他入库"));
    EXPECT_EQ(head->value(2).toString(), QStringLiteral("重启前录入"));
    EXPECT_EQ(head->value(3).toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT SUM(数量) FROM 入库单子表 WHERE 单号 = ?", {saved}).toDouble(), 3);
    EXPECT_EQ(figures(w, a).curQty, 3);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '审核单据'").toInt(), 1);
    expectConsistent();
}

TEST_P(Reconnect, ASaveWhileTheServerIsDownKeepsTheSlipForTheNextTry) {
    ScriptedMessages msgs;
    msgs.answerWith({false, false});  // no further line, no further slip
    QString saved;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        typeSlip(bill);
        const QString shownNo = child<QLineEdit>(bill, "edtNO")->text();
        ASSERT_TRUE(cluster.stop());
        altKey(bill, Qt::Key_S);
        ASSERT_FALSE(msgs.infos.isEmpty());
        EXPECT_TRUE(msgs.infos.first().startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1:") + port() +
                                                  QStringLiteral("，请确认服务器已经启动、网络畅通后再试。")))
            << msgs.infos.join('|').toStdString();
        for (const QString& m : msgs.infos) {
            EXPECT_FALSE(m.contains("QPSQL") || m.contains("()")) << m.toStdString();
        }
        // Everything typed is still there.
        EXPECT_EQ(bill->Mode, BillMode::New);
        EXPECT_EQ(child<QLineEdit>(bill, "edtNO")->text(), shownNo);
        EXPECT_EQ(bill->lookup("仓库ID")->id(), w);
        EXPECT_EQ(child<QLineEdit>(bill, "mMemo")->text(), QStringLiteral("重启前录入"));
        ASSERT_EQ(bill->document().lines.size(), 1);
        EXPECT_EQ(bill->document().lines[0].quantity, 3);
        // Back again: the same save goes through.
        ASSERT_TRUE(cluster.start());
        msgs.infos.clear();
        altKey(bill, Qt::Key_S);
        EXPECT_EQ(bill->Mode, BillMode::View) << msgs.infos.join('|').toStdString();
        saved = bill->BillNo;
        QTest::keyClick(focused() ? focused() : bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::New);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 入库单").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT 备注 FROM 入库单 WHERE 单号 = ?", {saved}).toString(),
              QStringLiteral("重启前录入"));
    EXPECT_EQ(db().scalar("SELECT SUM(金额) FROM 入库单子表 WHERE 单号 = ?", {saved}).toDouble(), 7.5);
    expectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Engines, Reconnect, ::testing::Values(Dialect::PostgreSQL), engineName);

// Another workstation holds the write lock of the SQLite books: approving
// says the books are busy (once, after the document's own words) after a
// short wait, and goes through once the lock is gone.
class BusyBooksWindow : public BooksTest {
protected:
    void SetUp() override {
        setBusyTimeoutMs(50);  // the test's connections wait this long, not ten seconds
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
    }
    void TearDown() override {
        BooksTest::TearDown();
        setBusyTimeoutMs(10000);
    }
    ScopedActions actions;
};

TEST_P(BusyBooksWindow, ApprovingUnderAnotherWorkstationsLockSaysTheBooksAreBusy) {
    const int w = warehouse("总仓");
    const int a = product("A01", 2.5);
    goLive();
    const QString no = slip(true, w, {{a, 2, 3}});
    auto other = server->admin().openDatabase(database);
    ScriptedMessages msgs;
    msgs.answerWith({false});  // no new slip after approving
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        other->begin(true);  // BEGIN IMMEDIATE: the other workstation's write lock
        altKey(bill, Qt::Key_C);
        EXPECT_EQ(msgs.infos,
                  QStringList({"审核失败！帐套正被另一个工作站使用，请稍后再试。原因：database is locked"}));
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("未审核"));
        other->rollback();
        msgs.infos.clear();
        altKey(bill, Qt::Key_C);
        EXPECT_EQ(child<QLabel>(bill, "LBLSH")->text(), QStringLiteral("已审核"))
            << msgs.infos.join('|').toStdString();
        QTest::keyClick(focused() ? focused() : bill, Qt::Key_Escape);
    });
    ShowBill(session(), "入库单", BillMode::View, no);
    EXPECT_EQ(figures(w, a).curQty, 2);
    expectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Engines, BusyBooksWindow, ::testing::Values(Dialect::SQLite), engineName);

}  // namespace
