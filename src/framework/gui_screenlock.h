#pragma once
// The screen lock: a full-screen modal window over the program that only the
// logged-in user's password opens, and the watcher that locks an idle
// workstation.

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "framework/gui_keynav.h"
#include "framework/screenlock.h"

namespace lanyi {

class Session;

class TfrmSysLock : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSysLock(const Session& session, QWidget* parent = nullptr);
    bool locked() const { return m_lock.locked(); }
    // What Enter in the password box does.
    void tryUnlock();

    // Closing in any way does nothing while locked.
    void reject() override;
    void done(int r) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // 9999 while locked, 0 once opened.
    void setTag(int tag);
    ScreenLock m_lock;

    QLabel* m_Label2;  // the lock text
    QLabel* m_Label1;  // "解除锁定需要输入登录密码"
    QLineEdit* m_Edit1;
};

// Hides the program's windows (not its dialogs, which would end), shows the
// lock until the password is typed, then shows them again. A lock asked for
// while one is shown does nothing.
void LockScreen(const Session& session);
bool screenLocked();

// Locks the screen after the number of minutes minutes() gives without a key
// or a mouse event anywhere in the program (0: never). The minutes are read
// at each check, so a change of the parameter holds at once.
class TIdleLock : public QObject {
    Q_OBJECT
public:
    using SessionFn = std::function<const Session*()>;  // nullptr: nobody logged in
    using MinutesFn = std::function<int()>;
    using ClockFn = std::function<qint64()>;  // milliseconds, monotonic

    TIdleLock(SessionFn session, MinutesFn minutes, QObject* parent = nullptr);
    // Tests move time on their own clock.
    void setClock(ClockFn clock);
    // Locks when the time is up; called by the timer every checkInterval.
    void check();
    static constexpr int kCheckIntervalMs = 15000;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    qint64 now() const;
    SessionFn m_session;
    MinutesFn m_minutes;
    ClockFn m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    qint64 m_lastInput = 0;
};

}  // namespace lanyi
