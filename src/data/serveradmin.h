#pragma once
// What lies above one account set: where the databases live, the catalog,
// creating and dropping databases.

#include <QString>
#include <functional>
#include <memory>

#include "data/database.h"

namespace lanyi {

struct ServerConfig {
    Dialect engine = Dialect::SQLite;
    QString dataDir;                             // SQLite: master.db and one <database>.db per account set
    QString host = QStringLiteral("127.0.0.1");  // PostgreSQL
    int port = 5432;
    QString user;                                          // empty: the operating-system login
    QString password;                                      // empty: PGPASSWORD or ~/.pgpass
    QString catalogName = QStringLiteral("lanyi_master");  // PostgreSQL catalog database
    QString maintenanceDb = QStringLiteral("postgres");    // where CREATE DATABASE runs

    // The user's data directory for the embedded engine.
    static QString defaultDataDir();
    // Short text naming the server: the data folder or host:port.
    QString displayName() const;
    // A PostgreSQL server from libpq-style text: "host=H port=P user=U password=W"
    // (what LANYI_TEST_PG holds for the tests and benchmarks).
    static ServerConfig postgresFromText(const QString& text);
};

class ServerAdmin {
public:
    explicit ServerAdmin(ServerConfig config);
    const ServerConfig& config() const { return m_config; }
    Dialect engine() const { return m_config.engine; }

    // A database name is an identifier: letters, digits, underscore, starting with a letter.
    static bool isValidDatabaseName(const QString& name);
    // An SQL reserved word, which no database may be named (case-insensitive).
    static bool isReservedWord(const QString& name);
    // The server's own databases, the catalog and the ones this program makes
    // for its own work ("lanyi_rs_…"): never an account set.
    bool isSystemDatabase(const QString& name) const;
    // The engine's own name for it (PostgreSQL folds names to lower case).
    QString physicalName(const QString& name) const;

    ConnectionParams paramsFor(const QString& database) const;
    // Opens the catalog database, creating the database (not its tables) if
    // missing. Repairs first what an interrupted restore or creation left.
    std::unique_ptr<Database> openCatalog();
    // Whether the catalog database is there (SQLite: master.db in the data folder).
    bool catalogExists();
    // The catalog with every table in place (openCatalog, then ensureCatalog).
    std::unique_ptr<Database> openCheckedCatalog();
    // Creates whichever catalog tables are missing; returns the names created.
    QStringList ensureCatalog(Database& catalog);
    // Names of catalog tables that do not exist.
    QStringList missingCatalogTables(Database& catalog);

    bool databaseExists(const QString& name);
    // An empty database; throws if it exists. SQLite makes the file exclusively,
    // so of two processes making one name only one succeeds.
    void createDatabase(const QString& name);
    void dropDatabase(const QString& name);  // no error when missing
    // Builds a database under a name of its own and gives it the name only when
    // it is complete and the name is still free; throws DbError when another
    // process took the name meanwhile. An interruption leaves nothing under the
    // name (the next start removes the rest).
    void createDatabaseBuilt(const QString& name, const std::function<void(Database&)>& build);
    // SQLite account sets are opened under this process's shared lock on the
    // set (taken before the file is opened; refused while a restore holds it).
    std::unique_ptr<Database> openDatabase(const QString& name);
    // Ends every other session on the database and waits (up to 10 s) until the
    // server has seen them go (PostgreSQL); SQLite has none to end.
    void killConnections(const QString& name);
    // SQLite: the file of a database.
    QString sqliteFile(const QString& name) const;
    // The folder for this program's temporary files (SQLite: the data folder;
    // PostgreSQL: the user's data folder).
    QString workDataDir() const;

    // PostgreSQL: a database made for the work on another (restore, creation),
    // "lanyi_<kind>_<target>_<nnnnnnnn>", and the target it serves.
    static QString workDatabaseName(const QString& kind, const QString& target);
    // PostgreSQL: a lock on the work on one database (restoring or making it),
    // held as long as the returned object lives, so that two such works and the
    // repair of leftovers never meet. Null when another session holds it, or
    // still holds it after waitMs (a sweep of leftovers lets go within moments).
    class WorkLock;
    static constexpr int kWorkLockWaitMs = 10000;
    std::unique_ptr<WorkLock> lockDatabaseWork(const QString& name, int waitMs = 0);
    // PostgreSQL: renames a database (no session may be connected to it).
    void renameDatabase(const QString& from, const QString& to);
    std::unique_ptr<Database> openMaintenance();
    // Finishes or undoes what an interrupted restore or creation left (PostgreSQL:
    // a set renamed aside is renamed back, work databases are dropped) and removes
    // temporary folders of killed processes. Returns a line per repair.
    QStringList repairInterruptedWork();

private:
    void requireValid(const QString& name) const;
    ServerConfig m_config;
};

// Released by name when it ends: a closed connection frees its advisory
// locks only once its server process has exited, which another process taking
// the lock right after would otherwise meet.
class ServerAdmin::WorkLock {
public:
    WorkLock(std::unique_ptr<Database> session, QString key);
    ~WorkLock();
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

private:
    std::unique_ptr<Database> m_session;
    QString m_key;
};

}  // namespace lanyi
