#pragma once
// Backups of account-set databases into ".QZB" files, their rows in the
// catalog table 数据备份表, and restoring them.
//
// A ".QZB" file holds one or more backups appended one after another. Each is
//   8 bytes  "LANYIQZB"
//   4 bytes  header length (big-endian), then the header: UTF-8 JSON
//            {"format":1, "engine":"sqlite"|"postgres", "database", "date",
//             "remark", "backupId" (the catalog row's ID), "sha256"}
//   8 bytes  payload length (big-endian), then the payload: an SQLite
//            database file, or a pg_dump archive in custom format.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "data/database.h"
#include "data/serveradmin.h"

namespace lanyi {

struct BackupEntry {
    int index = 0;  // 1-based position in the file
    qint64 offset = 0;
    qint64 payloadOffset = 0;
    qint64 payloadSize = 0;
    QString engine;
    QString database;
    QString date;  // "YYYY-MM-DD HH:MM:SS"
    QString remark;
    qint64 backupId = 0;
    QByteArray sha256;  // hex
};

// The backups in a file, in file order; throws Refusal when it is not a backup file.
QList<BackupEntry> readBackupEntries(const QString& path);

// A row of 数据备份表. The restore password never leaves the service; only
// whether there is one.
struct BackupRecord {
    qint64 id = 0;
    QString date;
    QString path;
    QString remark;
    QString database;
    bool hasPassword = false;
};

// SQLite: while the program works in an account set it holds a shared lock
// on "<file>.lock"; a restore needs the lock to itself, so that no other
// session has the file open when it is replaced.
class AccountSetLock {
public:
    // Takes the shared lock of this process for the database file (idempotent).
    static bool holdShared(const QString& databaseFile);
    static void release(const QString& databaseFile);
};

class BackupService {
public:
    // catalog: the catalog database of the same server.
    BackupService(ServerAdmin& admin, Database& catalog) : m_admin(admin), m_catalog(catalog) {}

    // The path with ".QZB" appended unless it already ends with exactly ".QZB".
    static QString withExtension(const QString& path);
    // "YYYY-MM-DD HH:MM:SS[备份]"
    static QString defaultRemark(const QDateTime& now);

    QList<BackupRecord> list(const QString& database);
    std::optional<BackupRecord> record(qint64 id);

    // Backs the database up, appended to the file (extension added), and
    // records the row. Nothing is recorded when the backup fails, and the file
    // keeps what it held before. The password is stored as a hash.
    BackupRecord backup(const QString& database, const QString& path, const QString& remark,
                        const QString& restorePassword);
    void changeRemark(qint64 id, const QString& remark);

    // True when the row has no restore password or the text is it.
    bool passwordMatches(qint64 id, const QString& password);

    // Restores the backup the row names into the row's database. Refuses with
    // "还原密码不正确！" on a wrong password. On any failure the database is
    // left as it was.
    void restore(qint64 id, const QString& password);
    // Restores a backup of the file into the database: the one recorded as
    // catalog row backupId, or the newest in the file. A backup whose catalog
    // row has a restore password needs it.
    void restoreFile(const QString& database, const QString& path, std::optional<qint64> backupId,
                     const QString& password);

    // Deletes the row's backup from its file (the file goes when it held no
    // other) and then the row. False, and nothing changed, when the file is
    // not there.
    bool remove(qint64 id);

private:
    QString dumpToFile(const QString& database, const QString& file);
    void restorePayload(const QString& database, const QString& payloadFile, const QString& engine);
    void restoreSqlite(const QString& database, const QString& payloadFile);
    void restorePostgres(const QString& database, const QString& payloadFile);
    std::optional<QString> storedHash(qint64 id, const QString& date);

    ServerAdmin& m_admin;
    Database& m_catalog;
};

// Text of a timestamp as either engine returns it: "YYYY-MM-DD HH:MM:SS".
QString timestampText(const QVariant& v);

}  // namespace lanyi
