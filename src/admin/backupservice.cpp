#include "admin/backupservice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "data/password.h"
#include "data/refusal.h"

namespace lanyi {

namespace {

const QByteArray kMagic = QByteArrayLiteral("LANYIQZB");
constexpr qint64 kMaxHeader = 1 << 20;
constexpr qint64 kChunk = 1 << 20;

Refusal notABackup(const QString& path) {
    return Refusal(QStringLiteral("“%1”不是有效的数据备份文件！").arg(path));
}

// Copies length bytes from the current position of in to out, hashing them.
bool copyBytes(QIODevice& in, QIODevice& out, qint64 length, QCryptographicHash* hash) {
    QByteArray buf;
    while (length > 0) {
        buf = in.read(std::min(length, kChunk));
        if (buf.isEmpty()) return false;
        if (hash) hash->addData(buf);
        if (out.write(buf) != buf.size()) return false;
        length -= buf.size();
    }
    return true;
}

QString randomSuffix() { return QString::number(QRandomGenerator::global()->bounded(10000000, 99999999)); }

// The newest PostgreSQL client tools installed, else whatever the PATH has.
QString pgTool(const QString& name) {
    QStringList dirs = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(dirs.begin(), dirs.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& d : dirs) {
        const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(d, name);
        if (QFileInfo(p).isExecutable()) return p;
    }
    const QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty()) throw DbError(QStringLiteral("找不到 %1（请安装 postgresql-client）").arg(name));
    return p;
}

QStringList pgConnectionArgs(const ServerConfig& c) {
    QStringList a{QStringLiteral("--no-password")};
    if (!c.host.isEmpty()) a << QStringLiteral("--host") << c.host;
    a << QStringLiteral("--port") << QString::number(c.port);
    if (!c.user.isEmpty()) a << QStringLiteral("--username") << c.user;
    return a;
}

// The password reaches the tool through its environment, never its command line.
void runPgTool(const ServerConfig& c, const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!c.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), c.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.start(pgTool(tool), pgConnectionArgs(c) + args);
    if (!p.waitForStarted()) throw DbError(QStringLiteral("不能启动 %1").arg(tool));
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw DbError(QStringLiteral("%1 失败：%2").arg(tool, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    }
}

// Open lock files of this process, per database file.
QHash<QString, int>& heldLocks() {
    static QHash<QString, int> h;
    return h;
}

QString lockFileOf(const QString& databaseFile) { return databaseFile + QStringLiteral(".lock"); }

// The lock to itself, or -1 when another session holds it. The process's own
// shared lock is given up for the try (the restore replaces the file under it).
int takeExclusive(const QString& databaseFile) {
    AccountSetLock::release(databaseFile);
    const int fd = ::open(QFile::encodeName(lockFileOf(databaseFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString timestampText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString s = v.toString().left(19);
    s.replace('T', ' ');
    return s;
}

QList<BackupEntry> readBackupEntries(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能打开备份文件“%1”！").arg(path));
    QList<BackupEntry> out;
    const qint64 size = f.size();
    qint64 pos = 0;
    while (pos < size) {
        BackupEntry e;
        e.index = int(out.size()) + 1;
        e.offset = pos;
        f.seek(pos);
        if (f.read(8) != kMagic) throw notABackup(path);
        const QByteArray hl = f.read(4);
        if (hl.size() != 4) throw notABackup(path);
        const qint64 headerLength = qFromBigEndian<quint32>(hl.constData());
        if (headerLength > kMaxHeader) throw notABackup(path);
        const QByteArray header = f.read(headerLength);
        const QByteArray pl = f.read(8);
        if (header.size() != headerLength || pl.size() != 8) throw notABackup(path);
        e.payloadSize = qint64(qFromBigEndian<quint64>(pl.constData()));
        e.payloadOffset = f.pos();
        if (e.payloadSize < 0 || e.payloadOffset + e.payloadSize > size) throw notABackup(path);
        const QJsonObject o = QJsonDocument::fromJson(header).object();
        if (o.value(QStringLiteral("format")).toInt() != 1) throw notABackup(path);
        e.engine = o.value(QStringLiteral("engine")).toString();
        e.database = o.value(QStringLiteral("database")).toString();
        e.date = o.value(QStringLiteral("date")).toString();
        e.remark = o.value(QStringLiteral("remark")).toString();
        e.backupId = o.value(QStringLiteral("backupId")).toInteger();
        e.sha256 = o.value(QStringLiteral("sha256")).toString().toLatin1();
        out.append(e);
        pos = e.payloadOffset + e.payloadSize;
    }
    return out;
}

namespace {

// Appends one backup; on failure the file is cut back to what it held.
void appendEntry(const QString& path, QJsonObject header, const QString& payloadFile) {
    QFile payload(payloadFile);
    if (!payload.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("备份数据不能读取"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&payload);
    header.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    payload.seek(0);
    const QByteArray h = QJsonDocument(header).toJson(QJsonDocument::Compact);

    if (QFile::exists(path)) readBackupEntries(path);  // only appends to a backup file
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw DbError(QStringLiteral("不能写入备份文件“%1”：%2").arg(path, out.errorString()));
    }
    const qint64 before = out.size();
    char len4[4];
    char len8[8];
    qToBigEndian<quint32>(quint32(h.size()), len4);
    qToBigEndian<quint64>(quint64(payload.size()), len8);
    const bool ok = out.write(kMagic) == kMagic.size() && out.write(len4, 4) == 4 && out.write(h) == h.size() &&
                    out.write(len8, 8) == 8 && copyBytes(payload, out, payload.size(), nullptr) && out.flush() &&
                    ::fsync(out.handle()) == 0;
    if (!ok) {
        const QString why = out.errorString();
        out.resize(before);
        throw DbError(QStringLiteral("不能写入备份文件“%1”：%2").arg(path, why));
    }
}

// Extracts and checks the payload of an entry.
void extractEntry(const QString& path, const BackupEntry& e, const QString& target) {
    QFile in(path);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        throw DbError(QStringLiteral("不能读取备份文件“%1”").arg(path));
    }
    in.seek(e.payloadOffset);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!copyBytes(in, out, e.payloadSize, &hash) || !out.flush()) throw DbError(QStringLiteral("备份数据不能读取"));
    if (hash.result().toHex() != e.sha256) throw Refusal(QStringLiteral("备份文件已损坏，不能恢复！"));
}

}  // namespace

bool AccountSetLock::holdShared(const QString& databaseFile) {
    if (heldLocks().contains(databaseFile)) return true;
    const int fd = ::open(QFile::encodeName(lockFileOf(databaseFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    heldLocks().insert(databaseFile, fd);
    return true;
}

void AccountSetLock::release(const QString& databaseFile) {
    const int fd = heldLocks().take(databaseFile);
    if (fd > 0) ::close(fd);
}

QString BackupService::withExtension(const QString& path) {
    return path.endsWith(QStringLiteral(".QZB"), Qt::CaseSensitive) ? path : path + QStringLiteral(".QZB");
}

QString BackupService::defaultRemark(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("[备份]");
}

namespace {
BackupRecord recordFrom(const QSqlRecord& r) {
    BackupRecord b;
    b.id = r.value(QStringLiteral("ID")).toLongLong();
    b.date = timestampText(r.value(QStringLiteral("备份日期")));
    b.path = fieldText(r, QStringLiteral("路径"));
    b.remark = fieldText(r, QStringLiteral("备注"));
    b.database = fieldText(r, QStringLiteral("数据库"));
    b.hasPassword = !fieldText(r, QStringLiteral("还原密码")).isEmpty();
    return b;
}
}  // namespace

QList<BackupRecord> BackupService::list(const QString& database) {
    QList<BackupRecord> out;
    const QString sql = database.isEmpty()
                            ? QStringLiteral("SELECT * FROM 数据备份表 ORDER BY ID")
                            : QStringLiteral("SELECT * FROM 数据备份表 WHERE 数据库 = ? ORDER BY ID");
    for (const QSqlRecord& r : m_catalog.rows(sql, database.isEmpty() ? QVariantList{} : QVariantList{database})) {
        out.append(recordFrom(r));
    }
    return out;
}

std::optional<BackupRecord> BackupService::record(qint64 id) {
    auto r = m_catalog.row(QStringLiteral("SELECT * FROM 数据备份表 WHERE ID = ?"), {id});
    if (!r) return std::nullopt;
    return recordFrom(*r);
}

QString BackupService::dumpToFile(const QString& database, const QString& file) {
    if (!ServerAdmin::isValidDatabaseName(database) || !m_admin.databaseExists(database)) {
        throw DbError(QStringLiteral("数据库 %1 不存在").arg(database));
    }
    if (m_admin.engine() == Dialect::SQLite) {
        // An online copy: consistent even while others work in the set.
        auto db = m_admin.openDatabase(database);
        db->exec(QStringLiteral("VACUUM INTO ?"), {file});
        return dialectName(Dialect::SQLite);
    }
    runPgTool(m_admin.config(), QStringLiteral("pg_dump"),
              {QStringLiteral("--format=custom"), QStringLiteral("--file"), file, m_admin.physicalName(database)});
    return dialectName(Dialect::PostgreSQL);
}

BackupRecord BackupService::backup(const QString& database, const QString& rawPath, const QString& remark,
                                   const QString& restorePassword) {
    const QString path = withExtension(rawPath.trimmed());
    if (rawPath.trimmed().isEmpty()) throw Refusal(QStringLiteral("请输入备份路径"));
    QTemporaryDir tmp;
    if (!tmp.isValid()) throw DbError(QStringLiteral("不能创建临时目录"));
    const QString dump = tmp.filePath(QStringLiteral("payload"));
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    // The row is written first, so that the file can name it; it is committed
    // only once the backup is in the file.
    Transaction t(m_catalog);
    const qint64 id = m_catalog.insert(
        QStringLiteral("INSERT INTO 数据备份表 (备份日期, 备注, 路径, 数据库, 还原密码) VALUES (?, ?, ?, ?, ?)"),
        {date, remark, path, database, restorePassword.isEmpty() ? QString() : hashPassword(restorePassword)});
    const QString engine = dumpToFile(database, dump);
    QJsonObject header{{QStringLiteral("format"), 1},          {QStringLiteral("engine"), engine},
                       {QStringLiteral("database"), database}, {QStringLiteral("date"), date},
                       {QStringLiteral("remark"), remark},     {QStringLiteral("backupId"), id}};
    appendEntry(path, header, dump);
    t.commit();
    BackupRecord b;
    b.id = id;
    b.date = date;
    b.path = path;
    b.remark = remark;
    b.database = database;
    b.hasPassword = !restorePassword.isEmpty();
    return b;
}

void BackupService::changeRemark(qint64 id, const QString& remark) {
    m_catalog.exec(QStringLiteral("UPDATE 数据备份表 SET 备注 = ? WHERE ID = ?"), {remark, id});
}

bool BackupService::passwordMatches(qint64 id, const QString& password) {
    const QString hash = m_catalog.scalar(QStringLiteral("SELECT 还原密码 FROM 数据备份表 WHERE ID = ?"), {id}).toString();
    return hash.isEmpty() || verifyPassword(password, hash);
}

std::optional<QString> BackupService::storedHash(qint64 id, const QString& date) {
    auto r = m_catalog.row(QStringLiteral("SELECT 备份日期, 还原密码 FROM 数据备份表 WHERE ID = ?"), {id});
    if (!r || timestampText(r->value(0)) != date) return std::nullopt;
    return fieldText(*r, QStringLiteral("还原密码"));
}

void BackupService::restore(qint64 id, const QString& password) {
    const auto rec = record(id);
    if (!rec) throw Refusal(QStringLiteral("备份记录不存在！"));
    if (!passwordMatches(id, password)) throw Refusal(QStringLiteral("还原密码不正确！"));
    restoreFile(rec->database, rec->path, id, password);
}

void BackupService::restoreFile(const QString& database, const QString& path, std::optional<qint64> backupId,
                                const QString& password) {
    if (!ServerAdmin::isValidDatabaseName(database)) {
        throw Refusal(QStringLiteral("数据库名称“%1”无效！").arg(database));
    }
    const QList<BackupEntry> entries = readBackupEntries(path);
    std::optional<BackupEntry> chosen;
    for (const BackupEntry& e : entries) {
        if (!backupId || e.backupId == *backupId) chosen = e;  // the last match: the newest
    }
    if (backupId && chosen) {
        // The row and the entry must be the same backup, not a row of another catalog.
        const auto rec = record(*backupId);
        if (rec && rec->date != chosen->date) chosen.reset();
    }
    if (!chosen) throw Refusal(QStringLiteral("备份文件中没有这次备份！"));
    if (const auto hash = storedHash(chosen->backupId, chosen->date); hash && !hash->isEmpty()) {
        if (!verifyPassword(password, *hash)) throw Refusal(QStringLiteral("还原密码不正确！"));
    }
    if (chosen->engine != dialectName(m_admin.engine())) {
        throw Refusal(QStringLiteral("这个备份不是当前数据库服务器类型的备份，不能恢复！"));
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) throw DbError(QStringLiteral("不能创建临时目录"));
    const QString payload = tmp.filePath(QStringLiteral("payload"));
    extractEntry(path, *chosen, payload);
    restorePayload(database, payload, chosen->engine);
}

void BackupService::restorePayload(const QString& database, const QString& payloadFile, const QString& engine) {
    if (engine == dialectName(Dialect::SQLite)) {
        restoreSqlite(database, payloadFile);
    } else {
        restorePostgres(database, payloadFile);
    }
}

void BackupService::restoreSqlite(const QString& database, const QString& payloadFile) {
    {
        // A damaged copy never replaces a working database.
        ConnectionParams p;
        p.dialect = Dialect::SQLite;
        p.database = payloadFile;
        Database check(p);
        if (check.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QStringLiteral("ok")) {
            throw Refusal(QStringLiteral("备份文件已损坏，不能恢复！"));
        }
        check.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户表"));
    }
    const QString target = m_admin.sqliteFile(database);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const bool heldOwn = heldLocks().contains(target);
    const int lock = takeExclusive(target);
    if (lock < 0) {
        if (heldOwn) AccountSetLock::holdShared(target);
        throw Refusal(QStringLiteral("帐套%1正被其他用户使用，不能恢复！请其他用户退出后再试。").arg(database));
    }
    struct Unlock {
        int fd;
        QString file;
        bool heldOwn;
        ~Unlock() {
            ::close(fd);
            // The program that restored keeps its place in the set until it ends.
            if (heldOwn) AccountSetLock::holdShared(file);
        }
    } unlock{lock, target, heldOwn};
    const QString staging = target + QStringLiteral(".restoring");
    QFile::remove(staging);
    if (!QFile::copy(payloadFile, staging)) throw DbError(QStringLiteral("不能写入 %1").arg(staging));
    // A journal left by a crashed session belongs to the old file.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(target + suffix);
    }
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(staging);
        throw DbError(QStringLiteral("不能替换 %1").arg(target));
    }
}

void BackupService::restorePostgres(const QString& database, const QString& payloadFile) {
    // Restored beside the old database first; the old one is swapped out only
    // when the restore is complete, so a failure leaves it as it was.
    const QString staging = QStringLiteral("lanyi_rs_") + randomSuffix();
    m_admin.createDatabase(staging);
    try {
        runPgTool(m_admin.config(), QStringLiteral("pg_restore"),
                  {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                   QStringLiteral("--dbname"), staging, payloadFile});
    } catch (...) {
        try {
            m_admin.dropDatabase(staging);
        } catch (const DbError&) {
        }
        throw;
    }
    ConnectionParams p = m_admin.paramsFor(QString());
    p.database = m_admin.config().maintenanceDb;
    Database m(p);
    const QString target = m_admin.physicalName(database);
    const QString old = QStringLiteral("lanyi_old_") + randomSuffix();
    const bool hadTarget = m_admin.databaseExists(database);
    if (hadTarget) {
        // Names below are validated identifiers or made here; ALTER DATABASE takes no parameters.
        for (int attempt = 1;; ++attempt) {
            m_admin.killConnections(database);
            try {
                m.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(target, old));
                break;
            } catch (const DbError&) {
                if (attempt < 3) continue;
                try {
                    m_admin.dropDatabase(staging);
                } catch (const DbError&) {
                }
                throw;
            }
        }
    }
    try {
        m.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(staging, target));
    } catch (...) {
        if (hadTarget) m.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(old, target));
        try {
            m_admin.dropDatabase(staging);
        } catch (const DbError&) {
        }
        throw;
    }
    if (hadTarget) {
        try {
            m_admin.dropDatabase(old);
        } catch (const DbError&) {
            // The restore stands; the old copy only takes space.
        }
    }
}

