#include "data/auditlog.h"

#include <QDateTime>

#include "data/database.h"

namespace lanyi {

void AuditLog::WriteLog(const QString& module, const QString& operation) {
    try {
        // Through the prepared-statement cache: one round trip per entry.
        m_db.run(QStringLiteral("INSERT INTO 系统日志 (时间, 模块, 操作, 用户) VALUES (?, ?, ?, ?)"),
                 {sqlTimestamp(QDateTime::currentDateTime()), module, operation, m_user});
    } catch (const DbError&) {
        // A failed log entry never stops the operation it records.
    }
}

}  // namespace lanyi
