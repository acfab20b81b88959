#pragma once
// The values fixed once at start and read by other windows: which server,
// which login, which account set.

#include <QString>

#include "data/serveradmin.h"

namespace lanyi {

struct StartupValues {
    // The server chosen in the server dialog. Its password, when one was typed,
    // lives here in memory for the run (pg_dump and new connections need it)
    // and is never written anywhere.
    ServerConfig Server;
    QString ServerName;      // the data folder (embedded engine) or the host name
    QString LoginUser;       // PostgreSQL role; empty with the operating-system login
    QString LoginPassword;   // memory only
    int LoginType = 2;       // 1 operating-system login, 2 password login
    QString AccountSetName;  // 帐套名称 of the chosen account set
    QString DatabaseName;    // 数据库名称 of the chosen account set
};

// The one instance of the run.
extern StartupValues Startup;

}  // namespace lanyi
