#include "data/session.h"

#include "data/database.h"
#include "data/datamodule.h"
#include "data/password.h"

namespace lanyi {

TUser CurrentUser;

bool checkUserPassword(Database& db, int userID, const QString& password) {
    const QVariant hash = db.scalar(QStringLiteral("SELECT 密码 FROM 用户表 WHERE ID = ?"), {userID});
    return hash.isValid() && verifyPassword(password, hash.toString());
}

bool changeUserPassword(Database& db, int userID, const QString& newPassword) {
    try {
        return db.execute(QStringLiteral("UPDATE 用户表 SET 密码 = ? WHERE ID = ?"),
                          {hashPassword(newPassword), userID}) == 1;
    } catch (const DbError&) {
        return false;
    }
}

bool TUser::CheckPassword(const QString& text) const {
    if (!DM || !DM->connected() || UserID == 0) return false;
    try {
        return checkUserPassword(DM->db(), UserID, text);
    } catch (const DbError&) {
        return false;
    }
}

bool TUser::ChangePassword(const QString& newPassword) {
    if (!DM || !DM->connected() || UserID == 0) return false;
    return changeUserPassword(DM->db(), UserID, newPassword);
}

}  // namespace lanyi
