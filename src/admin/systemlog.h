#pragma once
// The audit log's list and its clearing.

#include <QString>

#include "framework/listquery.h"

namespace lanyi {

class Session;

// What the log list shows: every entry, oldest first.
ListQuery systemLogQuery();

// Removes every entry (whatever a list's filter shows) and writes the one
// entry ("系统日志", "清除") under the session's user. Throws DbError.
void clearSystemLog(Session& session);

}  // namespace lanyi
