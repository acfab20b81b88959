#include "app/backupall.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "admin/backupservice.h"
#include "app/accountsets.h"
#include "data/database.h"
#include "data/privatefiles.h"
#include "data/refusal.h"
#include "data/serveradmin.h"

namespace lanyi {

namespace {

QString failureText(const std::exception& e) {
    if (const auto* r = dynamic_cast<const Refusal*>(&e)) return r->message();
    if (const auto* d = dynamic_cast<const DbError*>(&e)) return d->message();
    return QString::fromStdString(e.what());
}

// Whether the file holds at least one intact backup of the database: a file
// that does not is never counted among those kept.
bool holdsGoodBackup(const QString& path, const QString& database) {
    try {
        for (const BackupEntry& e : readBackupEntries(path)) {
            if (e.database.compare(database, Qt::CaseInsensitive) == 0 && backupPayloadIntact(path, e))
                return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

// The set's dated files in the folder, newest first.
QList<QPair<QDate, QString>> datedFiles(const QString& dir, const QString& database) {
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(database) +
                                QStringLiteral("-(\\d{8})\\.QZB$"));
    QList<QPair<QDate, QString>> out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files)) {
        const auto m = re.match(f.fileName());
        if (!m.hasMatch()) continue;
        const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
        if (d.isValid()) out << qMakePair(d, f.absoluteFilePath());
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return out;
}

// Removes the files beyond the newest `keep` good ones, and their rows.
QStringList prune(Database& catalog, const QString& dir, const QString& database, int keep) {
    QStringList removed;
    int good = 0;
    for (const auto& [day, path] : datedFiles(dir, database)) {
        if (good < keep) {
            if (holdsGoodBackup(path, database)) ++good;
            continue;
        }
        // The rows go with the file; a file that cannot be removed keeps them.
        Transaction t(catalog);
        catalog.exec(QStringLiteral("DELETE FROM 数据备份表 WHERE 路径 = ?"), {path});
        if (!QFile::remove(path)) continue;
        t.commit();
        removed << path;
    }
    return removed;
}

}  // namespace

QString datedBackupFile(const QString& dir, const QString& database, const QDate& day) {
    return QDir(QFileInfo(dir).absoluteFilePath())
        .filePath(database + QLatin1Char('-') + day.toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral(".QZB"));
}

QList<SetBackupResult> backupAllSets(ServerAdmin& admin, Database& catalog, const QString& dir, int keep,
                                     const QDate& today) {
    if (keep < 0) throw Refusal(QStringLiteral("保留份数不能小于 1"));
    if (!makePrivatePath(dir)) throw Refusal(QStringLiteral("无法创建备份目录：") + dir);
    AccountSets sets(admin, catalog);
    BackupService service(admin, catalog);
    QList<SetBackupResult> results;
    for (const AccountSetInfo& set : sets.list()) {
        SetBackupResult r;
        r.database = set.database;
        r.file = datedBackupFile(dir, set.database, today);
        try {
            r.backupId = service
                             .backup(set.database, r.file,
                                     BackupService::defaultRemark(QDateTime::currentDateTime()), QString())
                             .id;
        } catch (const std::exception& e) {
            // Nothing of this set is removed: its older files may be all there is.
            r.error = failureText(e);
            results << r;
            continue;
        }
        if (keep > 0) {
            try {
                r.removed = prune(catalog, dir, set.database, keep);
            } catch (const std::exception& e) {
                r.error = QStringLiteral("旧备份未能删除：") + failureText(e);
            }
        }
        results << r;
    }
    return results;
}

}  // namespace lanyi
