#include "data/auditlog.h"

#include <QDateTime>

#include "data/database.h"
#include "data/session.h"

namespace lanyi {

QString AuditLog::entrySql() {
    return QStringLiteral("INSERT INTO 系统日志 (时间, 模块, 操作, 用户) VALUES (?, ?, ?, ?)");
}

QVariantList AuditLog::entryValues(const QString& module, const QString& operation) const {
    return {sqlTimestamp(QDateTime::currentDateTime()), module, operation, m_user};
}

void AuditLog::WriteLog(const QString& module, const QString& operation) {
    // Inside a PostgreSQL transaction a failed statement would abort the whole
    // unit of work: the entry gets a savepoint of its own there.
    const bool guard = m_db.inTransaction() && m_db.isPostgres();
    try {
        if (guard) m_db.exec(QStringLiteral("SAVEPOINT lanyi_log"));
        // Through the prepared-statement cache: one round trip per entry.
        m_db.write(entrySql(), entryValues(module, operation));
        if (guard) m_db.exec(QStringLiteral("RELEASE SAVEPOINT lanyi_log"));
    } catch (const DbError&) {
        // A failed log entry never stops the operation it records.
        if (guard) {
            try {
                m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT lanyi_log"));
            } catch (const DbError&) {
                // The transaction itself is gone; its own commit will say so.
            }
        }
    }
}

AuditEntry auditEntry(const Session& session, const QString& module, const QString& operation) {
    return {module, operation, session.user().UserName};
}

void writeLogEntry(Database& db, const AuditEntry* entry) {
    if (entry) AuditLog(db, entry->user).WriteLog(entry->module, entry->operation);
}

}  // namespace lanyi
