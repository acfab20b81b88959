/*
 * Manages the databases behind the program on SQLite or PostgreSQL. It finds, creates, builds,
 * drops and opens account sets and the catalog, and repairs what an interrupted creation or
 * restore left behind. Names pass a validity check, then physicalName (lowercase on PostgreSQL)
 * and paramsFor, which picks either a file under the data folder or a server connection. On
 * PostgreSQL, making, dropping and renaming go through a maintenance-database session, and work on
 * one set name is serialised by an advisory lock held in a WorkLock's own session. Leftovers are
 * recognised by the pattern lanyi_<rs|old|new>_<target>_<eight digits>.
 */
#include "data/serveradmin.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>

#include "data/faultpoint.h"
#include "data/filelocks.h"
#include "data/privatefiles.h"
#include "data/schemaupgrade.h"
#include "data/script.h"

namespace lanyi {

// Falls back to ~/.local/share when Qt reports no generic data folder, then appends "lanyi",
// giving for example "$HOME/.local/share/lanyi".
QString ServerConfig::defaultDataDir() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    return base + "/lanyi";
}

QString ServerConfig::displayName() const {
    // A SQLite setup is shown by its folder, a server by host and port, with "localhost" for an
    // empty host (for example "localhost:5432").
    if (engine == Dialect::SQLite) return dataDir;
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port);
}

ServerConfig ServerConfig::postgresFromText(const QString& text) {
    ServerConfig c;
    c.engine = Dialect::PostgreSQL;
    // Reads space-separated key=value pairs such as "host=db port=5432 user=u". section(1) keeps
    // everything after the first '=', so "password=a=b" yields "a=b". Values cannot hold spaces,
    // unknown keys are ignored, a non-numeric port becomes 0, and fields not named keep their
    // defaults.
    for (const QString& part : text.split(' ', Qt::SkipEmptyParts)) {
        const QString key = part.section('=', 0, 0);
        const QString value = part.section('=', 1);
        if (key == "host")
            c.host = value;
        else if (key == "port")
            c.port = value.toInt();
        else if (key == "user")
            c.user = value;
        else if (key == "password")
            c.password = value;
    }
    return c;
}

ServerAdmin::ServerAdmin(ServerConfig config) : m_config(std::move(config)) {
    // Only SQLite needs a folder, so only there is an empty one filled in.
    if (m_config.engine == Dialect::SQLite && m_config.dataDir.isEmpty()) {
        m_config.dataDir = ServerConfig::defaultDataDir();
    }
}

bool ServerAdmin::isValidDatabaseName(const QString& name) {
    // A letter followed by up to 29 ASCII letters, digits or underscores, 1 to 30 characters in
    // all: "Shop_2" passes, while "2shop" and "店铺" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    return re.match(name).hasMatch();
}

bool ServerAdmin::isReservedWord(const QString& name) {
    // The words PostgreSQL reserves (and those it keeps for types and
    // functions), which cannot name a database there; refused on both engines
    // so that a set can move between them.
    static const QSet<QString> words{"all",
                                     "analyse",
                                     "analyze",
                                     "and",
                                     "any",
                                     "array",
                                     "as",
                                     "asc",
                                     "asymmetric",
                                     "authorization",
                                     "binary",
                                     "both",
                                     "case",
                                     "cast",
                                     "check",
                                     "collate",
                                     "collation",
                                     "column",
                                     "concurrently",
                                     "constraint",
                                     "create",
                                     "cross",
                                     "current_catalog",
                                     "current_date",
                                     "current_role",
                                     "current_schema",
                                     "current_time",
                                     "current_timestamp",
                                     "current_user",
                                     "default",
                                     "deferrable",
                                     "desc",
                                     "distinct",
                                     "do",
                                     "else",
                                     "end",
                                     "except",
                                     "false",
                                     "fetch",
                                     "for",
                                     "foreign",
                                     "freeze",
                                     "from",
                                     "full",
                                     "grant",
                                     "group",
                                     "having",
                                     "ilike",
                                     "in",
                                     "initially",
                                     "inner",
                                     "intersect",
                                     "into",
                                     "is",
                                     "isnull",
                                     "join",
                                     "lateral",
                                     "leading",
                                     "left",
                                     "like",
                                     "limit",
                                     "localtime",
                                     "localtimestamp",
                                     "natural",
                                     "not",
                                     "notnull",
                                     "null",
                                     "offset",
                                     "on",
                                     "only",
                                     "or",
                                     "order",
                                     "outer",
                                     "overlaps",
                                     "placing",
                                     "primary",
                                     "references",
                                     "returning",
                                     "right",
                                     "select",
                                     "session_user",
                                     "similar",
                                     "some",
                                     "symmetric",
                                     "system_user",
                                     "table",
                                     "tablesample",
                                     "then",
                                     "to",
                                     "trailing",
                                     "true",
                                     "union",
                                     "unique",
                                     "user",
                                     "using",
                                     "variadic",
                                     "verbose",
                                     "when",
                                     "where",
                                     "window",
                                     "with"};
    // Lowercased first, so "Select" and "SELECT" are refused like "select".
    return words.contains(name.toLower());
}

