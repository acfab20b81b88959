// The counter window as a cashier drives it: keys only, from the first scan
// to the change window; a return ticket; parking, leaving with Esc and
// fetching again; the questions and refusals it shows; F10 and F8.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "data/numbering.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "framework/gui_screenlock.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"
#include "trade/frmbillpos.h"
#include "trade/frmlistpos.h"
#include "trade/frmpossetup.h"
#include "trade/frmsaleinfo.h"
#include "trade/posfixture.h"
#include "trade/posprint.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Waits until the window is really active, because key clicks sent before then would reach
// whichever widget held the focus until now.
void activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// Keys go where the focus is, as they do for the cashier.
QWidget* focus() {
    // May return null when no widget has the focus. That is why key and keys assert on it before
    // sending anything.
    return QApplication::focusWidget();
}
void key(Qt::Key k) {
    // ASSERT_TRUE returns from this void helper on failure, so no key is sent to a null widget.
    ASSERT_TRUE(focus());
    QTest::keyClick(focus(), k);
}
void keys(const QString& text) {
    ASSERT_TRUE(focus());
    QTest::keyClicks(focus(), text);
}
// Types a text and Enter into the input box.
void input(TfrmBillPOS* pos, const QString& text) {
    // This is only an EXPECT, so on a mismatch the text is still typed into whatever widget has
    // the focus, and later checks show where it went.
    EXPECT_EQ(focus(), child<QLineEdit>(pos, "edtCodeBar"));
    keys(text);
    key(Qt::Key_Return);
}

// The change window after a payment: checks its figures, closes it with a key.
void expectChange(const QString& due, const QString& paid, const QString& change,
                  const QString& picture = {}) {
    // Callers set this up before the key that opens the change window, as every call here does.
    whenModal([=](QDialog* d) {
        auto* info = qobject_cast<TfrmSaleInfo*>(d);
        ASSERT_TRUE(info);
        activate(info);
        EXPECT_EQ(child<QLabel>(info, "lblDue")->text(), due);
        EXPECT_EQ(child<QLabel>(info, "lblPaid")->text(), paid);
        EXPECT_EQ(child<QLabel>(info, "lblChange")->text(), change);
        if (!picture.isEmpty()) shot(info, picture);
        // Space is the key that closes the window. Callers then call activate on the counter so
        // the next keys reach it again.
        QTest::keyClick(info, Qt::Key_Space);
    });
}

class PosWindow : public PosBooks {
protected:
    // The actions are registered only when the base setup neither skipped nor failed fatally.
    void SetUp() override {
        PosBooks::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerPosActions();
    }
    // Opens the counter through its action and runs `drive` on it.
    void withCounter(const std::function<void(TfrmBillPOS*)>& drive) {
        // Stays false if the action never opened a modal TfrmBillPOS; the EXPECT after the action
        // catches that.
        bool ran = false;
        whenModal([&](QDialog* d) {
            auto* pos = qobject_cast<TfrmBillPOS*>(d);
            ASSERT_TRUE(pos);
            activate(pos);
            ran = true;

            drive(pos);
            // Esc closes a counter that `drive` left open, so the action's handler can return. An
            // unfinished ticket left this way is parked, as ParkLeaveWithEscAndFetchAgain checks.
            if (pos->isVisible()) key(Qt::Key_Escape);
        });
        // The counter opens as a modal inside this handler, which is why the whenModal above must
        // come first.
        actionRegistration("actPOS")->handler(session());
        EXPECT_TRUE(ran);
    }
    ScopedActions actions;
};

