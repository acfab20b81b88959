#pragma once
// The audit log 系统日志.

#include <QString>

namespace lanyi {

class Database;

class AuditLog {
public:
    AuditLog(Database& db, QString userName) : m_db(db), m_user(std::move(userName)) {}
    // A failure to write is ignored: a log entry never stops what it records.
    void WriteLog(const QString& module, const QString& operation);

private:
    Database& m_db;
    QString m_user;
};

}  // namespace lanyi