bool ServerAdmin::isSystemDatabase(const QString& name) const {
    // The comparison ignores case. The work-name prefixes are refused on both engines. Beyond
    // those, SQLite reserves only "master" (the catalog file), and PostgreSQL the catalog, the
    // maintenance database, its built-in databases and anything starting with pg_.
    const QString n = name.toLower();
    if (n.startsWith(QStringLiteral("lanyi_rs_")) || n.startsWith(QStringLiteral("lanyi_old_")) ||
        n.startsWith(QStringLiteral("lanyi_new_"))) {
        return true;
    }
    if (m_config.engine == Dialect::SQLite) return n == QStringLiteral("master");
    return n == m_config.catalogName.toLower() || n == m_config.maintenanceDb.toLower() ||
           n == QStringLiteral("postgres") || n == QStringLiteral("template0") ||
           n == QStringLiteral("template1") || n.startsWith(QStringLiteral("pg_"));
}

void ServerAdmin::requireValid(const QString& name) const {
    // Work names are lowercase and end in eight digits, for example "lanyi_rs_shop1_12345678".
    // They pass even when longer than the 30 characters allowed to user names.
    static const QRegularExpression work(QStringLiteral("^lanyi_(rs|old|new)_[a-z][a-z0-9_]*_[0-9]{8}$"));
    if (work.match(name).hasMatch()) return;  // made here, within the engine's 63 characters
    if (!isValidDatabaseName(name)) {
        throw DbError(
            QStringLiteral("数据库名称“%1”无效：只能使用字母、数字和下划线，并以字母开头").arg(name));
    }
}

QString ServerAdmin::physicalName(const QString& name) const {
    // PostgreSQL folds unquoted identifiers to lowercase, and names go unquoted into CREATE, ALTER
    // and DROP DATABASE, so lookups in pg_database must also use the lowered name.
    return m_config.engine == Dialect::PostgreSQL ? name.toLower() : name;
}

QString ServerAdmin::sqliteFile(const QString& name) const {
    // Each SQLite set is one file, <dataDir>/<name>.db; the catalog is master.db.
    return QDir(m_config.dataDir).filePath(name + ".db");
}

QString ServerAdmin::workDataDir() const {
    // Unlike sqliteFile, this still gives a folder on PostgreSQL, where the constructor leaves
    // dataDir empty.
    return m_config.dataDir.isEmpty() ? ServerConfig::defaultDataDir() : m_config.dataDir;
}

QString ServerAdmin::workDatabaseName(const QString& kind, const QString& target) {
    // bounded excludes its upper bound, so the suffix always has exactly eight digits as the
    // repair pattern requires, for example "lanyi_new_shop1_48213577".
    return QStringLiteral("lanyi_%1_%2_%3")
        .arg(kind, target.toLower(),
             QString::number(QRandomGenerator::global()->bounded(10000000u, 99999999u)));
}

ConnectionParams ServerAdmin::paramsFor(const QString& database) const {
    ConnectionParams p;
    p.dialect = m_config.engine;
    // SQLite needs only the file; PostgreSQL gets the lowered name and the server credentials.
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
    // The same server credentials, pointed at the maintenance database rather than a set; each
    // call makes its own Database.
    ConnectionParams p = paramsFor(QString());
    p.database = m_config.maintenanceDb;
    return std::make_unique<Database>(p);
}