// A worked example for the figures below: two at a discount of 0.9 make 18.00, and 1002 adds 3.50,
// for 23.50. The discount is 2.00 and the rounding-off is 0.50, so 21.00 is due and 50 paid gives
// 29.00 change.
TEST_P(PosWindow, SalesAndAReturnWithTheKeyboardAlone) {
    ScriptedMessages msgs;
    withCounter([&](TfrmBillPOS* pos) {
        EXPECT_TRUE(pos->isMaximized());
        EXPECT_EQ(pos->windowTitle(), QStringLiteral("POS单"));
        EXPECT_EQ(child<QLineEdit>(pos, "edtCK")->text(), QStringLiteral("门市库"));
        EXPECT_EQ(child<QLineEdit>(pos, "edtZH")->text(), QStringLiteral("现金"));
        EXPECT_EQ(child<QLabel>(pos, "LabCaption")->text(), QStringLiteral("货号/条码"));
        input(pos, "1001");
        // Left switches the input box to quantity mode. The 2 typed next applies to the line just
        // scanned.
        key(Qt::Key_Left);
        EXPECT_EQ(child<QLabel>(pos, "LabCaption")->text(), QStringLiteral("输入数量"));
        EXPECT_EQ(child<QLabel>(pos, "LabHit")->text(), QStringLiteral("输入商品的数量,然后按回车键"));
        input(pos, "2");
        key(Qt::Key_F6);
        EXPECT_EQ(child<QLabel>(pos, "LabHit")->text(), QStringLiteral("输入单品折扣(0-1),然后按回车键"));
        input(pos, "0.9");
        input(pos, "1002");
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 2);
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->index(0, 8).data().toString(), "18.00");
        // F11 asks for the rounding-off amount taken off the due figure.
        key(Qt::Key_F11);
        input(pos, "0.5");
        EXPECT_EQ(child<QLineEdit>(pos, "edtZJE")->text(), "23.50");
        EXPECT_EQ(child<QLineEdit>(pos, "edtZKJE")->text(), "2.00");
        EXPECT_EQ(child<QLineEdit>(pos, "edtMLJE")->text(), "0.50");
        EXPECT_EQ(child<QLineEdit>(pos, "edtYSJE")->text(), "21.00");
        shot(pos, "pos-counter");
        // Home switches to payment mode.
        key(Qt::Key_Home);
        EXPECT_EQ(child<QLabel>(pos, "LabCaption")->text(), QStringLiteral("收款金额"));
        input(pos, "20");  // not enough
        EXPECT_EQ(msgs.infos.value(0), QStringLiteral("付款金额不够,请检查输入!"));
        // The refused amount stays selected, so the 50 typed next replaces it instead of being
        // appended to it.
        EXPECT_EQ(child<QLineEdit>(pos, "edtCodeBar")->selectedText(), "20");
        expectChange("21.00", "50.00", "29.00", "pos-change");
        input(pos, "50");
        activate(pos);
        // A paid ticket empties the grid and puts the box back in code mode.
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 0);
        EXPECT_EQ(child<QLabel>(pos, "LabCaption")->text(), QStringLiteral("货号/条码"));

        // A return: Tab to the ticket type, an arrow, Enter back to the input box.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), child<QRadioButton>(pos, "rbSale"));
        key(Qt::Key_Right);
        EXPECT_TRUE(child<QRadioButton>(pos, "rbReturn")->isChecked());
        key(Qt::Key_Return);
        shot(pos, "pos-return");
        input(pos, "1002");
        key(Qt::Key_Home);
        // A return of the one 1002 at 3.50, paid exactly, so the change is 0.00.
        expectChange("3.50", "3.50", "0.00");
        input(pos, "3.5");
        activate(pos);
    });
    // The underpayment refusal must be the only message of the whole run.
    EXPECT_EQ(msgs.infos.size(), 1) << msgs.infos.join('|').toStdString();
    EXPECT_EQ(figures(w, a).closeQty, 8);
    EXPECT_EQ(figures(w, b).closeQty, 20);
    // 17.5 is the 21.00 taken less the 3.50 paid back on the return.
    EXPECT_EQ(accountBalance(cash), 17.5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE IOFlag = 10"), 1);
    expectConsistent();
}

