#pragma once
// The screen lock without its window: what it says, what opens it, and when
// an idle workstation locks itself. The main window's lock and the counter's
// both run on it.

#include <QString>

namespace lanyi {

class Session;

class ScreenLock {
public:
    explicit ScreenLock(const Session& session) : m_session(session) {}
    // "系统被<user>锁定"
    QString lockText() const;
    bool locked() const { return m_locked; }
    // Only the logged-in user's password opens the lock (checked against the
    // stored hash); true when it did.
    bool unlock(const QString& password);

private:
    const Session& m_session;
    bool m_locked = true;
};

// True when a workstation idle for idleMs must lock; minutes <= 0 never locks.
bool idleLockDue(qint64 idleMs, int minutes);

}  // namespace lanyi
