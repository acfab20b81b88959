/*
 * Session methods build a short-lived Rights, AuditLog or Parameters reader on the session's
 * Database, while password work goes through the free functions on the stored hash in 用户表.
 */
#include "data/session.h"

#include "data/auditlog.h"
#include "data/database.h"
#include "data/password.h"
#include "data/rights.h"

namespace lanyi {

bool checkUserPassword(Database& db, int userID, const QString& password) {
    const QVariant hash = db.scalar(QStringLiteral("SELECT 密码 FROM 用户表 WHERE ID = ?"), {userID});
    // Only a valid scalar result is compared with the typed password.
    return hash.isValid() && verifyPassword(password, hash.toString());
}

bool changeUserPassword(Database& db, int userID, const QString& newPassword) {
    try {
        // True only when exactly one row changed, so an unknown userID gives false, as does any
        // DbError.
        return db.execute(QStringLiteral("UPDATE 用户表 SET 密码 = ? WHERE ID = ?"),
                          {hashPassword(newPassword), userID}) == 1;
    } catch (const DbError&) {
        return false;
    }
}

bool Session::hasRight(const QString& moduleName) const {
    return Rights(*m_db).HasRight(m_user.RoleID, moduleName);
}

void Session::log(const QString& module, const QString& operation) const {
    AuditLog(*m_db, m_user.UserName).WriteLog(module, operation);
}

Parameters Session::parameters() const {
    return Parameters::read(*m_db);
}

bool Session::checkPassword(const QString& text) const {
    // UserID 0 means nobody is logged in, so the check fails without a query.
    if (m_user.UserID == 0) return false;
    try {
        return checkUserPassword(*m_db, m_user.UserID, text);
    } catch (const DbError&) {
        return false;
    }
}

bool Session::changePassword(const QString& newPassword) const {
    if (m_user.UserID == 0) return false;
    return changeUserPassword(*m_db, m_user.UserID, newPassword);
}

}  // namespace lanyi