TEST_P(PosWindow, ParkLeaveWithEscAndFetchAgain) {
    ScriptedMessages msgs;
    withCounter([&](TfrmBillPOS* pos) {
        input(pos, "1001");
        input(pos, "1002");
        // F4 parks the ticket and clears the screen for a new one.
        key(Qt::Key_F4);
        EXPECT_EQ(msgs.infos.value(0), QStringLiteral("保存成功！"));
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 0);
        whenModal([](QDialog* d) {
            auto* list = qobject_cast<TfrmListPOS*>(d);
            ASSERT_TRUE(list);
            activate(list);
            EXPECT_EQ(list->windowTitle(), QStringLiteral("零售挂单列表"));
            ASSERT_EQ(child<QTableWidget>(list, "dbgrd1")->rowCount(), 1);
            // 13.50 is the ticket's total: 10.00 for 1001 and 3.50 for 1002.
            EXPECT_EQ(child<QTableWidget>(list, "dbgrd1")->item(0, 3)->text(), "13.50");
            shot(list, "pos-parked");
            // Return fetches the selected parked ticket back onto the counter.
            key(Qt::Key_Return);
        });
        key(Qt::Key_F5);
        activate(pos);
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 2);
        // F5 is refused while the screen holds lines, so a fetch never overwrites a ticket in
        // progress.
        key(Qt::Key_F5);  // lines on screen: refused
        EXPECT_EQ(msgs.infos.value(1), QStringLiteral("当前交易未完成!"));
        key(Qt::Key_Escape);  // fetched and unchanged: still parked as it was
    });
    // The fetched ticket, left unchanged, is still stored once with both its lines.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单子表"), 2);
    withCounter([&](TfrmBillPOS* pos) {
        whenModal([](QDialog* d) {
            activate(d);
            key(Qt::Key_Return);
        });
        key(Qt::Key_F5);
        activate(pos);
        ASSERT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 2);
        // Up to the first line, delete it (yes), F9 brings it back.
        msgs.answerWith({true});
        key(Qt::Key_Up);
        key(Qt::Key_F3);
        EXPECT_EQ(msgs.questions.value(0), QStringLiteral("确定要删除货品吗？"));
        ASSERT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 1);
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->index(0, 1).data().toString(), "1002");
        key(Qt::Key_F9);
        // F9 brings back the line that F3 deleted.
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 2);
        // F2 gives the current line away.
        key(Qt::Key_F2);
        // The total of 13.50 drops to 10.00, so the 3.50 line is now free.
        EXPECT_EQ(child<QLineEdit>(pos, "edtYSJE")->text(), "10.00");
        key(Qt::Key_Home);
        expectChange("10.00", "10.00", "0.00");
        input(pos, "10");
        activate(pos);
        // Paying a fetched ticket removes it and its lines from the parked tables.
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单子表"), 0);
        // A new ticket left with Esc is parked, not lost.
        input(pos, "1002");
        key(Qt::Key_Escape);
    });
    // Only the new one-line ticket left with Esc is parked; the paid one is gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单子表"), 1);
    EXPECT_EQ(accountBalance(cash), 10);
    expectConsistent();
}

// The counter is built directly, without the action, and the unique_ptr destroys it at the end of
// the block without Esc.
TEST_P(PosWindow, ATicketRungUpBeforeACrashIsOnTheNextCounter) {
    {
        // Destroyed without Esc, as a dying program leaves it.
        auto pos = std::make_unique<TfrmBillPOS>(session());
        pos->show();
        activate(pos.get());
        input(pos.get(), "1001");
        input(pos.get(), "1002");
        key(Qt::Key_Left);
        // The quantity 2 goes to the last line scanned, 1002. That gives the 17.00 due below: 10 +
        // 2 × 3.50.
        input(pos.get(), "2");
    }
    ScriptedMessages msgs;
    withCounter([&](TfrmBillPOS* pos) {
        EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 2);
        EXPECT_EQ(child<QLineEdit>(pos, "edtYSJE")->text(), "17.00");
        EXPECT_EQ(child<QLabel>(pos, "LabHit")->text(),
                  QStringLiteral("已恢复上次未完成的交易，请继续收款或挂单"));
        shot(pos, "pos-recovered");
        key(Qt::Key_Home);
        expectChange("17.00", "20.00", "3.00");
        input(pos, "20");
        activate(pos);
    });
    EXPECT_EQ(figures(w, b).closeQty, 18);
    // The 17.00 taken in cash.
    EXPECT_EQ(accountBalance(cash), 17);
    // Paid: the next counter starts empty.
    withCounter(
        [&](TfrmBillPOS* pos) { EXPECT_EQ(child<QTableView>(pos, "dbgrd1")->model()->rowCount(), 0); });
    // Recovery and payment raise no message box.
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
    expectConsistent();
}