std::unique_ptr<Database> ServerAdmin::openCatalog() {
    // On SQLite the folder must exist before the sweep and before master.db is made, and the
    // repair runs before any set is opened.
    if (m_config.engine == Dialect::SQLite) {
        if (!makePrivatePath(m_config.dataDir)) {
            throw DbError(QStringLiteral("不能创建数据目录 %1").arg(m_config.dataDir));
        }
        repairInterruptedWork();
        // The catalog holds the users' password hashes: made for its owner alone.
        touchPrivateFile(sqliteFile(QStringLiteral("master")));
        return openDatabase(QStringLiteral("master"));
    }
    // On PostgreSQL the catalog database is made on first use, and the leftover repair runs before
    // it is opened.
    if (!databaseExists(m_config.catalogName)) createDatabase(m_config.catalogName);
    repairInterruptedWork();
    return openDatabase(m_config.catalogName);
}

bool ServerAdmin::catalogExists() {
    if (m_config.engine == Dialect::SQLite) return QFile::exists(sqliteFile(QStringLiteral("master")));
    return databaseExists(m_config.catalogName);
}

std::unique_ptr<Database> ServerAdmin::openCheckedCatalog() {
    // The script's tables come first and the upgrade after them. The catalog's steps cope with
    // freshly made tables: the version table is made IF NOT EXISTS, and the backup identifier is
    // added only when missing.
    auto catalog = openCatalog();
    ensureCatalog(*catalog);
    SchemaUpgrade(*catalog, SchemaKind::Catalog).run();
    return catalog;
}

