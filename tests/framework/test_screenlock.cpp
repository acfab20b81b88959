/*
 * Drives the screen lock through whenModal handlers, which run while the lock dialog is modal.
 * LockScreen blocks until a handler unlocks the dialog, and release unlocks it anyway, so a failed
 * expectation never leaves the test waiting. The idle test gives TIdleLock a clock that moves only
 * when the test adds to it, so check() sees an hour pass at once. TIdleLock reads the session and
 * the minute setting through lambdas that the test changes between steps.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "data/session.h"
#include "framework/gui_screenlock.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ScreenLockTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Every test unlocks with "Pw-1", so user 1's password is set before each test, and a
        // failed change stops setup.
        ASSERT_TRUE(changeUserPassword(db(), 1, "Pw-1"));
    }
    // Opens a lock still standing when a check failed, so a test never hangs.
    static void release(QDialog* d) {
        auto* lock = static_cast<TfrmSysLock*>(d);
        // Returning early when the dialog is already open lets a test call release after its own
        // unlock without unlocking a second time.
        if (!lock->locked()) return;
        child<QLineEdit>(lock, "Edit1")->setText("Pw-1");
        lock->tryUnlock();
    }
    ScriptedMessages msgs;
};

TEST_P(ScreenLockTest, OnlyTheUsersPasswordOpensTheLockAndTheProgramIsHiddenMeanwhile) {
    QWidget program;
    program.show();
    bool shown = false;
    // The handler runs inside LockScreen's call, so everything checked here happens while
    // LockScreen is still blocked.
    whenModal([&](QDialog* d) {
        shown = true;
        auto* lock = qobject_cast<TfrmSysLock*>(d);
        ASSERT_NE(lock, nullptr);
        EXPECT_FALSE(program.isVisible());
        EXPECT_TRUE(lock->windowState() & Qt::WindowFullScreen);
        EXPECT_EQ(child<QLabel>(lock, "Label2")->text(), "系统被管理员锁定");
        EXPECT_EQ(child<QLabel>(lock, "Label1")->text(), "解除锁定需要输入登录密码");
        EXPECT_EQ(child<QLineEdit>(lock, "Edit1")->echoMode(), QLineEdit::Password);

        // Esc and closing do nothing.
        QTest::keyClick(child<QWidget>(lock, "Edit1"), Qt::Key_Escape);
        // close and reject are the dialog's usual ways out, and the visibility check after them
        // shows that neither one ends the lock.
        lock->close();
        lock->reject();
        EXPECT_TRUE(lock->isVisible());

        // A wrong password (letter case counts) leaves it locked with the text selected.
        QTest::keyClicks(child<QWidget>(lock, "Edit1"), "pw-1");
        QTest::keyClick(child<QWidget>(lock, "Edit1"), Qt::Key_Return);
        EXPECT_EQ(msgs.infos, QStringList{"密码不正确！"});
        EXPECT_EQ(child<QLineEdit>(lock, "Edit1")->selectedText(), "pw-1");
        EXPECT_TRUE(lock->isVisible());
        EXPECT_TRUE(lock->locked());

        // Typing replaces the selection; the right one opens.
        QTest::keyClicks(child<QWidget>(lock, "Edit1"), "Pw-1");
        QTest::keyClick(child<QWidget>(lock, "Edit1"), Qt::Key_Return);
        EXPECT_FALSE(lock->locked());
        // The lock is already open here, so release returns at once; it does something only when a
        // check above failed.
        release(d);
    });
    // Returns after the handler has unlocked the dialog; the one recorded message is the
    // wrong-password notice.
    LockScreen(session());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(program.isVisible()) << "shown again after unlocking";
    EXPECT_EQ(msgs.infos.size(), 1);
}

TEST_P(ScreenLockTest, AnIdleWorkstationLocksAfterTheMinutesSetAndInputPutsItOff) {
    qint64 now = 0;
    int minutes = 0;
    const Session* who = &session();
    // Both lambdas capture by reference, so changing who or minutes later changes what TIdleLock
    // reads on its next check.
    TIdleLock idle([&] { return who; }, [&] { return minutes; });
    // now is in milliseconds and moves only through the test, so advance(60) is exactly one
    // minute.
    idle.setClock([&] { return now; });
    int locks = 0;
    auto expectLock = [&] {
        whenModal([&](QDialog* d) {
            ++locks;
            release(d);
        });
    };
    auto advance = [&](qint64 seconds) {
        now += seconds * 1000;
        idle.check();
        // The short wait lets the event loop run, so a lock opened by check has had its handler
        // called before the count is read.
        QTest::qWait(20);
    };

    expectLock();
    advance(3600);
    EXPECT_EQ(locks, 0) << "0 minutes never locks";
    // No lock came, so the queued handler is dropped before the next scenario queues its own.
    cancelPendingModalHandlers();

    // An hour idle is past one minute; while that lock stands, no second one
    // is stacked on it.
    minutes = 1;
    int nested = 0;
    // While the first lock is still up, this handler moves the clock another hour and checks
    // again; the inner handler, attached to d, would count a second lock opened over it.
    whenModal([&](QDialog* d) {
        ++locks;
        whenModal(
            [&](QDialog* inner) {
                ++nested;
                release(inner);
            },
            d);
        now += 3600 * 1000;
        idle.check();
        QTest::qWait(20);
        release(d);
    });
    // advance(0) still finds the hour from the first scenario against the one-minute limit, so one
    // lock opens.
    advance(0);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(nested, 0);
    cancelPendingModalHandlers();

    expectLock();
    // The expectation is that idle time from before the dismissed lock does not carry over, so 59
    // seconds stays under the minute.
    advance(59);
    EXPECT_EQ(locks, 1);
    QWidget w;
    w.show();
    QTest::keyClick(&w, Qt::Key_A);  // input anywhere puts the lock off
    // The key press restarted the idle count. Another 59 seconds therefore still locks nothing,
    // and 2 more make 61 seconds since the key, which locks.
    advance(59);
    EXPECT_EQ(locks, 1);
    advance(2);
    EXPECT_EQ(locks, 2);

    // Nobody logged in: nothing to lock.
    who = nullptr;
    expectLock();
    advance(3600);
    EXPECT_EQ(locks, 2);
    cancelPendingModalHandlers();
}

LANYI_INSTANTIATE_ENGINES(ScreenLockTest);

}  // namespace
