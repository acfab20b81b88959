#pragma once
// One connection to one database (an account set or the catalog), with the
// dialect knowledge that lets one statement text run on SQLite and PostgreSQL.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lanyi {

enum class Dialect { SQLite, PostgreSQL };

QString dialectName(Dialect d);
std::optional<Dialect> dialectFromName(const QString& name);

// What kind of trouble a database error is, so that the user reads what
// happened rather than the driver's words.
enum class DbFault {
    None,            // the statement itself was refused (a constraint, a missing table …)
    Unreachable,     // the server cannot be reached: down, starting, stopping, wrong host or port
    ConnectionLost,  // the connection broke during a unit of work, which did not complete
    OutcomeUnknown,  // the connection broke under a COMMIT or a lone write: it may have taken effect
    Busy,            // another workstation holds the books (a write lock, a lock timeout)
};

// A database error. message() is what the user reads: for a fault one
// sentence saying what happened, then the engine's reason; otherwise the
// engine's own message.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = {}, const QString& nativeCode = {});
    // An engine's error: the reason as the engine gave it (cleaned of driver
    // noise), worded by its fault. where: the server, for the unreachable text.
    static DbError fromEngine(DbFault fault, const QString& reason, const QString& sql,
                              const QString& nativeCode, const QString& where = {});
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }
    QString nativeCode() const { return m_nativeCode; }
    DbFault fault() const { return m_fault; }
    // The engine's own words (the whole message when there is no fault).
    QString reason() const { return m_reason.isEmpty() ? m_message : m_reason; }
    // A unique key or primary key was violated (document number clash and the like).
    bool isUniqueViolation() const;

private:
    QString m_message;
    QString m_sql;
    QString m_nativeCode;
    DbFault m_fault = DbFault::None;
    QString m_reason;
};

// The error of a statement that failed on a query of the caller's own.
DbError engineError(Dialect dialect, const QSqlError& error, const QString& sql = {});
// The one sentence of a fault ("无法连接数据库服务器…"); empty for DbFault::None.
QString faultSentence(DbFault fault, const QString& where = {});
// What the engine says, without what the driver adds: its "QPSQL: Unable to
// …" tags, an empty "()" where no SQLSTATE came, repeated lines; on one line.
QString cleanEngineText(const QString& databaseText, const QString& driverText = {});
// The fault an engine's error shows. connecting: the error came from opening
// the connection (anything but an unreachable server is then a refusal, such
// as a wrong password).
DbFault classifyFault(Dialect dialect, const QString& text, const QString& nativeCode, bool connecting);

// How long a statement waits for another workstation's write lock (SQLite)
// before it is refused as busy; applies to connections opened afterwards.
int busyTimeoutMs();
void setBusyTimeoutMs(int ms);

struct ConnectionParams {
    Dialect dialect = Dialect::SQLite;
    QString database;  // SQLite: the file path; PostgreSQL: the database name
    QString host;      // PostgreSQL only; empty means the local socket
    int port = 5432;
    QString user;      // empty: the operating-system login
    QString password;  // empty: libpq looks in PGPASSWORD / ~/.pgpass
    int connectTimeoutSeconds = 10;
};

