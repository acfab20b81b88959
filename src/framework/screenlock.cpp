/*
 * Builds the lock text from the session's user, opens the lock only on a password the session
 * accepts, and decides when idleness locks.
 */
#include "framework/screenlock.h"

#include "data/session.h"

namespace lanyi {

QString ScreenLock::lockText() const {
    return QStringLiteral("系统被") + m_session.user().UserName + QStringLiteral("锁定");
}

bool ScreenLock::unlock(const QString& password) {
    if (m_locked && m_session.checkPassword(password)) m_locked = false;
    return !m_locked;
}

bool idleLockDue(qint64 idleMs, int minutes) {
    // With minutes 5, idleMs of 300000 or more locks; minutes is widened to qint64 before
    // multiplying.
    return minutes > 0 && idleMs >= qint64(minutes) * 60 * 1000;
}

}  // namespace lanyi