TEST_P(PosWindow, RefusalsTheCashierAndTheLock) {
    const int clerk =
        int(db().insert("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES ('收银员甲', '', 1, 2)"));
    // The lock further down opens only with this password.
    ASSERT_TRUE(changeUserPassword(db(), clerk, "8642"));
    ScriptedMessages msgs;
    int shown = 0;
    // Counts each change of the logged-in user, so F10 can be shown to cause exactly one.
    setUserChangedHandler([&] { ++shown; });
    // Stands in for the login dialog: it logs the new clerk in and reports success.
    setLoginHandler([&](QWidget*) {
        loginAs(TUser{clerk, QStringLiteral("收银员甲"), 1});
        return true;
    });
    withCounter([&](TfrmBillPOS* pos) {
        input(pos, "999");
        EXPECT_EQ(msgs.infos.value(0), QStringLiteral("无此商品编号！"));
        // The unknown code is cleared from the box after the refusal.
        EXPECT_EQ(child<QLineEdit>(pos, "edtCodeBar")->text(), QString());
        input(pos, "1002");
        key(Qt::Key_F6);
        input(pos, "1.5");
        EXPECT_EQ(msgs.infos.value(1), QStringLiteral("折扣不能大于1!"));
        EXPECT_EQ(child<QLabel>(pos, "LabCaption")->text(), QStringLiteral("输入折扣"));  // the mode stays
        key(Qt::Key_F11);
        // Ctrl+A selects the amount already in the box, so the 1 typed next replaces it.
        QTest::keyClick(child<QLineEdit>(pos, "edtCodeBar"), Qt::Key_A, Qt::ControlModifier);
        input(pos, "1");
        EXPECT_EQ(msgs.infos.value(2), QStringLiteral("抹零金额不能大于或等于1.00"));
        // Figures only where a figure is asked for; a code takes letters and signs.
        key(Qt::Key_Left);
        keys("1a-2");
        // In quantity mode the box keeps only the digits.
        EXPECT_EQ(child<QLineEdit>(pos, "edtCodeBar")->text(), "12");
        // Right returns to code mode, where letters and signs are kept.
        key(Qt::Key_Right);
        keys("1a-2");
        EXPECT_EQ(child<QLineEdit>(pos, "edtCodeBar")->text(), "1a-2");
        child<QLineEdit>(pos, "edtCodeBar")->clear();

        key(Qt::Key_F10);
        EXPECT_EQ(child<QLineEdit>(pos, "edtOper")->text(), QStringLiteral("收银员甲"));
        // F10 went through the login handler above once.
        EXPECT_EQ(shown, 1);

        whenModal([](QDialog* d) {
            auto* lock = qobject_cast<TfrmSysLock*>(d);
            ASSERT_TRUE(lock);
            activate(lock);
            EXPECT_TRUE(lock->locked());
            // The lock opens with the password of the cashier now at the till.
            keys("8642");
            key(Qt::Key_Return);
            EXPECT_FALSE(lock->locked());
        });
        key(Qt::Key_F8);
        activate(pos);
        // After the lock opens, the focus is back in the input box, ready for the next scan.
        EXPECT_EQ(focus(), child<QLineEdit>(pos, "edtCodeBar"));

        key(Qt::Key_Home);
        // 1002 at 3.50, paid with 5, leaves 1.50 in change.
        expectChange("3.50", "5.00", "1.50");
        input(pos, "5");
        activate(pos);
    });
    // Clears both handlers so later tests get the default login behaviour.
    setLoginHandler({});
    setUserChangedHandler({});
    // The payment and the stock rows carry the clerk's ID, the user logged in through F10.
    EXPECT_EQ(db().scalar("SELECT 操作员ID FROM 帐户收支明细表").toInt(), clerk);
    EXPECT_EQ(db().scalar("SELECT 操作员ID FROM 库存明细表 WHERE IOFlag = 9").toInt(), clerk);
    expectConsistent();
}

