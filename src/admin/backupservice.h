#pragma once
// Backups of account-set databases into ".QZB" files, their rows in the
// catalog table 数据备份表, and restoring them.
//
// A ".QZB" file holds backups appended one after another. Each entry is
//   8 bytes   "LANYIQZ4"
//   4 bytes   header length H (big-endian)
//   8 bytes   payload length P (big-endian)
//   32 bytes  SHA-256 of the 20 bytes above and the header
//   H bytes   header: UTF-8 JSON {"format":4, "engine":"sqlite"|"postgres",
//             "database", "date", "remark", "backupId" (the ID of the row the
//             making catalog wrote), "entryId" (a random identifier, also in
//             that row: what names the entry across catalogs; its version
//             digit is 8), "sha256" (of the P bytes as stored), "encryption"
//             (when there is a restore password: the key derivation's
//             parameters, see backupcipher.h)}
//   P bytes   payload: an SQLite database file, or a pg_dump archive in
//             custom format; encrypted with the restore password when there
//             is one, bound to the entry's identity (identifier, database,
//             engine, date, format) as the encryption's additional data.
// The marker and the header's own checksum let a reader find every intact
// entry past a damaged one; bytes after the last intact entry (a backup that
// was interrupted) are cut off before the next one is appended. The checksum
// guards against damage only: anyone can recompute it, which is why a
// password protects by encryption and not by a flag in the header.
// Entries of the earlier formats are still read and restored: "LANYIQZ3"
// (the same, its encrypted payload bound to nothing, an identifier of
// version 4), "LANYIQZ2" (the same frame, no identifier, the password only as
// "passwordHash", the payload in the clear) and "LANYIQZB" (no header
// checksum either).

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "data/database.h"
#include "data/serveradmin.h"

namespace lanyi {

struct BackupEntry {
    int index = 0;  // 1-based position among the intact entries of the file
    int format = 4;
    qint64 offset = 0;
    qint64 payloadOffset = 0;
    qint64 payloadSize = 0;
    QString engine;
    QString database;
    QString date;  // "YYYY-MM-DD HH:MM:SS"
    QString remark;
    qint64 backupId = 0;   // the making catalog's number: names nothing in another catalog
    QString entryId;       // empty in entries of the earlier formats
    QByteArray sha256;     // hex, of the payload as stored
    QString passwordHash;  // earlier formats
    bool encrypted = false;
    QJsonObject encryption;  // the cipher's parameters as the header gives them
    qint64 end() const { return payloadOffset + payloadSize; }
    bool hasPassword() const { return encrypted || !passwordHash.isEmpty(); }
};

// Whether the entry's payload is as it was written: its checksum, and for an
// encrypted one whether its length can be a stream of its parameters (more
// cannot be known without the password).
bool backupPayloadIntact(const QString& path, const BackupEntry& entry);

struct BackupFileScan {
    QList<BackupEntry> entries;
    QList<QPair<qint64, qint64>> damaged;  // [from, to) byte ranges no entry could be read from
    qint64 size = 0;
    qint64 intactEnd = 0;  // what follows is an interrupted or damaged tail
    bool ours = false;     // empty, or written by this program
};

// The intact backups of a file, in file order; throws Refusal when it is no backup file.
QList<BackupEntry> readBackupEntries(const QString& path);
BackupFileScan scanBackupFile(const QString& path);

// A row of 数据备份表. The restore password never leaves the service; only
// whether there is one.
struct BackupRecord {
    qint64 id = 0;
    QString date;
    QString path;
    QString remark;
    QString database;
    QString entryId;  // the identifier of its entry in the file; empty for older rows
    bool hasPassword = false;
};

// Which backup of a file a restore means. Nothing set: the newest backup of
// the database that this catalog recorded.
struct BackupChoice {
    std::optional<qint64> recorded;  // this catalog's backup number (list-backups)
    int position = 0;                // 1-based position in the file (backup-entries)
    QString identifier;              // the entry's identifier (backup-entries)
};

class BackupService {
public:
    // catalog: the catalog database of the same server.
    BackupService(ServerAdmin& admin, Database& catalog) : m_admin(admin), m_catalog(catalog) {}

