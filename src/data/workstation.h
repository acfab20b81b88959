#pragma once
// What this workstation remembers for the next time, kept on the machine
// (the program's settings) and never in the books: the last user who logged
// in to an account set, and what each user last chose on each document type.
// Every key names the account set, so two sets never share a memory.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lanyi {

class Database;

// The account set a connection works on, as a key: the engine, the server
// and the database (the file for SQLite).
QString accountSetKey(const Database& db);

class WorkstationMemory {
public:
    explicit WorkstationMemory(const Database& db);

    // The user last logged in to this account set here; 0 when none.
    int lastUser() const;
    void setLastUser(int userID);

    // What `userID` last saved on a document of `documentType`: column -> value.
    QVariantMap documentChoices(int userID, const QString& documentType) const;
    void setDocumentChoices(int userID, const QString& documentType, const QVariantMap& choices);

private:
    QString m_set;
};

}  // namespace lanyi