QStringList ServerAdmin::missingCatalogTables(Database& catalog) {
    const QStringList have = catalog.tables();
    QStringList missing;
    // Only batches that create a table are compared, case-insensitively, with the tables the
    // database lists.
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
        // Tables already present are left as they are, and batches that create no table are not
        // run here.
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
    // Checked first so a taken name gets the plain message; on SQLite the O_EXCL open below still
    // settles a race.
    if (databaseExists(name)) throw DbError(QStringLiteral("数据库 %1 已经存在").arg(name));
    if (m_config.engine == Dialect::SQLite) {
        makePrivatePath(m_config.dataDir);
        // Made exclusively: of two processes making the same name, one fails here.
        const int fd = ::open(QFile::encodeName(sqliteFile(name)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
        if (fd < 0) {
            const int err = errno;
            if (err == EEXIST) throw DbError(QStringLiteral("数据库 %1 已经存在").arg(name));
            throw DbError(QStringLiteral("不能创建数据库 %1：%2").arg(name, ioErrorText(err)));
        }
        ::close(fd);
        Database db(paramsFor(name));
        db.exec(QStringLiteral("PRAGMA user_version = 1"));
        return;
    }
    auto m = openMaintenance();
    // The name was validated as an identifier above; CREATE DATABASE takes no parameters.
    m->exec(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
            .arg(physicalName(name)));
}

void ServerAdmin::dropDatabase(const QString& name) {
    requireValid(name);
    if (m_config.engine == Dialect::SQLite) {
        const QString f = sqliteFile(name);
        // Removes the set file and SQLite's rollback journal, WAL and shared-memory files;
        // QFile::remove just returns false for one that is absent.
        for (const QString& suffix :
             {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(f + suffix);
        }
        return;
    }
    auto m = openMaintenance();
    // IF EXISTS makes a repeated drop harmless, and WITH (FORCE) ends the other sessions on the
    // database first.
    m->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(physicalName(name)));
}

std::unique_ptr<Database> ServerAdmin::openDatabase(const QString& name) {
    // The catalog and PostgreSQL sets open directly; only a SQLite set must already exist and
    // takes the shared set lock.
    if (m_config.engine == Dialect::PostgreSQL || name == QStringLiteral("master")) {
        return std::make_unique<Database>(paramsFor(name));
    }
    if (!QFile::exists(sqliteFile(name))) throw DbError(QStringLiteral("数据库 %1 不存在").arg(name));
    // The lock before the file: a restore that holds the set is never opened under.
    std::shared_ptr<void> hold = SetLock::holdShared(sqliteFile(name));
    auto db = std::make_unique<Database>(paramsFor(name));
    // The hold moves into the Database, so the shared lock lasts as long as that connection.
    db->keepWhileOpen(std::move(hold));
    return db;
}

void ServerAdmin::createDatabaseBuilt(const QString& name, const std::function<void(Database&)>& build) {
    requireValid(name);
    if (databaseExists(name)) throw DbError(QStringLiteral("数据库 %1 已经存在").arg(name));
    // The set is built under another name, so nothing opens it half made.
    if (m_config.engine == Dialect::SQLite) {
        makePrivatePath(m_config.dataDir);
        WorkDir work(m_config.dataDir);
        const QString staging = work.filePath(QStringLiteral("new.db"));
        touchPrivateFile(staging);
        {
            ConnectionParams p = paramsFor(name);
            p.database = staging;
            Database db(p);
            db.exec(QStringLiteral("PRAGMA user_version = 1"));
            build(db);
        }
        faultPoint("create-built");
        // A second name for the finished file, only if the name is free.
        if (::link(QFile::encodeName(staging).constData(), QFile::encodeName(sqliteFile(name)).constData()) !=
            0) {
            const int err = errno;
            if (err == EEXIST) throw DbError(QStringLiteral("数据库 %1 已经存在").arg(name));
            throw DbError(QStringLiteral("不能创建数据库 %1：%2").arg(name, ioErrorText(err)));
        }
        syncFolder(m_config.dataDir);
        return;
    }
    // Another creation or restore of the same name, in any process, holds this lock; this call
    // waits up to kWorkLockWaitMs for it.
    auto lock = lockDatabaseWork(name, kWorkLockWaitMs);
    if (!lock) throw DbError(QStringLiteral("数据库 %1 正在被另一个程序创建或恢复").arg(name));
    // For example, "Shop1" is built as "lanyi_new_shop1_12345678" and then renamed to "Shop1",
    // which PostgreSQL stores as "shop1".
    const QString staging = workDatabaseName(QStringLiteral("new"), physicalName(name));
    createDatabase(staging);
    try {
        {
            auto db = openDatabase(staging);
            build(*db);
        }
        faultPoint("create-built");
        // Checked again under the lock, right before the rename.
        if (databaseExists(name)) throw DbError(QStringLiteral("数据库 %1 已经存在").arg(name));
        renameDatabase(staging, name);
    } catch (...) {
        // The staging database is dropped on any failure. A failed drop is swallowed, so the error
        // reported is the first one.
        try {
            dropDatabase(staging);
        } catch (const DbError&) {
            // Removed at the next start.
        }
        throw;
    }
}

std::unique_ptr<ServerAdmin::WorkLock> ServerAdmin::lockDatabaseWork(const QString& name, int waitMs) {
    auto m = openMaintenance();
    // The lock lives as long as this session: a new session would not hold it.
    m->setAutoReconnect(false);
    // Advisory locks belong to the database the session is connected to: every
    // process takes them on the maintenance database.
    if (waitMs > 0) {
        try {
            // Passing false sets lock_timeout for the whole session, so pg_advisory_lock gives up
            // with an error after waitMs milliseconds.
            m->exec(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(waitMs)});
            m->exec(QStringLiteral("SELECT pg_advisory_lock(19790, hashtext(?))"), {physicalName(name)});
        } catch (const DbError&) {
            return nullptr;  // still held when the time ran out
        }
    } else if (!m->scalar(QStringLiteral("SELECT pg_try_advisory_lock(19790, hashtext(?))"),
                          {physicalName(name)})
                    .toBool()) {
        // With no wait, pg_try_advisory_lock answers at once; false means another session holds
        // the lock.
        return nullptr;
    }
    // The WorkLock owns the session and so the lock. The key is the lowered name, the same one
    // that creation, repair and unlock hash.
    return std::make_unique<WorkLock>(std::move(m), physicalName(name));
}

ServerAdmin::WorkLock::WorkLock(std::unique_ptr<Database> session, QString key)
    : m_session(std::move(session)), m_key(std::move(key)) {}

ServerAdmin::WorkLock::~WorkLock() {
    try {
        // Uses the same class 19790 and the hashtext of the same lowered name as when the lock was
        // taken.
        m_session->exec(QStringLiteral("SELECT pg_advisory_unlock(19790, hashtext(?))"), {m_key});
    } catch (const DbError&) {
        // A lost connection has freed the lock with its session.
    }
}

void ServerAdmin::renameDatabase(const QString& from, const QString& to) {
    requireValid(from);
    // Both names are checked again because they are spliced into the statement; this file calls it
    // only from PostgreSQL paths.
    requireValid(to);
    auto m = openMaintenance();
    // Both names were validated as identifiers; ALTER DATABASE takes no parameters.
    m->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(physicalName(from), physicalName(to)));
}