    static constexpr int kMaxRemark = 50;  // characters, as 数据备份表.备注 holds

    // The path with ".QZB" appended unless it already ends with exactly ".QZB".
    static QString withExtension(const QString& path);
    // "YYYY-MM-DD HH:MM:SS[备份]"
    static QString defaultRemark(const QDateTime& now);
    // The file a new backup of the set proposes: "<帐套名称>_<yyyyMMdd>.QZB"
    // (the database's name for a set the catalog does not name), in `folder`.
    QString proposedFile(const QString& folder, const QString& database, const QDate& date);
    // The existing backup file a typed name means (".QZB" may be left out), absolute.
    static QString resolveBackupFile(const QString& path);

    QList<BackupRecord> list(const QString& database);
    std::optional<BackupRecord> record(qint64 id);

    // Backs the database up, appended to the file (extension added, stored as
    // an absolute path), and records the row once the file is on the disk.
    // Nothing is recorded when the backup fails, and the file keeps every
    // backup it held before. The password is kept as a hash, in the row and in
    // the file.
    BackupRecord backup(const QString& database, const QString& path, const QString& remark,
                        const QString& restorePassword);
    void changeRemark(qint64 id, const QString& remark);

    // True when the row has no restore password or the text is it.
    bool passwordMatches(qint64 id, const QString& password);

    // The catalog's own name of the account set a restore may replace; refuses
    // the catalog, the server's system databases and any database the catalog
    // does not list as an account set.
    QString restoreTarget(const QString& database);
    // Which backup of the file a restore into the database means. A number
    // is this catalog's: it means the entry its row names, never another
    // catalog's entry that carries the same number; another catalog's entry
    // is chosen only by its position or identifier.
    BackupEntry chooseBackup(const QString& database, const QString& path, const BackupChoice& choice);
    BackupEntry chooseBackup(const QString& database, const QString& path, std::optional<qint64> backupId);
    // This catalog's row of the entry, if this catalog made it.
    std::optional<BackupRecord> recordOf(const BackupEntry& entry);

    // Restores the backup the row names into the row's database. Refuses with
    // "还原密码不正确！" on a wrong password. On any failure the database is
    // left as it was.
    void restore(qint64 id, const QString& password);
    // Restores the chosen backup of the file into the database. The password
    // the backup carries is needed ("请输入还原密码" when none is given), and
    // the one this catalog's row holds: an entry whose row has a password
    // that the entry does not carry has been altered and is refused.
    void restoreEntry(const QString& database, const QString& path, const BackupEntry& entry,
                      const QString& password);
    // chooseBackup, then restoreEntry; returns the backup restored.
    BackupEntry restoreFile(const QString& database, const QString& path, const BackupChoice& choice,
                            const QString& password);
    BackupEntry restoreFile(const QString& database, const QString& path, std::optional<qint64> backupId,
                            const QString& password);

    // Deletes the row's backup from its file (the file goes when it held no
    // other) and then the row. False, and nothing changed, when the file is
    // not there.
    bool remove(qint64 id);

private:
    QString dumpToFile(const QString& database, const QString& file);
    qint64 reserveId(const QString& date);
    void restoreSqlite(const QString& database, const QString& payloadFile);
    void restorePostgres(const QString& database, const QString& payloadFile);

    ServerAdmin& m_admin;
    Database& m_catalog;
};

// "数据恢复失败！" and why, in the user's words: the system's own reasons as
// they are, an engine's or driver's text after what it means.
QString restoreFailureText(const QString& reason);

// Text of a timestamp as either engine returns it: "YYYY-MM-DD HH:MM:SS".
QString timestampText(const QVariant& v);

}  // namespace lanyi