// A counter with no account, a code with letters, a ticket parked, fetched
// and paid: what the cashier meets, keys only.
TEST_P(PosWindow, NoAccountACodeWithLettersAndAParkedTicketKeepsItsNumber) {
    // The workstation's settings of this test only.
    static QTemporaryDir settings;
    // Settings of both formats go to the temporary directory. The directory is static, so it
    // outlives this test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.filePath("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.filePath("config"));
    // Leaves the counter without a retail account, so it opens asking for one.
    db().exec("UPDATE 参数表 SET 零售帐户ID = 0");
    const int bank = account("银行");
    const int lettered = product("A-01");
    db().exec("UPDATE 货品表 SET 零售价 = 2 WHERE ID = ?", {lettered});
    setNegativeStock(true);
    // "POS" followed by 14 digits: the date and the time to the second, as the ticket number test
    // shows.
    const QRegularExpression format(QStringLiteral("^POS\\d{14}$"));
    QString parked;
    ScriptedMessages msgs;
    withCounter([&](TfrmBillPOS* pos) {
        auto* code = child<QLineEdit>(pos, "edtCodeBar");
        auto* lines = child<QTableView>(pos, "dbgrd1")->model();
        // Said before anything is scanned, and the focus waits in the account box.
        EXPECT_EQ(child<QLabel>(pos, "LabHit")->text(), QStringLiteral("请先选择收款帐户"));
        EXPECT_EQ(focus(), child<QLineEdit>(pos, "edtZH"));
        shot(pos, "pos-no-account");
        // A scan into the code box anyway: said after its Enter, no line, the code kept.
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QTest::keyClick(focus(), Qt::Key_Backtab);
        ASSERT_EQ(focus(), code);
        keys("1001");
        key(Qt::Key_Return);
        // The refusal is the same text as the hint, shown once after the Enter.
        EXPECT_EQ(msgs.infos, QStringList({QStringLiteral("请先选择收款帐户")}));
        EXPECT_EQ(lines->rowCount(), 0);
        EXPECT_EQ(code->text(), "1001");
        EXPECT_EQ(focus(), child<QLineEdit>(pos, "edtZH"));
        // As an input method commits it.
        for (const QChar c : QStringLiteral("银行"))
            QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Enter accepts the account typed in, and the hint returns to code mode.
        key(Qt::Key_Return);
        EXPECT_EQ(child<QLabel>(pos, "LabHit")->text(), inputHint(InputMode::Code));
        // The kept code goes in with Enter; a code with letters and signs too.
        key(Qt::Key_Return);
        // The lowercase "a-01" finds the product A-01, as the grid line shows.
        input(pos, "a-01");
        ASSERT_EQ(lines->rowCount(), 2);
        EXPECT_EQ(lines->index(1, 1).data().toString(), "A-01");
        // 12.00 covers both lines together; A-01 was priced at 2 above.
        EXPECT_EQ(child<QLineEdit>(pos, "edtYSJE")->text(), "12.00");

        // Parked under the number it was shown with; the next keeps the format.
        const QString shown = child<QLineEdit>(pos, "edtNO")->text();
        EXPECT_TRUE(format.match(shown).hasMatch()) << shown.toStdString();
        // Waits, for up to two seconds, until a number drawn now would differ from the one shown.
        // Parking under `shown` then proves the shown number is kept rather than drawn again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Numbering(db()).NewBillNo("POS单", "POS", QDate::currentDate()) != shown; }, 2000));
        key(Qt::Key_F4);
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单 WHERE 单号 = ?", {shown}), 1);
        // After parking, the counter shows a fresh number in the same format.
        const QString next = child<QLineEdit>(pos, "edtNO")->text();
        EXPECT_NE(next, shown);
        EXPECT_TRUE(format.match(next).hasMatch()) << next.toStdString();

        whenModal([](QDialog* d) {
            activate(d);
            key(Qt::Key_Return);
        });
        key(Qt::Key_F5);
        activate(pos);
        // The fetched ticket comes back under the number it was parked with.
        EXPECT_EQ(child<QLineEdit>(pos, "edtNO")->text(), shown);
        key(Qt::Key_Home);
        expectChange("12.00", "20.00", "8.00");
        input(pos, "20");
        activate(pos);
        parked = shown;
        EXPECT_TRUE(format.match(child<QLineEdit>(pos, "edtNO")->text()).hasMatch())
            << child<QLineEdit>(pos, "edtNO")->text().toStdString();
    });
    // The payment in the bank account is booked under the number the ticket was parked with.
    EXPECT_EQ(db().scalar("SELECT 单号 FROM 帐户收支明细表 WHERE 帐户ID = ?", {bank}).toString(), parked);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {parked}), 2);
    // Paying the fetched ticket leaves no parked ticket behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), 0);
    // The account chosen here is this workstation's from now on.
    withCounter([&](TfrmBillPOS* pos) {
        // The new counter reads the account saved in the settings, so the focus goes straight to
        // the code box.
        EXPECT_EQ(child<QLineEdit>(pos, "edtZH")->text(), QStringLiteral("银行"));
        EXPECT_EQ(focus(), child<QLineEdit>(pos, "edtCodeBar"));
        EXPECT_EQ(child<QLabel>(pos, "LabHit")->text(), inputHint(InputMode::Code));
    });
    // Exactly two messages: the refusal from before the account was chosen and the one from
    // parking.
    EXPECT_EQ(msgs.infos, QStringList({QStringLiteral("请先选择收款帐户"), QStringLiteral("保存成功！")}));
    expectConsistent();
}