QStringList ServerAdmin::repairInterruptedWork() {
    QStringList done;
    try {
        // The sweep runs on both engines, in the configured folder or the default one.
        if (WorkDir::sweep(workDataDir()) > 0) done << QStringLiteral("已清除中断留下的临时文件");
    } catch (const std::exception&) {
        // A folder that cannot be read holds nothing of ours to sweep.
    }
    if (m_config.engine != Dialect::PostgreSQL) {
        // SQLite leftovers are handled by repairSetSwaps, whose messages are passed on.
        done << repairSetSwaps(m_config.dataDir);
        return done;
    }
    try {
        auto m = openMaintenance();
        static const QRegularExpression re(QStringLiteral("^lanyi_(rs|old|new)_([a-z][a-z0-9_]*)_[0-9]{8}$"));
        // The backslash makes '_' literal in LIKE, so only names starting with "lanyi_" are
        // listed. The regex then keeps only work names and splits out kind and target:
        // "lanyi_old_shop1_12345678" gives "old" and "shop1".
        const QList<QSqlRecord> rows = m->rows(QStringLiteral(
            "SELECT datname FROM pg_database WHERE datname LIKE 'lanyi\\_%' ORDER BY datname"));
        for (const QSqlRecord& r : rows) {
            const QString work = r.value(0).toString();
            const auto match = re.match(work);
            if (!match.hasMatch()) continue;
            const QString kind = match.captured(1);
            const QString target = match.captured(2);
            // A restore or creation that is still running holds the lock.
            auto lock = lockDatabaseWork(target);
            // A lock that is still held means that work is alive, so its leftover is skipped this
            // time.
            if (!lock) continue;
            try {
                // Nobody works in a leftover while its lock is free; a session the
                // server has not yet noticed as gone (a killed process) would keep
                // it from being renamed or dropped.
                killConnections(work);
                // An "old" copy whose target is gone was moved aside but never replaced, so it
                // goes back under its name. Any other leftover, including an "old" one whose
                // target exists, is dropped.
                if (kind == QStringLiteral("old") && !databaseExists(target)) {
                    // Killed between the two renames of a restore: the old set comes back.
                    renameDatabase(work, target);
                    done << QStringLiteral("帐套数据库 %1 已恢复为中断的数据恢复之前的状态").arg(target);
                } else {
                    dropDatabase(work);
                    done << QStringLiteral("已删除中断留下的数据库 %1").arg(work);
                }
            } catch (const DbError&) {
                // This one is tried again at the next start; the others go on.
            }
        }
    } catch (const DbError&) {
        // The repair is retried at the next start; the work at hand goes on.
    }
    // Messages for the user, one per thing repaired; the list is empty when nothing was left over.
    return done;
}

void ServerAdmin::killConnections(const QString& name) {
    if (m_config.engine == Dialect::SQLite) return;
    auto m = openMaintenance();
    const QString db = physicalName(name);
    // pg_backend_pid excludes this maintenance session itself.
    m->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = ? AND pid <> pg_backend_pid()"),
            {db});
    // Termination is a signal: the sessions are gone only once the server has
    // seen them exit, and a rename or drop issued before that is refused.
    QDeadlineTimer deadline(10000);
    // Polls every 20 ms for up to 10 s, then returns even if sessions remain.
    while (m->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? AND pid <> "
                                    "pg_backend_pid()"),
                     {db})
                   .toInt() > 0 &&
           !deadline.hasExpired()) {
        QThread::msleep(20);
    }
}

}  // namespace lanyi
