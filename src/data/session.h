#pragma once
// The session: what every piece of logic works on. It names the account set's
// connection and the user working on it; logic receives it as a parameter
// instead of reaching for process-wide state.

#include <QString>

#include "data/database.h"
#include "data/parameters.h"

namespace lanyi {

// The logged-in user. The typed password is never kept: checks go to the
// stored hash.
struct TUser {
    int UserID = 0;
    QString UserName;
    int RoleID = 0;
};

class Session {
public:
    explicit Session(Database& db, TUser user = {}) : m_db(&db), m_user(std::move(user)) {}

    Database& db() const { return *m_db; }
    const TUser& user() const { return m_user; }
    void setUser(TUser user) { m_user = std::move(user); }
    bool loggedIn() const { return m_user.UserID != 0; }

    // The user's role has the module's right (role 1 has every right).
    bool hasRight(const QString& moduleName) const;
    // An audit-log entry under this user; a failed write is ignored.
    void log(const QString& module, const QString& operation) const;
    // The parameters as they stand now; a unit of work reads them once.
    Parameters parameters() const;

    // The user's password checks against the stored hash.
    bool checkPassword(const QString& text) const;
    // Stores a new password as its hash; false when it could not be stored.
    bool changePassword(const QString& newPassword) const;

private:
    Database* m_db;
    TUser m_user;
};

// The same checks for any user of an account set.
bool checkUserPassword(Database& db, int userID, const QString& password);
bool changeUserPassword(Database& db, int userID, const QString& newPassword);

}  // namespace lanyi