class Database {
public:
    // Opens the connection; throws DbError with the engine's message on failure.
    explicit Database(const ConnectionParams& params);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return m_params.dialect; }
    bool isPostgres() const { return m_params.dialect == Dialect::PostgreSQL; }
    const ConnectionParams& params() const { return m_params; }
    QSqlDatabase handle() const;
    // Closes and opens the connection again with the same parameters (after a
    // server restart or a restore ended it); the object stays the same, so
    // everything holding it goes on working. Throws DbError.
    //
    // A connection the server ended is opened again by itself, between units
    // of work only: a statement outside a transaction that finds it broken
    // reconnects once and, when it is a read or BEGIN (nothing of it reached
    // the server), runs again; a break inside a transaction fails that unit of
    // work (it is never replayed) and the next statement reconnects. When the
    // server cannot be reached, the error says so (DbFault::Unreachable).
    void reopen();
    // Off for a connection whose session holds what a new one would not (a
    // session-level lock): a break then only fails, it never reconnects.
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    // Closes the connection for good (its database is about to be replaced):
    // every statement through it is refused with a DbError, and it is never
    // opened again by itself, only by reopen().
    void close();
    bool isClosed() const { return m_closed; }

    // Runs one statement with every value bound; throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // Rows affected by a write.
    int execute(const QString& sql, const QVariantList& binds = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    std::optional<QSqlRecord> row(const QString& sql, const QVariantList& binds = {});
    QList<QSqlRecord> rows(const QString& sql, const QVariantList& binds = {});
    bool exists(const QString& sql, const QVariantList& binds = {});
    // Runs an INSERT and returns the new row's ID.
    qint64 insert(const QString& sql, const QVariantList& binds = {});

    // Runs a statement through a prepared statement kept for the life of the
    // connection, for hot paths (posting): no parse per run and, on
    // PostgreSQL, no PREPARE/DEALLOCATE round trips. The query stays valid
    // until the same text runs again; read it before that. Throws DbError.
    QSqlQuery& run(const QString& sql, const QVariantList& binds = {});
    // Rows of run(), read at once.
    QList<QSqlRecord> runRows(const QString& sql, const QVariantList& binds = {});
    // Runs a write (INSERT, UPDATE, DELETE) kept prepared like run() and
    // returns the rows it changed; rows it hands back are not read. On SQLite
    // it goes to the engine itself: for a posting's many short writes the
    // driver's binding cost more than the statements. Throws DbError.
    int write(const QString& sql, const QVariantList& binds = {});

    // Transactions never nest; use the Transaction guard rather than these.
    void begin(bool immediate);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // "<column> LIKE ? ESCAPE '\'" case-insensitively on both engines.
    QString likeExpr(const QString& column) const;
    // "%text%" with the wildcard characters of the user's text escaped.
    static QString containsPattern(const QString& text);
    static QString escapeLike(const QString& text);
    // Column names that are reserved words ("left", "top").
    QString quoteName(const QString& name) const;
    // After rows were copied with explicit IDs the identity must move past them.
    void resetIdentity(const QString& table);

    QStringList tables() const;

    // Keeps the guard (a lock on the database's file) for as long as the connection is open.
    void keepWhileOpen(std::shared_ptr<void> guard) { m_guard = std::move(guard); }

private:
    // The error of a failed statement: returns when the statement is to run
    // once more on a connection opened again, throws DbError otherwise.
    void failed(QSqlQuery& q, const QString& sql, bool replayed);
    void open();
    // Opens again a connection known to be broken, before the next statement.
    void reconnectIfLost();
    // Forgets a broken connection: the driver goes first, so that the
    // prepared statements dropped after it do not talk to the dead server.
    void discardConnection();
    void requireOpen() const;
    QString serverText() const;
    // BEGIN or COMMIT: kept prepared on SQLite like the writes between them;
    // PostgreSQL cannot prepare them.
    void transactionStatement(const QString& sql);
    // SQLite's own prepared statements of write(), finalised before the
    // driver closes the connection (it cannot close under them).
    struct NativeStatements;
    std::unique_ptr<NativeStatements> m_native;

    ConnectionParams m_params;
    QString m_connectionName;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_cache;
    bool m_inTransaction = false;
    // A failed prepared statement inside a PostgreSQL transaction can only be
    // freed after the rollback; it waits here until then.
    QList<QSqlQuery> m_failedInTransaction;
    std::shared_ptr<void> m_guard;  // released after the connection is closed
    bool m_lost = false;            // the server ended the connection; reopen before the next statement
    QString m_lostReason;
    bool m_autoReconnect = true;
    bool m_closed = false;  // closed on purpose: neither used nor reopened by itself
};

// Begins on construction; rolls back on destruction unless committed.
class Transaction {
public:
    // immediate: SQLite takes the write lock at once (BEGIN IMMEDIATE) so that
    // a read-then-write unit of work cannot deadlock with another writer.
    explicit Transaction(Database& db, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

// Values as they are bound and read.
QVariant sqlDate(const QDate& d);           // 'YYYY-MM-DD' text, NULL for an invalid date
QVariant sqlTimestamp(const QDateTime& t);  // 'YYYY-MM-DD HH:MM:SS' text
QDate toDate(const QVariant& v);            // from either engine's representation
QString dateText(const QVariant& v);        // 'YYYY-MM-DD' or empty

// Field readers that treat NULL as 0, false or the empty string.
int fieldInt(const QSqlRecord& r, const QString& name);
double fieldDouble(const QSqlRecord& r, const QString& name);
QString fieldText(const QSqlRecord& r, const QString& name);
bool fieldBool(const QSqlRecord& r, const QString& name);

}  // namespace lanyi
