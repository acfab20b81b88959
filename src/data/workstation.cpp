/*
 * Remembers per-account-set facts in QSettings under "workstation/<set>/…", where the set comes
 * from accountSetKey. Every part taken from data (the set key, a document type, a choice's column)
 * goes through part(), so no '/' can open an unintended group, and documentChoices decodes the
 * keys back. setDocumentChoices empties the whole group of a user and document type before
 * writing, so the stored choices always equal the last map given.
 */
#include "data/workstation.h"

#include <QSettings>
#include <QUrl>

#include "data/database.h"

namespace lanyi {

namespace {

// A key part that holds no '/' (QSettings' group separator) and no other
// character a settings file would change.
QString part(const QString& s) {
    // Percent-encoding keeps ASCII letters, digits and "-._~" and turns every other byte of the
    // UTF-8 form into %XX, so the result is pure Latin-1.
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

QString documentGroup(const QString& set, int userID, const QString& documentType) {
    // The user ID is a number and needs no encoding. The result has the form
    // workstation/<set>/bills/7/<encoded type>.
    return QStringLiteral("workstation/%1/bills/%2/%3").arg(set).arg(userID).arg(part(documentType));
}

}  // namespace

QString accountSetKey(const Database& db) {
    const ConnectionParams& p = db.params();
    // A SQLite set is keyed by its file path, and a PostgreSQL one by host, port and database, so
    // the same database name on two servers gives two keys.
    if (p.dialect == Dialect::SQLite) return part(QStringLiteral("sqlite:") + p.database);
    return part(QStringLiteral("pg:%1:%2/%3").arg(p.host).arg(p.port).arg(p.database));
}

WorkstationMemory::WorkstationMemory(const Database& db) : m_set(accountSetKey(db)) {}

int WorkstationMemory::lastUser() const {
    // A key never written reads as 0.
    return QSettings().value(QStringLiteral("workstation/%1/lastUser").arg(m_set), 0).toInt();
}

void WorkstationMemory::setLastUser(int userID) {
    QSettings s;
    s.setValue(QStringLiteral("workstation/%1/lastUser").arg(m_set), userID);
}

QVariantMap WorkstationMemory::documentChoices(int userID, const QString& documentType) const {
    QSettings s;
    s.beginGroup(documentGroup(m_set, userID, documentType));
    QVariantMap out;
    // Reverses part() on each key, so the map's keys are the column names exactly as they were
    // saved.
    for (const QString& k : s.childKeys()) out.insert(QUrl::fromPercentEncoding(k.toLatin1()), s.value(k));
    return out;
}

void WorkstationMemory::setDocumentChoices(int userID, const QString& documentType,
                                           const QVariantMap& choices) {
    QSettings s;
    s.beginGroup(documentGroup(m_set, userID, documentType));
    s.remove(QString());  // what the user cleared is not proposed again
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) s.setValue(part(it.key()), it.value());
}

}  // namespace lanyi
