#pragma once
// The audit log 系统日志.

#include <QString>
#include <QVariantList>

namespace lanyi {

class Database;
class Session;

// An entry that goes into the transaction of the change it records: the
// change and its entry are kept, or undone, together.
struct AuditEntry {
    QString module;
    QString operation;
    QString user;
};

// The entry of the session's user.
AuditEntry auditEntry(const Session& session, const QString& module, const QString& operation);

// Writes the entry on db, inside the caller's transaction; nothing for
// nullptr. A failure is ignored, as WriteLog ignores it.
void writeLogEntry(Database& db, const AuditEntry* entry);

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
