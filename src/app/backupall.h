#pragma once
// The nightly backup of every account set the catalog lists: each into
// DIR/<database>-<yyyymmdd>.QZB, then the oldest dated files of that set
// beyond the number to keep are removed.
//
// A rerun on the same day appends to the day's file, so the day's earlier
// backup stays whole until the new one is complete (and after). Files are
// removed only for a set whose backup just succeeded, and only the older
// ones: the newest `keep` files that hold an intact backup of the set, and
// whatever is newer than the oldest of those, are never touched.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace lanyi {

class Database;
class ServerAdmin;

struct SetBackupResult {
    QString database;
    QString file;  // the dated file the backup went into
    qint64 backupId = 0;
    QString error;        // empty when the backup succeeded
    QStringList removed;  // older files removed afterwards
    bool ok() const { return error.isEmpty(); }
};

// The dated file of a set's backup on a day.
QString datedBackupFile(const QString& dir, const QString& database, const QDate& day);

// keep: how many dated files to keep per set (at least 1); 0 keeps them all.
QList<SetBackupResult> backupAllSets(ServerAdmin& admin, Database& catalog, const QString& dir, int keep,
                                     const QDate& today);

}  // namespace lanyi