TEST_P(PosWindow, TheTicketGoesToTheTillsPrinterAndAgainWithF2) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    // Saved here and restored at the end of the test, or unset when it was empty.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    const QString printer = dir.filePath("till.prn");
    ScriptedMessages msgs;
    withCounter([&](TfrmBillPOS* pos) {
        whenModal([&](QDialog* d) {
            auto* setup = qobject_cast<TfrmPosSetup*>(d);
            ASSERT_TRUE(setup);
            activate(setup);
            EXPECT_EQ(focus(), child<QLineEdit>(setup, "edtPrinter"));
            keys(printer);
            shot(setup, "pos-setup");
            // Alt+O presses the setup dialog's button that carries that shortcut.
            QTest::keyClick(focus(), Qt::Key_O, Qt::AltModifier);
        });
        key(Qt::Key_F12);
        activate(pos);
        // The printer path typed into the setup is the ticket printer now in use.
        EXPECT_EQ(ticketPrinter().target, printer);
        input(pos, "1002");
        key(Qt::Key_Home);
        whenModal([](QDialog* d) {
            activate(d);
            // F2 in the change window prints the ticket a second time.
            QTest::keyClick(d, Qt::Key_F2);  // once more
            QTest::keyClick(d, Qt::Key_Escape);
        });
        input(pos, "5");
        activate(pos);
        // End with no lines on screen does nothing, so no third ticket is printed.
        key(Qt::Key_End);  // no lines: nothing
    });
    QFile f(printer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Two copies in the file: the one printed on payment and the one from F2. The change is 5 −
    // 3.50 = 1.50.
    EXPECT_EQ(text.count(QStringLiteral("找零：    1.50")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("货品1002")), 2) << text.toStdString();
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
    if (dataHome.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", dataHome);
    }
}

}  // namespace

// Instantiates the parameterized PosWindow tests through the project's engine macro.
LANYI_INSTANTIATE_ENGINES(PosWindow);