bool BackupService::remove(qint64 id) {
    const auto rec = record(id);
    if (!rec) return false;
    if (!QFile::exists(rec->path)) return false;
    QList<BackupEntry> entries;
    try {
        entries = readBackupEntries(rec->path);
    } catch (const Refusal&) {
        return false;  // not ours to delete
    }
    QList<BackupEntry> keep;
    for (const BackupEntry& e : entries) {
        if (!(e.backupId == rec->id && e.date == rec->date)) keep.append(e);
    }
    if (keep.isEmpty()) {
        if (!QFile::remove(rec->path)) return false;
    } else if (keep.size() != entries.size()) {
        // The other backups in the file stay: the file is written anew without this one.
        const QString staging = rec->path + QStringLiteral(".tmp");
        QFile in(rec->path);
        QFile out(staging);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        for (const BackupEntry& e : keep) {
            in.seek(e.offset);
            if (!copyBytes(in, out, e.payloadOffset + e.payloadSize - e.offset, nullptr)) {
                out.remove();
                return false;
            }
        }
        out.close();
        if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(rec->path).constData()) != 0) {
            QFile::remove(staging);
            return false;
        }
    }
    m_catalog.exec(QStringLiteral("DELETE FROM 数据备份表 WHERE ID = ?"), {id});
    return true;
}

}  // namespace lanyi
