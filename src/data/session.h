#pragma once
// The logged-in user, for the whole run.

#include <QString>

namespace lanyi {

struct TUser {
    int UserID = 0;
    QString UserName;
    int RoleID = 0;
    // The typed password is never kept: checks go to the stored hash.
};

extern TUser CurrentUser;

}  // namespace lanyi
