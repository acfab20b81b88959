/*
 * Tests BankReconciliation and its window TfrmBankCheck on one bank account with three journal
 * lines and two statement lines. reconcile marks the chosen lines of both tables with 已勾对 = 1 when
 * the sums agree and throws Refusal otherwise; undo clears the mark. The window lists open lines
 * and refreshes after a tick.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "data/refusal.h"
#include "data/session.h"
#include "masterdata/bankcheck.h"
#include "masterdata/frmbankcheck.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

class BankCheck : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        bank =
            int(db().insert("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型, 排序) VALUES ('YH', "
                            "'工行基本户', '银行', 2)"));
        // Returns the new row's ID. Each line is written against the single account and carries a
        // debit or a credit.
        auto line = [&](const char* table, const char* date, double debit, double credit) {
            return db().insert(
                QStringLiteral(
                    "INSERT INTO %1 (帐户ID, 日期, 摘要, 借方金额, 贷方金额) VALUES (?, ?, '货款', ?, ?)")
                    .arg(table),
                {bank, date, debit, credit});
        };
        // j1 and j2 match s1 and s2 in amount (100 debit, 30.5 credit), but j2 and s2 differ in
        // date, so a match does not depend on dates.
        j1 = line("日记帐", "2026-03-01", 100, 0);
        j2 = line("日记帐", "2026-03-02", 0, 30.5);
        j3 = line("日记帐", "2026-03-03", 50, 0);
        s1 = line("对帐单", "2026-03-01", 100, 0);
        s2 = line("对帐单", "2026-03-04", 0, 30.5);
    }
    int ticked(const char* table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 已勾对 = 1").arg(table)).toInt();
    }
    int bank = 0;
    qint64 j1 = 0, j2 = 0, j3 = 0, s1 = 0, s2 = 0;
};

TEST_P(BankCheck, TicksMatchingLinesOfBothSidesAndRefusesTheRest) {
    BankReconciliation logic(db());
    ASSERT_EQ(logic.accounts().size(), 1);
    // Judging by the counts before and after the tick, true lists only unticked lines (3, then 1)
    // and false lists all of them (3).
    EXPECT_EQ(logic.journal(bank, true).size(), 3);

    // Several lines on one side against their sum on the other.
    logic.reconcile({j1, j2}, {s1, s2}, 2);
    EXPECT_EQ(ticked("日记帐"), 2);
    EXPECT_EQ(ticked("对帐单"), 2);
    EXPECT_EQ(logic.journal(bank, true).size(), 1);
    // j3 is the only line left open.
    EXPECT_EQ(logic.journal(bank, false).size(), 3);

    struct Case {
        QList<qint64> journal, statement;
        const char* message;
    } cases[] = {
        {{j3}, {}, "请同时选择"},
        {{j3}, {s1}, "金额不相等"},  // 50 against 100
        {{j1}, {s1}, "已经勾对"},    // both already ticked
    };
    for (const Case& c : cases) {
        try {
            logic.reconcile(c.journal, c.statement, 2);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Refusal& r) {
            EXPECT_TRUE(r.message().contains(QString::fromUtf8(c.message))) << r.message();
        }
    }
    // A refusal half-way leaves nothing ticked: j3 stays open.
    db().exec(
        "INSERT INTO 对帐单 (帐户ID, 日期, 借方金额, 贷方金额, 已勾对) VALUES (?, '2026-03-05', 50, 0, 1)",
        {bank});
    const qint64 s3 = db().scalar("SELECT MAX(ID) FROM 对帐单").toLongLong();
    // The amounts agree at 50 against 50, so the refusal here comes from s3 already being ticked,
    // and j3 must not be ticked on its own.
    EXPECT_THROW(logic.reconcile({j3}, {s3}, 2), Refusal);
    EXPECT_EQ(ticked("日记帐"), 2);

    // Undoing j2 and s2 drops the journal count from 2 to 1 and the statement count from 3 to 2.
    logic.undo({j2}, {s2});
    EXPECT_EQ(ticked("日记帐"), 1);
    EXPECT_EQ(ticked("对帐单"), 2);  // s1 and the pre-ticked s3
}

TEST_P(BankCheck, WindowTicksTheChosenRows) {
    ScriptedMessages messages;
    auto* frm = new TfrmBankCheck(session());
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm));
    EXPECT_EQ(child<QComboBox>(frm, "cbbAccount")->currentText(), "工行基本户");
    ASSERT_EQ(child<QTableWidget>(frm, "grdJournal")->rowCount(), 3);
    ASSERT_EQ(child<QTableWidget>(frm, "grdStatement")->rowCount(), 2);

    // Nothing chosen on the statement side: refused, nothing ticked.
    child<QTableWidget>(frm, "grdJournal")->selectRow(0);
    // With only a journal row chosen, the refusal shows one message and nothing is ticked.
    QTest::mouseClick(child<QPushButton>(frm, "btnCheck"), Qt::LeftButton);
    EXPECT_EQ(messages.infos.size(), 1);
    EXPECT_EQ(ticked("日记帐"), 0);

    child<QTableWidget>(frm, "grdStatement")->selectRow(0);
    // The label sums the chosen statement rows: s1 gives 100.00.
    EXPECT_TRUE(child<QLabel>(frm, "lblStatementSum")->text().contains("100.00"));
    QTest::mouseClick(child<QPushButton>(frm, "btnCheck"), Qt::LeftButton);
    // The count stays at 1 because a successful tick adds no message.
    EXPECT_EQ(messages.infos.size(), 1);
    EXPECT_EQ(ticked("日记帐"), 1);
    EXPECT_EQ(ticked("对帐单"), 1);
    // Only open lines are listed: the ticked pair has gone from both grids.
    EXPECT_EQ(child<QTableWidget>(frm, "grdJournal")->rowCount(), 2);
    EXPECT_EQ(child<QTableWidget>(frm, "grdStatement")->rowCount(), 1);
    // Unchecking the open-only box lists all three journal lines again; row 0 is the ticked j1,
    // marked in column 6.
    QTest::mouseClick(child<QCheckBox>(frm, "chkOpenOnly"), Qt::LeftButton);
    EXPECT_EQ(child<QTableWidget>(frm, "grdJournal")->rowCount(), 3);
    EXPECT_EQ(child<QTableWidget>(frm, "grdJournal")->item(0, 6)->text(), "√");
    // The one successful tick in the window wrote exactly one log row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '勾对'").toInt(), 1);
    // When LANYI_KEEP_SHOTS names a directory, a picture of the window is saved there.
    if (!qEnvironmentVariableIsEmpty("LANYI_KEEP_SHOTS"))
        frm->grab().save(qEnvironmentVariable("LANYI_KEEP_SHOTS") + "/bankcheck.png");
    frm->close();
}

LANYI_INSTANTIATE_ENGINES(BankCheck);
