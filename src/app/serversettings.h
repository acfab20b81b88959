#pragma once
// The server settings of the start-up dialog without its window: the settings
// file "SQLServer.ini", the PostgreSQL password file, the list of servers on
// this machine and the connection with its catalog check.

#include <QList>
#include <QString>
#include <memory>

#include "data/database.h"
#include "data/serveradmin.h"

namespace lanyi {

// What "SQLServer.ini" (section SQLServer) remembers. Never a password.
struct ServerSettings {
    Dialect engine = Dialect::SQLite;  // key Engine: "sqlite" or "postgres"
    QString name;                      // key Name: the data folder, or the PostgreSQL host
    int port = 5432;                   // key Port
    QString user;                      // key UserID; written only when savePassword
    int loginType = 2;                 // key LoginType: 1 operating-system login, 2 password login
    bool savePassword = false;         // key Flag
    QString catalog = QStringLiteral("lanyi_master");  // key Catalog (PostgreSQL)
    QString password;                  // from ~/.pgpass when savePassword; never in the file
};

// <user configuration folder>/lanyi/SQLServer.ini
QString serverSettingsPath();
// A missing file gives the first-start choice: the embedded engine in the
// user's data folder.
ServerSettings loadServerSettings(const QString& path = serverSettingsPath());
// False when the file could not be written (the caller may ignore it).
bool saveServerSettings(const ServerSettings& settings, const QString& path = serverSettingsPath());

// The libpq password file: $PGPASSFILE, else ~/.pgpass.
QString pgpassPath();
// The password of the entry for exactly this host, port and user (any database).
QString readPgpass(const QString& host, int port, const QString& user);
// Adds or replaces the entry "host:port:*:user:password"; the file keeps mode 0600.
bool storePgpass(const QString& host, int port, const QString& user, const QString& password);
// Removes that entry, if there is one.
bool forgetPgpass(const QString& host, int port, const QString& user);

// A server the list offers.
struct ServerEntry {
    Dialect engine = Dialect::SQLite;
    QString name;  // data folder or host
    int port = 5432;
    QString label;
};
// The embedded data folder and the PostgreSQL servers that listen on this
// machine (their sockets in the usual folders).
QList<ServerEntry> listServers(const QStringList& socketDirs = {QStringLiteral("/var/run/postgresql"),
                                                                QStringLiteral("/tmp")});

// What the dialog hands in.
struct ServerChoice {
    Dialect engine = Dialect::SQLite;
    QString name;
    int port = 5432;
    int loginType = 2;
    QString user;
    QString password;
    bool savePassword = false;
    QString catalog = QStringLiteral("lanyi_master");
};

enum class ServerField { None, Name, User };

// The outcome of "确定": either the open catalog on the chosen server or the
// message to show and the field to focus.
struct ServerConnection {
    bool ok = false;
    QString message;
    ServerField focus = ServerField::None;
    ServerConfig config;        // password included, for this run only
    QString serverName;         // data folder or host, as the program names the server
    int loginType = 2;          // 1 operating-system login, 2 password login
    std::unique_ptr<ServerAdmin> admin;
    std::unique_ptr<Database> catalog;
};

// The server configuration a choice stands for (blank names resolved).
ServerConfig configFor(const ServerChoice& choice);
// True when a connection error means nobody answered (server down or unreachable).
bool isServerDownError(const QString& engineMessage);

// Connects to the catalog, creates the missing catalog tables, and on success
// writes the settings file (a write error is ignored) and the password file.
ServerConnection connectServer(const ServerChoice& choice, const QString& settingsPath = serverSettingsPath());

}  // namespace lanyi
