/*
 * Answers whether a role may use a module, and which role a user has, from the database; roles 0
 * and 1 are decided without a query.
 */
#include "data/rights.h"

#include "data/database.h"

namespace lanyi {

bool Rights::HasRight(int roleID, const QString& moduleName) {
    if (roleID == 0) return false;
    if (roleID == 1) return true;
    // When a role has several rows for the module, only the one with the lowest ID counts.
    return m_db.scalar(QStringLiteral(
                           "SELECT 有权限 FROM 权限表 WHERE 角色ID = ? AND 模块名称 = ? ORDER BY ID LIMIT 1"),
                       {roleID, moduleName})
               .toInt() != 0;
}

int Rights::GetUserRole(int userID) {
    return m_db.scalar(QStringLiteral("SELECT 角色ID FROM 用户表 WHERE ID = ?"), {userID}).toInt();
}

}  // namespace lanyi
