#include "data/database.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

namespace lanyi {

QString dialectName(Dialect d) {
    return d == Dialect::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

std::optional<Dialect> dialectFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == "sqlite") return Dialect::SQLite;
    if (n == "postgres" || n == "postgresql" || n == "pg") return Dialect::PostgreSQL;
    return std::nullopt;
}

DbError::DbError(const QString& message, const QString& sql, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_nativeCode(nativeCode) {}

bool DbError::isUniqueViolation() const {
    // PostgreSQL: SQLSTATE 23505. SQLite: extended code 2067 / 1555, or the text.
    if (m_nativeCode == "23505" || m_nativeCode == "2067" || m_nativeCode == "1555") return true;
    return m_message.contains("UNIQUE constraint failed", Qt::CaseInsensitive) ||
           m_message.contains("duplicate key value", Qt::CaseInsensitive);
}

namespace {
QAtomicInteger<quint64> g_connectionCounter;
}

Database::Database(const ConnectionParams& params) : m_params(params) {
    m_connectionName = QStringLiteral("lanyi_%1").arg(++g_connectionCounter);
    open();
}

void Database::open() {
    const ConnectionParams& params = m_params;
    const QString driver =
        params.dialect == Dialect::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw DbError(QStringLiteral("数据库驱动 %1 不可用").arg(driver));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
        db.setDatabaseName(params.database);
        if (params.dialect == Dialect::PostgreSQL) {
            if (!params.host.isEmpty()) db.setHostName(params.host);
            db.setPort(params.port);
            if (!params.user.isEmpty()) db.setUserName(params.user);
            if (!params.password.isEmpty()) db.setPassword(params.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(params.connectTimeoutSeconds));
        } else {
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db.open()) {
            const QSqlError e = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw DbError(e.text().trimmed(), {}, e.nativeErrorCode());
        }
    }
    if (params.dialect == Dialect::PostgreSQL) {
        exec("SET client_min_messages TO warning");
    } else {
        // Readers go on while a workstation posts; writers queue through BEGIN IMMEDIATE.
        exec("PRAGMA journal_mode=WAL");
    }
}

void Database::dropCache() {
    for (auto& q : m_cache) q->finish();
    m_cache.clear();
}

void Database::reopen() {
    m_closed = false;
    dropCache();
    m_inTransaction = false;
    m_failedInTransaction.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    open();
}

void Database::close() {
    dropCache();
    m_failedInTransaction.clear();
    m_inTransaction = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_closed = true;
}

void Database::requireOpen() const {
    if (m_closed) throw DbError(QStringLiteral("与数据库 %1 的连接已关闭").arg(m_params.database));
}

Database::~Database() {
    dropCache();
    m_failedInTransaction.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_inTransaction) {
                QSqlQuery q(db);
                q.exec("ROLLBACK");
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::fail(QSqlQuery& q, const QString& sql) {
    const QSqlError e = q.lastError();
    if (m_inTransaction && isPostgres()) m_failedInTransaction.append(q);
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    throw DbError(text, sql, e.nativeErrorCode());
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& binds) {
    requireOpen();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        // DDL cannot be prepared on PostgreSQL; a statement without values needs no preparing.
        if (!q.exec(sql)) fail(q, sql);
        return q;
    }
    if (!q.prepare(sql)) fail(q, sql);
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds.at(i));
    if (!q.exec()) fail(q, sql);
    return q;
}

QSqlQuery& Database::run(const QString& sql, const QVariantList& binds) {
    requireOpen();
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        auto q = std::make_shared<QSqlQuery>(handle());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) fail(*q, sql);
        it = m_cache.insert(sql, q);
    }
    std::shared_ptr<QSqlQuery> q = *it;
    for (int i = 0; i < binds.size(); ++i) q->bindValue(i, binds.at(i));
    if (!q->exec()) {
        m_cache.erase(it);
        fail(*q, sql);
    }
    return *q;
}

QList<QSqlRecord> Database::runRows(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = run(sql, binds);
    QList<QSqlRecord> out;
    while (q.next()) out.append(q.record());
    q.finish();
    return out;
}

int Database::execute(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery q = exec(sql, binds);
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
        const QVariant id = scalar(sql + QStringLiteral(" RETURNING ID"), binds);
        return id.toLongLong();
    }
    QSqlQuery q = exec(sql, binds);
    return q.lastInsertId().toLongLong();
}

void Database::begin(bool immediate) {
    if (m_inTransaction) throw DbError(QStringLiteral("事务不能嵌套"));
    exec(isPostgres() || !immediate ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

void Database::commit() {
    exec(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    m_failedInTransaction.clear();
}

void Database::rollback() {
    m_inTransaction = false;
    QSqlQuery q(handle());
    q.exec(QStringLiteral("ROLLBACK"));
    m_failedInTransaction.clear();
}

QString Database::likeExpr(const QString& column) const {
    return column +
           (isPostgres() ? QStringLiteral(" ILIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'"));
}

QString Database::escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

QString Database::containsPattern(const QString& text) {
    return '%' + escapeLike(text) + '%';
}

QString Database::quoteName(const QString& name) const {
    static const QStringList reserved = {"left", "top", "user", "order", "group"};
    if (reserved.contains(name.toLower())) return '"' + name.toLower() + '"';
    return name;
}

void Database::resetIdentity(const QString& table) {
    if (!isPostgres()) return;  // AUTOINCREMENT already continues after the largest ID
    exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                        "GREATEST(COALESCE((SELECT MAX(ID) FROM %1), 0), 1), "
                        "COALESCE((SELECT MAX(ID) FROM %1), 0) > 0)")
             .arg(table));
}

QStringList Database::tables() const {
    QStringList t = handle().tables(QSql::Tables);
    t += handle().tables(QSql::Views);
    return t;
}

Transaction::Transaction(Database& db, bool immediate) : m_db(db) {
    m_db.begin(immediate);
}

Transaction::~Transaction() {
    if (!m_done) m_db.rollback();
}

void Transaction::commit() {
    m_db.commit();
    m_done = true;
}

QVariant sqlDate(const QDate& d) {
    if (!d.isValid()) return QVariant(QMetaType(QMetaType::QString));
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant sqlTimestamp(const QDateTime& t) {
    if (!t.isValid()) return QVariant(QMetaType(QMetaType::QString));
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate toDate(const QVariant& v) {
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
    if (v.typeId() == QMetaType::QDate) return dateText(v);
    return v.toString();
}
bool fieldBool(const QSqlRecord& r, const QString& name) {
    return r.value(name).toInt() != 0;
}

}  // namespace lanyi
