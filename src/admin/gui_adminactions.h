#pragma once
// The main window's actions of users, roles, parameters, the log and the lock.

namespace lanyi {

void registerAdminActions();

}  // namespace lanyi
