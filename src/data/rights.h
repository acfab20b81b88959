#pragma once
// Rights of roles to modules (权限表).

#include <QString>

namespace lanyi {

class Database;

class Rights {
public:
    explicit Rights(Database& db) : m_db(db) {}
    // Role 1 has every right, role 0 none.
    bool HasRight(int roleID, const QString& moduleName);
    int GetUserRole(int userID);

private:
    Database& m_db;
};

}  // namespace lanyi
