#include "data/serveradmin.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "data/schemaupgrade.h"
#include "data/script.h"

namespace lanyi {

QString ServerConfig::defaultDataDir() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return base + "/lanyi";
}

QString ServerConfig::displayName() const {
    if (engine == Dialect::SQLite) return dataDir;
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port);
}

ServerConfig ServerConfig::postgresFromText(const QString& text) {
    ServerConfig c;
    c.engine = Dialect::PostgreSQL;
    for (const QString& part : text.split(' ', Qt::SkipEmptyParts)) {
        const QString key = part.section('=', 0, 0);
        const QString value = part.section('=', 1);
        if (key == "host") c.host = value;
        else if (key == "port") c.port = value.toInt();
        else if (key == "user") c.user = value;
        else if (key == "password") c.password = value;
    }
    return c;
}

ServerAdmin::ServerAdmin(ServerConfig config) : m_config(std::move(config)) {
    if (m_config.engine == Dialect::SQLite && m_config.dataDir.isEmpty()) {
        m_config.dataDir = ServerConfig::defaultDataDir();
    }
}

bool ServerAdmin::isValidDatabaseName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    return re.match(name).hasMatch();
}

void ServerAdmin::requireValid(const QString& name) const {
    if (!isValidDatabaseName(name)) {
        throw DbError(QStringLiteral("数据库名称“%1”无效：只能使用字母、数字和下划线，并以字母开头").arg(name));
    }
}

QString ServerAdmin::physicalName(const QString& name) const {
    return m_config.engine == Dialect::PostgreSQL ? name.toLower() : name;
}

QString ServerAdmin::sqliteFile(const QString& name) const {
    return QDir(m_config.dataDir).filePath(name + ".db");
}

ConnectionParams ServerAdmin::paramsFor(const QString& database) const {
    ConnectionParams p;
    p.dialect = m_config.engine;
    if (m_config.engine == Dialect::SQLite) {
        p.database = sqliteFile(database);
    } else {
        p.database = physicalName(database);
        p.host = m_config.host;
        p.port = m_config.port;
        p.user = m_config.user;
        p.password = m_config.password;
    }
    return p;
}

std::unique_ptr<Database> ServerAdmin::openMaintenance() {
    ConnectionParams p = paramsFor(QString());
    p.database = m_config.maintenanceDb;
    return std::make_unique<Database>(p);
}

std::unique_ptr<Database> ServerAdmin::openCatalog() {
    if (m_config.engine == Dialect::SQLite) {
        if (!QDir().mkpath(m_config.dataDir)) {
            throw DbError(QStringLiteral("不能创建数据目录 %1").arg(m_config.dataDir));
        }
        return openDatabase(QStringLiteral("master"));
    }
    if (!databaseExists(m_config.catalogName)) createDatabase(m_config.catalogName);
    return openDatabase(m_config.catalogName);
}

std::unique_ptr<Database> ServerAdmin::openCheckedCatalog() {
    auto catalog = openCatalog();
    ensureCatalog(*catalog);
    SchemaUpgrade(*catalog, SchemaKind::Catalog).run();
    return catalog;
}

QStringList ServerAdmin::missingCatalogTables(Database& catalog) {
    const QStringList have = catalog.tables();
    QStringList missing;
    for (const ScriptBatch& b : splitScriptBatches(loadScript(":/schema/catalog.sql"))) {
        const QString t = createdTable(b.sql);
        if (!t.isEmpty() && !have.contains(t, Qt::CaseInsensitive)) missing << t;
    }
    return missing;
}

QStringList ServerAdmin::ensureCatalog(Database& catalog) {
    const QStringList have = catalog.tables();
    QStringList created;
    for (const ScriptBatch& b : splitScriptBatches(loadScript(":/schema/catalog.sql"))) {
        const QString t = createdTable(b.sql);
        if (t.isEmpty() || have.contains(t, Qt::CaseInsensitive)) continue;
        catalog.exec(applyDialect(b.sql, catalog.dialect()));
        created << t;
    }
    // Every table must be there now, whichever statement ran last.
    const QStringList missing = missingCatalogTables(catalog);
    if (!missing.isEmpty()) {
        throw DbError(QStringLiteral("系统表创建失败：%1").arg(missing.join(QStringLiteral("、"))));
    }
    return created;
}

bool ServerAdmin::databaseExists(const QString& name) {
    if (m_config.engine == Dialect::SQLite) return QFile::exists(sqliteFile(name));
    auto m = openMaintenance();
    return m->exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {physicalName(name)});
}

void ServerAdmin::createDatabase(const QString& name) {
    requireValid(name);
    if (databaseExists(name)) throw DbError(QStringLiteral("数据库 %1 已经存在").arg(name));
    if (m_config.engine == Dialect::SQLite) {
        QDir().mkpath(m_config.dataDir);
        Database db(paramsFor(name));  // opening creates the file
        db.exec(QStringLiteral("PRAGMA user_version = 1"));
        return;
    }
    auto m = openMaintenance();
    // The name was validated as an identifier above; CREATE DATABASE takes no parameters.
    m->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                .arg(physicalName(name)));
}

void ServerAdmin::dropDatabase(const QString& name) {
    requireValid(name);
    if (m_config.engine == Dialect::SQLite) {
        const QString f = sqliteFile(name);
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(f + suffix);
        }
        return;
    }
    auto m = openMaintenance();
    m->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(physicalName(name)));
}

std::unique_ptr<Database> ServerAdmin::openDatabase(const QString& name) {
    if (m_config.engine == Dialect::SQLite && name != QStringLiteral("master") && !QFile::exists(sqliteFile(name))) {
        throw DbError(QStringLiteral("数据库 %1 不存在").arg(name));
    }
    return std::make_unique<Database>(paramsFor(name));
}

void ServerAdmin::killConnections(const QString& name) {
    if (m_config.engine == Dialect::SQLite) return;
    auto m = openMaintenance();
    m->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = ? AND pid <> pg_backend_pid()"),
            {physicalName(name)});
}

}  // namespace lanyi
