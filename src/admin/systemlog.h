#pragma once
// The audit log's list and its clearing.

#include <QList>
#include <QString>

#include "framework/listquery.h"

namespace lanyi {

class Database;
class Session;

// What the log list shows: every entry, oldest first.
ListQuery systemLogQuery();

// One entry as the log list shows it; the time as "yyyy-MM-dd hh:mm:ss".
struct LogEntry {
    qint64 id = 0;
    QString time;
    QString module;
    QString action;
    QString user;
};
// Every entry, oldest first.
QList<LogEntry> systemLogEntries(Database& db);

// Removes every entry (whatever a list's filter shows) and writes the one
// entry ("系统日志", "清除") under the session's user. Throws DbError.
void clearSystemLog(Session& session);

}  // namespace lanyi
