/*
 * Wraps one named Qt SQL connection to SQLite or PostgreSQL and turns engine failures into
 * DbError, which carries a user sentence and a DbFault class. Statements go through exec (a fresh
 * query each call), run (prepared queries cached by SQL text) or write (on SQLite, raw sqlite3
 * statements cached apart). Each failure passes through failed. On a broken connection failed
 * marks it lost and, outside a transaction, reconnects; read-only or BEGIN statements may then run
 * once more. Transactions are flat: begin, commit and rollback keep m_inTransaction, and
 * Transaction rolls back on destruction unless committed.
 */
#include "data/database.h"

#include <sqlite3.h>

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

namespace lanyi {

QString dialectName(Dialect d) {
    return d == Dialect::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

std::optional<Dialect> dialectFromName(const QString& name) {
    // Case and surrounding spaces are ignored; any other name gives nullopt.
    const QString n = name.trimmed().toLower();
    if (n == "sqlite") return Dialect::SQLite;
    if (n == "postgres" || n == "postgresql" || n == "pg") return Dialect::PostgreSQL;
    return std::nullopt;
}

DbError::DbError(const QString& message, const QString& sql, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_nativeCode(nativeCode) {}

DbError DbError::fromEngine(DbFault fault, const QString& reason, const QString& sql,
                            const QString& nativeCode, const QString& where) {
    // The message is the fault sentence, then "原因：" and the engine reason when both exist,
    // otherwise whichever one is not empty. For example, Busy with reason "database is locked"
    // gives the busy sentence followed by 原因： and that text.
    const QString sentence = faultSentence(fault, where);
    DbError e(sentence.isEmpty() ? reason
              : reason.isEmpty() ? sentence
                                 : sentence + QStringLiteral("原因：") + reason,
              sql, nativeCode);
    e.m_fault = fault;
    e.m_reason = reason;
    return e;
}

bool DbError::isUniqueViolation() const {
    // PostgreSQL: SQLSTATE 23505. SQLite: extended code 2067 / 1555, or the text.
    if (m_nativeCode == "23505" || m_nativeCode == "2067" || m_nativeCode == "1555") return true;
    // The text check catches unique violations whose native code was not carried through.
    return m_message.contains("UNIQUE constraint failed", Qt::CaseInsensitive) ||
           m_message.contains("duplicate key value", Qt::CaseInsensitive);
}

QString faultSentence(DbFault fault, const QString& where) {
    switch (fault) {
        case DbFault::None:
            return {};
        case DbFault::Unreachable:
            // A non-empty where, such as host:port from serverText, is inserted after a space.
            return QStringLiteral("无法连接数据库服务器%1，请确认服务器已经启动、网络畅通后再试。")
                .arg(where.isEmpty() ? QString() : QStringLiteral(" ") + where);
        case DbFault::ConnectionLost:
            return QStringLiteral("与数据库服务器的连接中断了，这次操作没有完成，请再做一次。");
        case DbFault::OutcomeUnknown:
            return QStringLiteral("与数据库服务器的连接中断了，不能确定这次操作是否已经完成，请查看后再做。");
        case DbFault::Busy:
            return QStringLiteral("帐套正被另一个工作站使用，请稍后再试。");
    }
    // Reached only for a value outside the enum's listed cases.
    return {};
}

QString cleanEngineText(const QString& databaseText, const QString& driverText) {
    // QPSQL appends "(SQLSTATE)" to the server's words, empty when the
    // connection broke before a result came; its own tags say only which call failed.
    static const QRegularExpression emptyState(QStringLiteral("\\(\\s*\\)"));
    static const QRegularExpression driverTag(QStringLiteral("^Q(PSQL|SQLITE)\\s*:\\s*"));
    // The driver text is used only when the database text is empty.
    QString text = databaseText.trimmed();
    if (text.isEmpty()) text = driverText.trimmed();
    text.replace(emptyState, QString());
    QStringList lines;
    // Each line is whitespace-collapsed, stripped of a leading driver tag and kept once. Trace:
    // "QPSQL: x\nx ()" loses "()", then gives "x" twice, and the result is "x".
    for (QString line : text.split('\n')) {
        line = line.simplified();
        line.remove(driverTag);
        if (!line.isEmpty() && !lines.contains(line)) lines << line;
    }
    return lines.join(' ');
}

namespace {

// Case-insensitive substring match against each sign in turn.
bool containsAny(const QString& text, const QStringList& signs) {
    for (const QString& s : signs) {
        if (text.contains(s, Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

DbFault classifyFault(Dialect dialect, const QString& text, const QString& nativeCode, bool connecting) {
    if (dialect == Dialect::SQLite) {
        // SQLITE_BUSY and its extended codes (the low byte is 5).
        bool numeric = false;
        const int code = nativeCode.toInt(&numeric);
        // Only the low byte is compared, so 5, 261 and 517 all count as busy.
        if ((numeric && (code & 0xff) == 5) || text.contains(QStringLiteral("database is locked"))) {
            return DbFault::Busy;
        }
        // Every other SQLite failure is None, never ConnectionLost, so failed rethrows it without
        // reconnecting.
        return DbFault::None;
    }
    // Checked before the connecting branch, so a lock timeout is Busy in both cases.
    if (nativeCode == QStringLiteral("55P03")) return DbFault::Busy;  // lock_not_available, lock_timeout
    static const QStringList down = {
        QStringLiteral("Connection refused"),
        QStringLiteral("could not connect to server"),
        QStringLiteral("No such file or directory"),
        QStringLiteral("timeout expired"),
        QStringLiteral("could not translate host name"),
        QStringLiteral("Network is unreachable"),
        QStringLiteral("No route to host"),
        QStringLiteral("the database system is starting up"),
        QStringLiteral("the database system is shutting down"),
        QStringLiteral("the database system is in recovery mode"),
        QStringLiteral("the database system is not yet accepting connections"),
        QStringLiteral("the database system is not accepting connections"),
        QStringLiteral("server closed the connection unexpectedly"),
    };
    // While connecting, a refusal or a server not yet ready is Unreachable. Nothing is
    // ConnectionLost before a session exists.
    if (connecting) {
        return nativeCode == QStringLiteral("57P03") || containsAny(text, down) ? DbFault::Unreachable
                                                                                : DbFault::None;
    }
    // SQLSTATE class 08 (connection exception), 57P01/57P02 (the server
    // ended the session), 57P03 (it cannot take connections now).
    static const QStringList lost = {
        QStringLiteral("server closed the connection unexpectedly"),
        QStringLiteral("no connection to the server"),
        QStringLiteral("terminating connection"),
        QStringLiteral("could not send data to server"),
        QStringLiteral("could not receive data from server"),
        QStringLiteral("connection not open"),
        QStringLiteral("connection to server was lost"),
        QStringLiteral("SSL connection has been closed unexpectedly"),
        QStringLiteral("Broken pipe"),
        QStringLiteral("Connection reset by peer"),
    };
    if (nativeCode.startsWith(QStringLiteral("08")) || nativeCode == QStringLiteral("57P01") ||
        nativeCode == QStringLiteral("57P02") || nativeCode == QStringLiteral("57P03") ||
        containsAny(text, lost)) {
        return DbFault::ConnectionLost;
    }
    // Anything else, such as a constraint or syntax error, is None and is thrown unchanged.
    return DbFault::None;
}

DbError engineError(Dialect dialect, const QSqlError& error, const QString& sql) {
    // Classified as a statement failure (connecting false). The cleaned text and the native code
    // both decide the class.
    const QString reason = cleanEngineText(error.databaseText(), error.driverText());
    return DbError::fromEngine(classifyFault(dialect, reason, error.nativeErrorCode(), false), reason, sql,
                               error.nativeErrorCode());
}

namespace {
// Makes each Database's Qt connection name unique in the process, because QSqlDatabase keys
// connections by name.
QAtomicInteger<quint64> g_connectionCounter;
// Read when a SQLite connection opens, so a change applies only to connections opened or reopened
// afterwards.
QAtomicInt g_busyTimeoutMs = 10000;

// Statements that change nothing, or only begin a unit of work: when the
// connection broke under them nothing was done, and they may run again.
bool replayable(const QString& sql) {
    // Only the first space-separated word is compared, upper-cased: "  select * from t" gives
    // SELECT.
    const QString first = sql.trimmed().section(' ', 0, 0).toUpper();
    return first == QStringLiteral("SELECT") || first == QStringLiteral("BEGIN") ||
           first == QStringLiteral("SHOW") || first == QStringLiteral("SET") ||
           first == QStringLiteral("VALUES");
}

DbError wrongValueCount(const QString& sql, qsizetype given) {
    return DbError(QStringLiteral("语句的值个数不对（给了 %1 个）").arg(given), sql);
}

// A connection lost under COMMIT or END leaves the outcome unknown rather than simply lost.
bool committing(const QString& sql) {
    const QString first = sql.trimmed().section(' ', 0, 0).toUpper();
    return first == QStringLiteral("COMMIT") || first == QStringLiteral("END");
}

}  // namespace

int busyTimeoutMs() {
    return g_busyTimeoutMs.loadRelaxed();
}

void setBusyTimeoutMs(int ms) {
    g_busyTimeoutMs.storeRelaxed(ms);
}

Database::Database(const ConnectionParams& params) : m_params(params) {
    // Pre-increment, so the first name is lanyi_1. The constructor connects at once and throws
    // DbError when it cannot.
    m_connectionName = QStringLiteral("lanyi_%1").arg(++g_connectionCounter);
    open();
}

QString Database::serverText() const {
    // Empty for SQLite. For PostgreSQL it is host:port, with localhost when no host is set, e.g.
    // "localhost:5432".
    if (!isPostgres()) return {};
    return (m_params.host.isEmpty() ? QStringLiteral("localhost") : m_params.host) + ':' +
           QString::number(m_params.port);
}

void Database::open() {
    const ConnectionParams& params = m_params;
    const QString driver =
        params.dialect == Dialect::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw DbError(QStringLiteral("数据库驱动 %1 不可用").arg(driver));
    }
    // Until it is open and set up, the connection counts as lost.
    m_lost = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
        db.setDatabaseName(params.database);
        if (params.dialect == Dialect::PostgreSQL) {
            if (!params.host.isEmpty()) db.setHostName(params.host);
            db.setPort(params.port);
            if (!params.user.isEmpty()) db.setUserName(params.user);
            if (!params.password.isEmpty()) db.setPassword(params.password);
            // connect_timeout, in seconds, bounds how long an unreachable server is waited for.
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(params.connectTimeoutSeconds));
        } else {
            // SQLite waits this many milliseconds on a locked file before reporting busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs()));
        }
        if (!db.open()) {
            const QSqlError e = db.lastError();
            // The handle is dropped before removeDatabase, which otherwise warns that the
            // connection is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            const QString reason = cleanEngineText(e.databaseText(), e.driverText());
            // connecting is true so that refusals and startup messages map to Unreachable;
            // serverText names the server in the sentence.
            throw DbError::fromEngine(classifyFault(params.dialect, reason, e.nativeErrorCode(), true),
                                      reason, {}, e.nativeErrorCode(), serverText());
        }
    }
    // Readers go on while a workstation posts; writers queue through BEGIN IMMEDIATE.
    const QString setup = isPostgres() ? QStringLiteral("SET client_min_messages TO warning")
                                       : QStringLiteral("PRAGMA journal_mode=WAL");
    QSqlError e;
    {
        // Run directly: a failure here must not reconnect from within the reconnection.
        QSqlQuery q(handle());
        if (!q.exec(setup)) e = q.lastError();
    }
    if (e.type() != QSqlError::NoError) {
        // m_lost stays true from above, so the next statement tries to reconnect if it is allowed
        // to.
        discardConnection();
        const QString reason = cleanEngineText(e.databaseText(), e.driverText());
        DbFault fault = classifyFault(params.dialect, reason, e.nativeErrorCode(), false);
        // A connection dropped during setup is reported like a failed open.
        if (fault == DbFault::ConnectionLost) fault = DbFault::Unreachable;
        throw DbError::fromEngine(fault, reason, setup, e.nativeErrorCode(), serverText());
    }
    // Only here, after open and setup both succeeded, does the connection count as live.
    m_lost = false;
}

void Database::discardConnection() {
    // Native statements are finalized before the Qt connection closes the sqlite3 handle they were
    // prepared on.
    m_native.reset();
    {
        // false means look up without opening. The copy is scoped so it is released before
        // removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    // Cached queries and any open transaction belong to the discarded connection. m_lost is left
    // as it was.
    m_cache.clear();
    m_failedInTransaction.clear();
    m_inTransaction = false;
}

void Database::reopen() {
    // Clears m_closed so a closed Database can open again. If open throws, m_lost stays true.
    m_closed = false;
    discardConnection();
    open();
}

void Database::close() {
    discardConnection();
    // From now on every statement throws in requireOpen until reopen.
    m_closed = true;
}

void Database::requireOpen() const {
    if (m_closed) throw DbError(QStringLiteral("与数据库 %1 的连接已关闭").arg(m_params.database));
}

void Database::reconnectIfLost() {
    if (!m_lost) return;
    if (m_inTransaction || !m_autoReconnect) {
        // The rest of a unit of work whose connection broke: it fails as a whole.
        throw DbError::fromEngine(DbFault::ConnectionLost, m_lostReason, {}, {});
    }
    // Outside a transaction and with auto-reconnect on, the statement goes on with a fresh
    // connection.
    reopen();
}

Database::~Database() {
    // After a loss no ROLLBACK is sent, because the server already ended the transaction with the
    // session.
    if (!m_lost && m_inTransaction) {
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK"));
    }
    // The end of the session frees its prepared statements on the server.
    discardConnection();
}

QSqlDatabase Database::handle() const {
    // false: this never opens the connection.
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::failed(QSqlQuery& q, const QString& sql, bool replayed) {
    const DbError error = engineError(dialect(), q.lastError(), sql);
    const QString code = error.nativeCode();
    const QString reason = error.reason();
    // A failed prepared statement inside a PostgreSQL transaction can only be freed after the rollback.
    if (m_inTransaction && isPostgres()) m_failedInTransaction.append(q);
    // Any other fault, Busy included, is thrown at once and leaves m_lost unset.
    if (error.fault() != DbFault::ConnectionLost) throw error;
    m_lost = true;
    m_lostReason = reason;
    if (m_inTransaction || !m_autoReconnect) {
        // Never half a unit of work again: this one fails (a lost COMMIT
        // may or may not have taken effect), the next one reconnects.
        throw DbError::fromEngine(committing(sql) ? DbFault::OutcomeUnknown : DbFault::ConnectionLost, reason,
                                  sql, code);
    }
    reopen();  // throws DbFault::Unreachable when the server is not there
    // Returning tells the caller's loop to run the statement once more. A SELECT that fails again
    // reconnects and throws ConnectionLost; an UPDATE reconnects and throws OutcomeUnknown, since
    // it may have run.
    if (!replayed && replayable(sql)) return;
    throw DbError::fromEngine(replayed ? DbFault::ConnectionLost : DbFault::OutcomeUnknown, reason, sql,
                              code);
}

// Builds a new QSqlQuery each call, so the returned result does not depend on the cache.
QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) {
    requireOpen();
    reconnectIfLost();
    for (bool replayed = false;; replayed = true) {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        bool ok = false;
        if (binds.isEmpty()) {
            // DDL cannot be prepared on PostgreSQL; a statement without values needs no preparing.
            ok = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
            ok = q.exec();
        }
        if (ok) return q;
        failed(q, sql, replayed);
    }
}

// The reference is to the cached query. Its results last until the same SQL runs again, and the
// object goes when the cache is cleared or that entry fails.
QSqlQuery& Database::run(const QString& sql, const QVariantList& binds) {
    requireOpen();
    reconnectIfLost();
    for (bool replayed = false;; replayed = true) {
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            auto q = std::make_shared<QSqlQuery>(handle());
            q->setForwardOnly(true);
            // A failed prepare is not cached. If failed returns after reconnecting, the loop
            // prepares again on the new connection.
            if (!q->prepare(sql)) {
                failed(*q, sql, replayed);
                continue;
            }
            it = m_cache.insert(sql, q);
        }
        std::shared_ptr<QSqlQuery> q = *it;
        // Values are bound by position, starting at 0.
        for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds.at(i));
        // Fewer values than the last run would run with that run's rest.
        if (q->boundValues().size() != binds.size()) throw wrongValueCount(sql, binds.size());
        if (q->exec()) return *q;
        // The failed query leaves the cache before failed, so a retry prepares afresh.
        m_cache.erase(it);
        failed(*q, sql, replayed);
    }
}

// Owns the raw statements that write prepares, keyed by SQL text. The destructor finalizes each
// one, and copying is deleted so none is finalized twice.
struct Database::NativeStatements {
    sqlite3* db = nullptr;
    QHash<QString, sqlite3_stmt*> statements;

    explicit NativeStatements(sqlite3* handle) : db(handle) {}
    ~NativeStatements() {
        for (sqlite3_stmt* s : std::as_const(statements)) sqlite3_finalize(s);
    }
    NativeStatements(const NativeStatements&) = delete;
    NativeStatements& operator=(const NativeStatements&) = delete;
};

namespace {

// A value bound as the Qt driver binds it, so that what is stored is the
// same byte for byte whichever way it went.
int bindNative(sqlite3_stmt* s, int i, const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return sqlite3_bind_null(s, i);
        case QMetaType::QString: {
            const auto* text = static_cast<const QString*>(v.constData());
            if (text->isNull()) return sqlite3_bind_null(s, i);
            // SQLITE_STATIC: SQLite reads the QString's own buffer without copying, so the bound
            // value must live until the step. The size is in bytes, two per QChar.
            return sqlite3_bind_text16(s, i, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
        }
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(v.constData());
            if (bytes->isNull()) return sqlite3_bind_null(s, i);
            return sqlite3_bind_blob(s, i, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            // Bool is stored as 0 or 1.
            return sqlite3_bind_int(s, i, v.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(s, i, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            // UInt is widened to 64 bits so values above the int range keep their value.
            return sqlite3_bind_int64(s, i, v.toLongLong());
        default: {
            if (v.isNull()) return sqlite3_bind_null(s, i);
            // Any other type is stored as its toString text. SQLITE_TRANSIENT makes SQLite copy
            // it, because the local text dies on return.
            const QString text = v.toString();
            return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

// On PostgreSQL, or when the driver handle is not a sqlite3*, this falls back to run. Otherwise it
// bypasses Qt, steps a cached native statement and returns sqlite3_changes.
int Database::write(const QString& sql, const QVariantList& binds) {
    if (isPostgres()) return run(sql, binds).numRowsAffected();
    requireOpen();
    reconnectIfLost();
    if (!m_native) {
        // Debian's driver talks to the system's libsqlite3, the one linked here.
        const QVariant h = handle().driver()->handle();
        sqlite3* db =
            qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
        // Made lazily and reset by discardConnection, so each connection gets its own set of
        // statements.
        m_native = std::make_unique<NativeStatements>(db);
    }
    sqlite3* db = m_native->db;
    if (!db) return run(sql, binds).numRowsAffected();
    const auto fail = [&](int code) -> DbError {
        return engineError(dialect(),
                           QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)),
                                     QSqlError::StatementError, QString::number(code)),
                           sql);
    };
    sqlite3_stmt* s = m_native->statements.value(sql);
    if (!s) {
        const QByteArray text = sql.toUtf8();
        // PERSISTENT marks the statement as reused many times, as the cache intends.
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throw fail(sqlite3_extended_errcode(db));
        }
        m_native->statements.insert(sql, s);
    }
    // Checked against the statement's own parameter count: three placeholders and two values throw
    // before anything is bound.
    if (sqlite3_bind_parameter_count(s) != binds.size()) throw wrongValueCount(sql, binds.size());
    for (int i = 0; i < binds.size(); ++i) {
        if (bindNative(s, i + 1, binds.at(i)) != SQLITE_OK) {
            const DbError e = fail(sqlite3_extended_errcode(db));
            // Reset before throwing, so the cached statement is not left partly bound.
            sqlite3_reset(s);
            throw e;
        }
    }
    int rc = sqlite3_step(s);
    while (rc == SQLITE_ROW) rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        // The statement's own error; the statement is prepared again next time.
        sqlite3_reset(s);
        const DbError e = fail(sqlite3_extended_errcode(db));
        m_native->statements.remove(sql);
        sqlite3_finalize(s);
        throw e;
    }
    // This counts the rows of the last INSERT, UPDATE or DELETE. For BEGIN or COMMIT it repeats an
    // earlier count, which transactionStatement ignores.
    const int changed = sqlite3_changes(db);
    sqlite3_reset(s);
    return changed;
}

QList<QSqlRecord> Database::runRows(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    QList<QSqlRecord> out;
    while (q.next()) out.append(q.record());
    // finish() releases the cached query's result set once every row has been copied out.
    q.finish();
    return out;
}

int Database::execute(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    // No row gives an invalid QVariant, which a caller's toInt reads as 0.
    if (!q.next()) return {};
    return q.value(0);
}

std::optional<QSqlRecord> Database::row(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    if (!q.next()) return std::nullopt;
    return q.record();
}

QList<QSqlRecord> Database::rows(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    QList<QSqlRecord> out;
    while (q.next()) out.append(q.record());
    return out;
}

bool Database::exists(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.next();
}

qint64 Database::insert(const QString& sql, const QVariantList& binds) {
    if (isPostgres()) {
        // RETURNING ID is appended to the text, so sql must be a single INSERT that ends where the
        // clause can follow.
        const QVariant id = scalar(sql + QStringLiteral(" RETURNING ID"), binds);
        return id.toLongLong();
    }
    QSqlQuery q = exec(sql, binds);
    // The driver's last insert id for the new SQLite row.
    return q.lastInsertId().toLongLong();
}

void Database::begin(bool immediate) {
    // Transactions are flat: a second begin throws and leaves the open one alone.
    if (m_inTransaction) throw DbError(QStringLiteral("事务不能嵌套"));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so writers queue at the start. PostgreSQL
    // always gets a plain BEGIN.
    transactionStatement(immediate && !isPostgres() ? QStringLiteral("BEGIN IMMEDIATE")
                                                    : QStringLiteral("BEGIN"));
    // Set only after BEGIN succeeded, so a BEGIN that threw leaves no transaction marked open.
    m_inTransaction = true;
}

void Database::commit() {
    // If COMMIT throws, m_inTransaction stays true, and the rollback still has to come
    // (Transaction's destructor does it).
    transactionStatement(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    m_failedInTransaction.clear();
}

void Database::transactionStatement(const QString& sql) {
    // PostgreSQL uses a fresh unprepared query. SQLite goes through write on the same sqlite3
    // handle as every other statement.
    if (isPostgres())
        exec(sql);
    else
        write(sql);
}

void Database::rollback() {
    // discardConnection also clears m_inTransaction, so nothing is sent on a lost or closed
    // connection.
    if (m_lost || m_closed) {
        // The server ended the session and its transaction with it.
        discardConnection();
        return;
    }
    m_inTransaction = false;
    {
        QSqlQuery q(handle());
        // Run directly, not through exec: a failing ROLLBACK neither throws nor reconnects, and
        // its result is ignored.
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_failedInTransaction.clear();
}

QString Database::likeExpr(const QString& column) const {
    // The pattern binds to the single placeholder. ILIKE makes PostgreSQL ignore case, as SQLite's
    // LIKE does for ASCII.
    return column +
           (isPostgres() ? QStringLiteral(" ILIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'"));
}

QString Database::escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // For example, "50%_a" becomes "50\%\_a", which then matches literally under ESCAPE '\'.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

QString Database::containsPattern(const QString& text) {
    // For example, "a_b" gives "%a\_b%", a substring match.
    return '%' + escapeLike(text) + '%';
}

QString Database::quoteName(const QString& name) const {
    static const QStringList reserved = {"left", "top", "user", "order", "group"};
    // A listed word in any case is lower-cased and double-quoted, so "User" becomes "user" in
    // quotes. Other names pass unchanged.
    if (reserved.contains(name.toLower())) return '"' + name.toLower() + '"';
    return name;
}

void Database::resetIdentity(const QString& table) {
    if (!isPostgres()) return;  // AUTOINCREMENT already continues after the largest ID
    // Points the id sequence at the largest ID. Empty table: setval(1, false), and the next value
    // is 1. Largest ID 7: setval(7, true), and the next value is 8.
    exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                        "GREATEST(COALESCE((SELECT MAX(ID) FROM %1), 0), 1), "
                        "COALESCE((SELECT MAX(ID) FROM %1), 0) > 0)")
             .arg(table));
}

QStringList Database::tables() const {
    // Tables and views together, as the driver lists them.
    QStringList t = handle().tables(QSql::Tables);
    t += handle().tables(QSql::Views);
    return t;
}

Transaction::Transaction(Database& db, bool immediate) : m_db(db) {
    // Begins at once; on an open transaction this throws, so no Transaction object is built.
    m_db.begin(immediate);
}

Transaction::~Transaction() {
    // Unless commit() returned normally, destruction rolls back, including when COMMIT threw.
    if (!m_done) m_db.rollback();
}

void Transaction::commit() {
    m_db.commit();
    m_done = true;
}

QVariant sqlDate(const QDate& d) {
    // An invalid date binds as a null QString, which is SQL NULL.
    if (!d.isValid()) return QVariant(QMetaType(QMetaType::QString));
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant sqlTimestamp(const QDateTime& t) {
    if (!t.isValid()) return QVariant(QMetaType(QMetaType::QString));
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate toDate(const QVariant& v) {
    // Accepts QDate, QDateTime, or text whose first ten characters are yyyy-MM-dd; anything else
    // gives an invalid date.
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString s = v.toString();
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString dateText(const QVariant& v) {
    const QDate d = toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

int fieldInt(const QSqlRecord& r, const QString& name) {
    return r.value(name).toInt();
}
double fieldDouble(const QSqlRecord& r, const QString& name) {
    return r.value(name).toDouble();
}
QString fieldText(const QSqlRecord& r, const QString& name) {
    const QVariant v = r.value(name);
    // A QDate value is returned as yyyy-MM-dd rather than the variant's default text.
    if (v.typeId() == QMetaType::QDate) return dateText(v);
    return v.toString();
}
bool fieldBool(const QSqlRecord& r, const QString& name) {
    // Any nonzero integer is true; text that is not a number reads as 0, so false.
    return r.value(name).toInt() != 0;
}

}  // namespace lanyi
