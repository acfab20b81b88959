#pragma once
// The audit log 系统日志.

#include <QString>
#include <QVariantList>

namespace lanyi {

class Database;

class AuditLog {
public:
    AuditLog(Database& db, QString userName) : m_db(db), m_user(std::move(userName)) {}
    // A failure to write is ignored: a log entry never stops what it records.
    void WriteLog(const QString& module, const QString& operation);
    // The entry as an INSERT and its values, for a unit of work that writes it
    // within a statement of its own (no round trip of its own); a failure
    // there fails that unit.
    static QString entrySql();
    QVariantList entryValues(const QString& module, const QString& operation) const;

private:
    Database& m_db;
    QString m_user;
};

}  // namespace lanyi
