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

void clearSystemLog(Session& session) {
    session.db().exec(QStringLiteral("DELETE FROM 系统日志"));
    session.log(QStringLiteral("系统日志"), QStringLiteral("清除"));
}

}  // namespace lanyi
