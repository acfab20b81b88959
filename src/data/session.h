#pragma once
// The logged-in user, for the whole run.

#include <QString>

namespace lanyi {

class Database;

struct TUser {
    int UserID = 0;
    QString UserName;
    int RoleID = 0;
    // The typed password is never kept: checks go to the stored hash.

    // True when the text is this user's password (through the data module DM).
    bool CheckPassword(const QString& text) const;
    // Stores the new password as its hash; false, without a message, when it
    // could not be stored.
    bool ChangePassword(const QString& newPassword);
};

extern TUser CurrentUser;

// The same checks on a given account-set connection.
bool checkUserPassword(Database& db, int userID, const QString& password);
bool changeUserPassword(Database& db, int userID, const QString& newPassword);

}  // namespace lanyi
