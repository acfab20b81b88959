/*
 * Serves the 系统日志 table: a list query over it ordered by ID, its entries read as records, and a
 * delete of every entry that is then logged through the session.
 */
#include "admin/systemlog.h"

#include "data/database.h"
#include "data/session.h"

namespace lanyi {

ListQuery systemLogQuery() {
    ListQuery q;
    q.from = QStringLiteral("系统日志");
    q.orderBy = QStringLiteral("ID");
    return q;
}

QList<LogEntry> systemLogEntries(Database& db) {
    QList<LogEntry> entries;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT ID, 时间, 模块, 操作, 用户 FROM 系统日志 ORDER BY ID"))) {
        // Both engines' spelling of a time: "2026-01-02T10:00:00" or with a space.
        QString time = r.value(1).toString().replace(QLatin1Char('T'), QLatin1Char(' '));
        // left(19) keeps the date and the time to the second, so "2026-01-02 10:00:00.123" becomes
        // "2026-01-02 10:00:00".
        entries.append({r.value(0).toLongLong(), time.left(19), fieldText(r, QStringLiteral("模块")),
                        fieldText(r, QStringLiteral("操作")), fieldText(r, QStringLiteral("用户"))});
    }
    return entries;
}

void clearSystemLog(Session& session) {
    session.db().exec(QStringLiteral("DELETE FROM 系统日志"));
    session.log(QStringLiteral("系统日志"), QStringLiteral("清除"));
}

}  // namespace lanyi
