#pragma once
// What lies above one account set: where the databases live, the catalog,
// creating and dropping databases.

#include <QString>
#include <memory>

#include "data/database.h"

namespace lanyi {

struct ServerConfig {
    Dialect engine = Dialect::SQLite;
    QString dataDir;                  // SQLite: master.db and one <database>.db per account set
    QString host = QStringLiteral("127.0.0.1");  // PostgreSQL
    int port = 5432;
    QString user;                     // empty: the operating-system login
    QString password;                 // empty: PGPASSWORD or ~/.pgpass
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
    // The engine's own name for it (PostgreSQL folds names to lower case).
    QString physicalName(const QString& name) const;

    ConnectionParams paramsFor(const QString& database) const;
    // Opens the catalog database, creating the database (not its tables) if missing.
    std::unique_ptr<Database> openCatalog();
    // The catalog with every table in place (openCatalog, then ensureCatalog).
    std::unique_ptr<Database> openCheckedCatalog();
    // Creates whichever catalog tables are missing; returns the names created.
    QStringList ensureCatalog(Database& catalog);
    // Names of catalog tables that do not exist.
    QStringList missingCatalogTables(Database& catalog);

    bool databaseExists(const QString& name);
    void createDatabase(const QString& name);  // empty database; throws if it exists
    void dropDatabase(const QString& name);    // no error when missing
    std::unique_ptr<Database> openDatabase(const QString& name);
    // Ends every other session on the database (PostgreSQL); SQLite has none to end.
    void killConnections(const QString& name);
    // SQLite: the file of a database.
    QString sqliteFile(const QString& name) const;

private:
    std::unique_ptr<Database> openMaintenance();
    void requireValid(const QString& name) const;
    ServerConfig m_config;
};

}  // namespace lanyi
