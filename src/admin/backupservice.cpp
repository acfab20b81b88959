#include "admin/backupservice.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <QtEndian>
#include <cerrno>

#include "admin/backupcipher.h"
#include "admin/pgarchive.h"
#include "data/faultpoint.h"
#include "data/filelocks.h"
#include "data/password.h"
#include "data/privatefiles.h"
#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/script.h"

namespace lanyi {

namespace {

const QByteArray kMagic1 = QByteArrayLiteral("LANYIQZB");
const QByteArray kMagic2 = QByteArrayLiteral("LANYIQZ2");
const QByteArray kMagic3 = QByteArrayLiteral("LANYIQZ3");
const QByteArray kMagic4 = QByteArrayLiteral("LANYIQZ4");
const QByteArray kMarker = QByteArrayLiteral("LANYIQZ");  // what all of them begin with
constexpr qint64 kFixed2 = 8 + 4 + 8 + 32;
constexpr qint64 kMaxHeader = 1 << 20;
constexpr qint64 kChunk = 1 << 20;

Refusal notABackup(const QString& path) {
    return Refusal(QStringLiteral("“%1”不是有效的数据备份文件！").arg(path));
}

DbError writeError(const QString& path, int err) {
    return DbError(QStringLiteral("不能写入备份文件“%1”：%2").arg(path, ioErrorText(err)));
}

// The entry at pos when it is intact as far as its header and its length go.
std::optional<BackupEntry> entryAt(QFile& f, qint64 pos, qint64 size) {
    if (!f.seek(pos)) return std::nullopt;
    const QByteArray magic = f.read(8);
    BackupEntry e;
    e.offset = pos;
    QByteArray header;
    if (magic == kMagic2 || magic == kMagic3 || magic == kMagic4) {
        const QByteArray lengths = f.read(12);
        const QByteArray check = f.read(32);
        if (lengths.size() != 12 || check.size() != 32) return std::nullopt;
        const qint64 headerLength = qFromBigEndian<quint32>(lengths.constData());
        const quint64 payloadLength = qFromBigEndian<quint64>(lengths.constData() + 4);
        if (headerLength > kMaxHeader || payloadLength > quint64(size)) return std::nullopt;
        header = f.read(headerLength);
        if (header.size() != headerLength) return std::nullopt;
        if (QCryptographicHash::hash(magic + lengths + header, QCryptographicHash::Sha256) != check)
            return std::nullopt;
        e.format = magic == kMagic4 ? 4 : magic == kMagic3 ? 3 : 2;
        e.payloadSize = qint64(payloadLength);
        e.payloadOffset = pos + kFixed2 + headerLength;
    } else if (magic == kMagic1) {
        // The first format: no checksum of its own, so its header must make sense.
        const QByteArray hl = f.read(4);
        if (hl.size() != 4) return std::nullopt;
        const qint64 headerLength = qFromBigEndian<quint32>(hl.constData());
        if (headerLength > kMaxHeader) return std::nullopt;
        header = f.read(headerLength);
        const QByteArray pl = f.read(8);
        if (header.size() != headerLength || pl.size() != 8) return std::nullopt;
        const quint64 payloadLength = qFromBigEndian<quint64>(pl.constData());
        if (payloadLength > quint64(size)) return std::nullopt;
        e.format = 1;
        e.payloadSize = qint64(payloadLength);
        e.payloadOffset = pos + 8 + 4 + headerLength + 8;
    } else {
        return std::nullopt;
    }
    if (e.payloadOffset + e.payloadSize > size) return std::nullopt;  // cut off while it was written
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(header, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toInt() != e.format) return std::nullopt;
    e.engine = o.value(QStringLiteral("engine")).toString();
    e.database = o.value(QStringLiteral("database")).toString();
    e.date = o.value(QStringLiteral("date")).toString();
    e.remark = o.value(QStringLiteral("remark")).toString();
    e.backupId = o.value(QStringLiteral("backupId")).toInteger();
    e.sha256 = o.value(QStringLiteral("sha256")).toString().toLatin1();
    if (e.format >= 3) {
        // The password is the key: no hash of it is needed or trusted.
        e.entryId = o.value(QStringLiteral("entryId")).toString();
        e.encryption = o.value(QStringLiteral("encryption")).toObject();
        e.encrypted = o.contains(QStringLiteral("encryption"));
    } else {
        e.passwordHash = o.value(QStringLiteral("passwordHash")).toString();
    }
    return e;
}

// The next place at or after from where an entry may begin, or -1.
qint64 nextMarker(QFile& f, qint64 from, qint64 size) {
    for (qint64 pos = from; pos < size;) {
        if (!f.seek(pos)) return -1;
        // Never more than is left: a read allocates what it is asked for,
        // and a damaged file is searched from many places.
        const QByteArray chunk = f.read(std::min(kChunk, size - pos));
        if (chunk.isEmpty()) return -1;
        const qsizetype at = chunk.indexOf(kMarker);
        if (at >= 0) return pos + at;
        if (chunk.size() < kMarker.size()) return -1;
        pos += chunk.size() - (kMarker.size() - 1);  // a marker may straddle two chunks
    }
    return -1;
}

BackupFileScan scan(QFile& f) {
    BackupFileScan s;
    s.size = f.size();
    qint64 pos = 0;
    while (pos < s.size) {
        if (auto e = entryAt(f, pos, s.size)) {
            e->index = int(s.entries.size()) + 1;
            s.entries.append(*e);
            pos = e->end();
            s.intactEnd = pos;
            continue;
        }
        // Damaged or torn: look for the next entry past it.
        const qint64 next = nextMarker(f, pos + 1, s.size);
        const qint64 to = next < 0 ? s.size : next;
        if (!s.damaged.isEmpty() && s.damaged.last().second == pos) {
            s.damaged.last().second = to;
        } else {
            s.damaged.append({pos, to});
        }
        if (next < 0) break;
        pos = next;
    }
    f.seek(0);
    s.ours = s.size == 0 || !s.entries.isEmpty() || f.peek(kMarker.size()) == kMarker;
    return s;
}

int writeAll(int fd, const QByteArray& data) {
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += n;
    }
    return 0;
}

// Copies length bytes from in's position to the descriptor; returns 0 or the
// errno of the failure. The fault step, if any, is reached half-way.
int copyToFd(QIODevice& in, int fd, qint64 length, const char* halfStep = nullptr) {
    bool halfReached = halfStep == nullptr;
    for (qint64 done = 0; done < length || !halfReached;) {
        if (!halfReached && done >= length / 2) {
            halfReached = true;
            if (const int err = faultPoint(halfStep)) return err;
            continue;
        }
        const qint64 until = halfReached ? length : length / 2;
        const QByteArray buf = in.read(std::min(until - done, kChunk));
        if (buf.isEmpty()) return EIO;
        if (const int err = writeAll(fd, buf)) return err;
        done += buf.size();
    }
    return 0;
}

bool sameFile(int fd, const QString& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The backup file, open and locked for this process alone (waiting for
// another process's append or deletion to finish). created: the file was made here.
int lockBackupFile(const QString& path, bool create, bool* created) {
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        *created = false;
        int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
            if (fd < 0 && errno == EEXIST) continue;
            *created = fd >= 0;
        }
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT && !create) return -1;
            throw writeError(path, err);
        }
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int err = errno;
                ::close(fd);
                throw writeError(path, err);
            }
        }
        // A deletion may have put a new file in its place while this one waited.
        if (sameFile(fd, path)) return fd;
        ::close(fd);
    }
}

// Appends one backup under the file's lock. An interrupted backup's tail is
// cut off first; on failure the file is cut back to what it held.
void appendEntry(const QString& path, const QJsonObject& headerFields, const QString& payloadFile) {
    QFile payload(payloadFile);
    if (!payload.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("备份数据不能读取"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&payload);
    QJsonObject fields = headerFields;
    fields.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    payload.seek(0);
    const QByteArray header = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    QByteArray lengths(12, '\0');
    qToBigEndian<quint32>(quint32(header.size()), lengths.data());
    qToBigEndian<quint64>(quint64(payload.size()), lengths.data() + 4);
    const QByteArray head = kMagic4 + lengths;
    const QByteArray entryHead =
        head + QCryptographicHash::hash(head + header, QCryptographicHash::Sha256) + header;

    bool created = false;
    const int fd = lockBackupFile(path, true, &created);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }  // also lets the next appender in
    } closer{fd};
    QFile existing;
    existing.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    const BackupFileScan s = scan(existing);
    existing.close();
    if (!s.ours) throw notABackup(path);
    const qint64 keep = s.intactEnd;
    int err = 0;
    if (s.size > keep && ::ftruncate(fd, keep) != 0) err = errno;
    if (!err && ::lseek(fd, keep, SEEK_SET) < 0) err = errno;
    if (!err) err = writeAll(fd, entryHead);
    if (!err) err = copyToFd(payload, fd, payload.size(), "backup-append-half");
    if (!err && ::fsync(fd) != 0) err = errno;
    if (err) {
        if (::ftruncate(fd, keep) == 0) ::fsync(fd);
        if (created && keep == 0) ::unlink(QFile::encodeName(path).constData());
        throw writeError(path, err);
    }
    if (created) syncFolder(QFileInfo(path).absolutePath());
    faultPoint("backup-synced");
}

// Extracts and checks the payload of an entry.
void extractEntry(const QString& path, const BackupEntry& e, const QString& target) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("不能读取备份文件“%1”").arg(path));
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          kPrivateFileMode);
    if (fd < 0) throw DbError(QStringLiteral("不能写入“%1”：%2").arg(target, ioErrorText(errno)));
    in.seek(e.payloadOffset);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int err = 0;
    for (qint64 left = e.payloadSize; left > 0 && !err;) {
        const QByteArray buf = in.read(std::min(left, kChunk));
        if (buf.isEmpty()) {
            err = EIO;
            break;
        }
        hash.addData(buf);
        err = writeAll(fd, buf);
        left -= buf.size();
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    if (err) throw DbError(QStringLiteral("不能写入“%1”：%2").arg(target, ioErrorText(err)));
    if (hash.result().toHex() != e.sha256) throw Refusal(QStringLiteral("备份文件已损坏，不能恢复！"));
}

// The first bytes of the entry's payload as stored.
QByteArray payloadStart(const QString& path, const BackupEntry& e, qint64 length) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(e.payloadOffset)) {
        throw DbError(QStringLiteral("不能读取备份文件“%1”").arg(path));
    }
    return in.read(std::min(length, e.payloadSize));
}

// A payload in the clear must begin as its engine writes it: a payload that
// is anything else (an encrypted one whose header was edited to say it is
// not) never reaches the engine.
bool payloadIsPlain(const QString& file, const QString& engine) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray start = f.read(16);
    return engine == dialectName(Dialect::SQLite) ? start == QByteArray("SQLite format 3", 16)
                                                  : start.startsWith("PGDMP");
}

// Whether the row names the entry. Entries of the earlier formats carry only
// the number and the moment: a row of that number made at that moment for
// that database, before rows had identifiers. Another catalog's entry may
// carry the same number and moment, never the same identifier.
bool rowNamesEntry(const BackupRecord& r, const BackupEntry& e) {
    if (!r.entryId.isEmpty()) return r.entryId == e.entryId;
    return e.entryId.isEmpty() && e.backupId == r.id && e.date == r.date &&
           e.database.compare(r.database, Qt::CaseInsensitive) == 0;
}

Refusal altered() {
    return Refusal(QStringLiteral("备份文件已损坏或被改动，不能恢复！"));
}

// The identifier of a new entry: a random UUID whose version digit is 8, the
// mark of the current format. An entry of an earlier format, whose payload is
// bound to nothing, cannot pass itself off as one of these by their identifier.
QString newEntryId() {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    id[14] = QLatin1Char('8');
    return id;
}

bool identifierOfCurrentFormat(const QString& id) {
    return id.size() == 36 && id.at(14) == QLatin1Char('8');
}

// What the payload of an entry of the current format is bound to (the
// additional data of its encryption): which entry it is, of which database
// and engine, made when.
QByteArray entryIdentity(int format, const QString& entryId, const QString& database, const QString& engine,
                         const QString& date) {
    return QJsonDocument(QJsonArray{QStringLiteral("岚驿备份"), format, entryId, database, engine, date})
        .toJson(QJsonDocument::Compact);
}

QByteArray entryIdentity(const BackupEntry& e) {
    if (e.format < 4) return {};  // written unbound
    return entryIdentity(e.format, e.entryId, e.database, e.engine, e.date);
}

BackupRecord recordFrom(const QSqlRecord& r) {
    BackupRecord b;
    b.id = r.value(QStringLiteral("ID")).toLongLong();
    b.date = timestampText(r.value(QStringLiteral("备份日期")));
    b.path = fieldText(r, QStringLiteral("路径"));
    b.remark = fieldText(r, QStringLiteral("备注"));
    b.database = fieldText(r, QStringLiteral("数据库"));
    b.entryId = fieldText(r, QStringLiteral("备份标识"));
    b.hasPassword = !fieldText(r, QStringLiteral("还原密码")).isEmpty();
    return b;
}

void checkRemark(const QString& remark) {
    if (remark.size() > BackupService::kMaxRemark) {
        throw Refusal(QStringLiteral("备注不能超过%1个字符！").arg(BackupService::kMaxRemark));
    }
}

Refusal inUse(const QString& database) {
    return Refusal(QStringLiteral("帐套%1正被其他用户使用，不能恢复！请其他用户退出后再试。").arg(database));
}

}  // namespace

QString timestampText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString s = v.toString().left(19);
    s.replace('T', ' ');
    return s;
}

BackupFileScan scanBackupFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能打开备份文件“%1”！").arg(path));
    return scan(f);
}

bool backupPayloadIntact(const QString& path, const BackupEntry& entry) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(entry.payloadOffset)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 left = entry.payloadSize; left > 0;) {
        const QByteArray buf = in.read(std::min(left, kChunk));
        if (buf.isEmpty()) return false;
        hash.addData(buf);
        left -= buf.size();
    }
    if (hash.result().toHex() != entry.sha256) return false;
    if (!entry.encrypted) return true;
    const auto cipher = BackupCipher::fromJson(entry.encryption);
    return cipher && cipher->sizeFits(entry.payloadSize);
}

QList<BackupEntry> readBackupEntries(const QString& path) {
    const BackupFileScan s = scanBackupFile(path);
    if (!s.ours) throw notABackup(path);
    return s.entries;
}

QString BackupService::proposedFile(const QString& folder, const QString& database, const QDate& date) {
    QString name =
        m_catalog.scalar(QStringLiteral("SELECT 帐套名称 FROM 岚驿帐套表 WHERE 数据库名称 = ?"), {database})
            .toString()
            .trimmed();
    if (name.isEmpty()) name = database;
    // A name may hold what no file name may.
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s])"));
    name.replace(unsafe, QStringLiteral("_"));
    return QDir(folder).filePath(
        withExtension(name + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd"))));
}

QString BackupService::withExtension(const QString& path) {
    return path.endsWith(QStringLiteral(".QZB"), Qt::CaseSensitive) ? path : path + QStringLiteral(".QZB");
}

QString BackupService::defaultRemark(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("[备份]");
}

QString BackupService::resolveBackupFile(const QString& raw) {
    const QString path = raw.trimmed();
    if (path.isEmpty()) throw Refusal(QStringLiteral("请输入备份路径"));
    for (const QString& p : {path, withExtension(path)}) {
        if (QFileInfo(p).isFile()) return QFileInfo(p).absoluteFilePath();
    }
    throw Refusal(QStringLiteral("备份文件“%1”不存在！").arg(path));
}

QList<BackupRecord> BackupService::list(const QString& database) {
    QList<BackupRecord> out;
    const QString sql = database.isEmpty()
                            ? QStringLiteral("SELECT * FROM 数据备份表 ORDER BY ID")
                            : QStringLiteral("SELECT * FROM 数据备份表 WHERE 数据库 = ? ORDER BY ID");
    for (const QSqlRecord& r :
         m_catalog.rows(sql, database.isEmpty() ? QVariantList{} : QVariantList{database})) {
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
    // The copy holds the whole books: the engine writes into a file only its owner reads.
    touchPrivateFile(file);
    if (m_admin.engine() == Dialect::SQLite) {
        // An online copy: consistent even while others work in the set.
        auto db = m_admin.openDatabase(database);
        db->exec(QStringLiteral("VACUUM INTO ?"), {file});
        return dialectName(Dialect::SQLite);
    }
    runPgTool(
        m_admin.config(), QStringLiteral("pg_dump"),
        {QStringLiteral("--format=custom"), QStringLiteral("--file"), file, m_admin.physicalName(database)},
        "backup-dumping");
    return dialectName(Dialect::PostgreSQL);
}

qint64 BackupService::reserveId(const QString& date) {
    // An ID drawn now names the backup inside the file; its row is written
    // only once the file is on the disk. A drawn ID is never drawn again.
    Transaction t(m_catalog);
    const qint64 id = m_catalog.insert(
        QStringLiteral("INSERT INTO 数据备份表 (备份日期, 备注) VALUES (?, ?)"), {date, QString()});
    m_catalog.exec(QStringLiteral("DELETE FROM 数据备份表 WHERE ID = ?"), {id});
    t.commit();
    return id;
}

BackupRecord BackupService::backup(const QString& database, const QString& rawPath, const QString& remark,
                                   const QString& restorePassword) {
    if (rawPath.trimmed().isEmpty()) throw Refusal(QStringLiteral("请输入备份路径"));
    checkRemark(remark);
    const QString path = QFileInfo(withExtension(rawPath.trimmed())).absoluteFilePath();
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The copy is made without holding the catalog: another workstation can
    // create sets and back up meanwhile.
    WorkDir work(m_admin.workDataDir());
    const QString dump = work.filePath(QStringLiteral("payload"));
    const QString engine = dumpToFile(database, dump);
    faultPoint("backup-dumped");
    const qint64 id = reserveId(date);
    // Numbers are drawn per catalog, so two catalogs backing up into one file
    // can write the same one: the identifier is what tells entries apart.
    const QString entryId = newEntryId();
    QJsonObject header{{QStringLiteral("format"), 4},          {QStringLiteral("engine"), engine},
                       {QStringLiteral("database"), database}, {QStringLiteral("date"), date},
                       {QStringLiteral("remark"), remark},     {QStringLiteral("backupId"), id},
                       {QStringLiteral("entryId"), entryId}};
    QString hash;
    QString stored = dump;
    if (!restorePassword.isEmpty()) {
        hash = hashPassword(restorePassword);
        const BackupCipher cipher = BackupCipher::fresh();
        QByteArray key = cipher.deriveKey(restorePassword);
        stored = work.filePath(QStringLiteral("payload.enc"));
        try {
            encryptBackupFile(dump, stored, cipher, key, entryIdentity(4, entryId, database, engine, date));
        } catch (...) {
            sodium_memzero(key.data(), size_t(key.size()));
            throw;
        }
        sodium_memzero(key.data(), size_t(key.size()));
        QFile::remove(dump);  // no plain copy lingers
        header.insert(QStringLiteral("encryption"), cipher.toJson());
    }
    appendEntry(path, header, stored);
    m_catalog.exec(
        QStringLiteral("INSERT INTO 数据备份表 (ID, 备份日期, 备注, 路径, 数据库, 还原密码, 备份标识) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, date, remark, path, database, hash.isEmpty() ? QVariant() : QVariant(hash), entryId});
    BackupRecord b;
    b.id = id;
    b.date = date;
    b.path = path;
    b.remark = remark;
    b.database = database;
    b.entryId = entryId;
    b.hasPassword = !hash.isEmpty();
    return b;
}

void BackupService::changeRemark(qint64 id, const QString& remark) {
    checkRemark(remark);
    m_catalog.exec(QStringLiteral("UPDATE 数据备份表 SET 备注 = ? WHERE ID = ?"), {remark, id});
}

bool BackupService::passwordMatches(qint64 id, const QString& password) {
    const QString hash =
        m_catalog.scalar(QStringLiteral("SELECT 还原密码 FROM 数据备份表 WHERE ID = ?"), {id}).toString();
    return hash.isEmpty() || verifyPassword(password, hash);
}

QString BackupService::restoreTarget(const QString& database) {
    const QString name = database.trimmed();
    if (!ServerAdmin::isValidDatabaseName(name))
        throw Refusal(QStringLiteral("数据库名称“%1”无效！").arg(name));
    if (m_admin.isSystemDatabase(name)) {
        const bool catalog = name.compare(m_admin.engine() == Dialect::SQLite ? QStringLiteral("master")
                                                                              : m_admin.config().catalogName,
                                          Qt::CaseInsensitive) == 0;
        throw Refusal(catalog ? QStringLiteral("“%1”是帐套目录，不能用备份替换！").arg(name)
                              : QStringLiteral("“%1”是数据库服务器的系统数据库，不能用备份替换！").arg(name));
    }
    const QVariant listed = m_catalog.scalar(
        QStringLiteral(
            "SELECT 数据库名称 FROM 岚驿帐套表 WHERE LOWER(TRIM(数据库名称)) = LOWER(?) AND 帐套类型 = ?"),
        {name, QStringLiteral("进销存")});
    if (!listed.isValid()) {
        throw Refusal(QStringLiteral("数据库“%1”不是帐套目录中登记的帐套，不能恢复！").arg(name));
    }
    return listed.toString().trimmed();
}

std::optional<BackupRecord> BackupService::recordOf(const BackupEntry& e) {
    if (!e.entryId.isEmpty()) {
        auto r = m_catalog.row(QStringLiteral("SELECT * FROM 数据备份表 WHERE 备份标识 = ?"), {e.entryId});
        if (!r) return std::nullopt;
        return recordFrom(*r);
    }
    const auto rec = record(e.backupId);
    if (!rec || !rowNamesEntry(*rec, e)) return std::nullopt;
    return rec;
}

BackupEntry BackupService::chooseBackup(const QString& database, const QString& path,
                                        const BackupChoice& choice) {
    const QList<BackupEntry> entries = readBackupEntries(path);
    if (choice.position > 0) {
        if (choice.position > entries.size())
            throw Refusal(QStringLiteral("备份文件中没有第%1个备份！").arg(choice.position));
        return entries[choice.position - 1];
    }
    if (!choice.identifier.isEmpty()) {
        for (const BackupEntry& e : entries) {
            if (e.entryId.compare(choice.identifier.trimmed(), Qt::CaseInsensitive) == 0) return e;
        }
        throw Refusal(QStringLiteral("备份文件中没有标识为%1的备份！").arg(choice.identifier.trimmed()));
    }
    if (choice.recorded) {
        // The number is this catalog's: its row says which entry it is.
        const qint64 id = *choice.recorded;
        const auto rec = record(id);
        if (!rec) {
            throw Refusal(
                QStringLiteral("帐套目录中没有备份号为%1的备份！别处做的备份请按备份文件中的位置或标识指定。")
                    .arg(id));
        }
        for (const BackupEntry& e : entries) {
            if (rowNamesEntry(*rec, e)) return e;
        }
        throw Refusal(QStringLiteral("备份文件中没有备份号为%1的备份！").arg(id));
    }
    std::optional<BackupEntry> chosen;
    bool othersOnly = false;
    const QList<BackupRecord> rows = list(QString());
    for (const BackupEntry& e : entries) {
        if (e.database.compare(database.trimmed(), Qt::CaseInsensitive) != 0) continue;
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const BackupRecord& r) { return rowNamesEntry(r, e); })) {
            chosen = e;  // the newest
        } else {
            othersOnly = true;
        }
    }
    if (chosen) return *chosen;
    if (othersOnly) {
        throw Refusal(
            QStringLiteral("备份文件中数据库%1的备份都不是本帐套目录记录的，请按备份文件中的位置或标识"
                           "指定要恢复的备份！")
                .arg(database.trimmed()));
    }
    throw Refusal(QStringLiteral("备份文件中没有数据库%1的备份！").arg(database.trimmed()));
}

BackupEntry BackupService::chooseBackup(const QString& database, const QString& path,
                                        std::optional<qint64> backupId) {
    BackupChoice c;
    c.recorded = backupId;
    return chooseBackup(database, path, c);
}

void BackupService::restore(qint64 id, const QString& password) {
    const auto rec = record(id);
    if (!rec) throw Refusal(QStringLiteral("备份记录不存在！"));
    if (rec->hasPassword && password.isEmpty()) throw Refusal(QStringLiteral("请输入还原密码"));
    if (!passwordMatches(id, password)) throw Refusal(QStringLiteral("还原密码不正确！"));
    const QString path = resolveBackupFile(rec->path);
    restoreEntry(rec->database, path, chooseBackup(rec->database, path, id), password);
}

BackupEntry BackupService::restoreFile(const QString& database, const QString& rawPath,
                                       const BackupChoice& choice, const QString& password) {
    const QString path = resolveBackupFile(rawPath);
    const BackupEntry e = chooseBackup(database, path, choice);
    restoreEntry(database, path, e, password);
    return e;
}

BackupEntry BackupService::restoreFile(const QString& database, const QString& rawPath,
                                       std::optional<qint64> backupId, const QString& password) {
    BackupChoice c;
    c.recorded = backupId;
    return restoreFile(database, rawPath, c, password);
}

void BackupService::restoreEntry(const QString& database, const QString& rawPath, const BackupEntry& entry,
                                 const QString& password) {
    const QString target = restoreTarget(database);
    const QString path = resolveBackupFile(rawPath);
    // The catalog that made the entry holds the password's hash in its row;
    // entries of the second format also in their header, of the third only
    // as the key their payload is encrypted with.
    const auto rec = recordOf(entry);
    QString rowHash;
    if (rec && rec->hasPassword) {
        rowHash = m_catalog.scalar(QStringLiteral("SELECT 还原密码 FROM 数据备份表 WHERE ID = ?"), {rec->id})
                      .toString();
    }
    if ((entry.hasPassword() || !rowHash.isEmpty()) && password.isEmpty()) {
        throw Refusal(QStringLiteral("请输入还原密码"));
    }
    const auto wrong = [] { return Refusal(QStringLiteral("还原密码不正确！")); };
    if (!rowHash.isEmpty() && !verifyPassword(password, rowHash)) throw wrong();
    if (!entry.passwordHash.isEmpty() && !verifyPassword(password, entry.passwordHash)) throw wrong();
    // The row was written with a password the entry no longer has: its header
    // was edited. (Entries of the first format kept it only in the row.)
    if (!rowHash.isEmpty() && entry.format >= 2 && !entry.hasPassword()) throw altered();
    // An identifier only the current format is written with, on an entry of an earlier one.
    if (entry.format < 4 && identifierOfCurrentFormat(entry.entryId)) throw altered();
    if (entry.engine != dialectName(m_admin.engine())) {
        throw Refusal(QStringLiteral("这个备份不是当前数据库服务器类型的备份，不能恢复！"));
    }
    std::optional<BackupCipher> cipher;
    QByteArray key;
    struct Wipe {
        QByteArray& key;
        ~Wipe() { sodium_memzero(key.data(), size_t(key.size())); }
    } wipe{key};
    if (entry.encrypted) {
        cipher = BackupCipher::fromJson(entry.encryption);
        if (!cipher) throw altered();
        key = cipher->deriveKey(password);
        // Only the right password opens the stream's first message, unless
        // that message is what was damaged.
        if (!backupKeyOpens(payloadStart(path, entry, backupStreamPrefix()), key)) {
            if (!backupPayloadIntact(path, entry))
                throw Refusal(QStringLiteral("备份文件已损坏，不能恢复！"));
            // The password is the one the entry's row was written with: the
            // payload is another's, put in with its key settings.
            if (!rowHash.isEmpty()) throw altered();
            throw wrong();
        }
    }
    WorkDir work(m_admin.workDataDir());
    const QString payload = work.filePath(QStringLiteral("payload"));
    if (cipher) {
        const QString stored = work.filePath(QStringLiteral("payload.enc"));
        extractEntry(path, entry, stored);
        try {
            decryptBackupFile(stored, payload, *cipher, key, entryIdentity(entry));
        } catch (const Refusal&) {
            // The bytes are as their checksum says, yet do not open as this
            // entry's: a payload of another entry, or one changed with its checksum.
            throw altered();
        }
        QFile::remove(stored);
    } else {
        extractEntry(path, entry, payload);
    }
    if (!payloadIsPlain(payload, entry.engine)) throw altered();
    faultPoint("restore-extracted");
    if (m_admin.engine() == Dialect::SQLite) {
        restoreSqlite(target, payload);
    } else {
        restorePostgres(target, payload);
    }
}

void BackupService::restoreSqlite(const QString& database, const QString& payloadFile) {
    {
        // A damaged copy, or something else than an account set, never replaces a working database.
        ConnectionParams p;
        p.dialect = Dialect::SQLite;
        p.database = payloadFile;
        Database check(p);
        if (check.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QStringLiteral("ok")) {
            throw Refusal(QStringLiteral("备份文件已损坏，不能恢复！"));
        }
        try {
            if (check.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户表")).toInt() < 1)
                throw DbError(QString());
            check.scalar(QStringLiteral("SELECT COUNT(*) FROM 企业信息表"));
        } catch (const DbError&) {
            throw Refusal(QStringLiteral("这个备份不是帐套的数据，不能恢复！"));
        }
    }
    const QString target = m_admin.sqliteFile(database);
    ExclusiveSetLock lock(target, database);
    // SQLite's own locks: a session of another program (or a connection of
    // this one that holds no lock of ours) keeps the file. They are asked
    // without reading the file, which may be damaged beyond opening.
    if (sqliteFileLocked(target)) throw inUse(database);
    if (const int err = faultPoint("restore-swap")) {
        throw DbError(QStringLiteral("不能替换 %1：%2").arg(target, ioErrorText(err)));
    }
    // The old file goes with its write-ahead log and journal: none of them is
    // ever applied to the new one, nor needed to replace it.
    swapSetFile(target, database, payloadFile);
}

void BackupService::restorePostgres(const QString& database, const QString& payloadFile) {
    m_admin.repairInterruptedWork();
    checkArchiveContents(m_admin.config(), payloadFile);
    const auto lock = m_admin.lockDatabaseWork(database, ServerAdmin::kWorkLockWaitMs);
    if (!lock) throw Refusal(QStringLiteral("帐套%1正在被另一个程序恢复，请稍后再试！").arg(database));
    // Restored beside the old database first, into this program's own tables;
    // the old one is swapped out only when the restore is complete, so a
    // failure leaves it as it was.
    const QString staging =
        ServerAdmin::workDatabaseName(QStringLiteral("rs"), m_admin.physicalName(database));
    m_admin.createDatabase(staging);
    auto dropStaging = [&] {
        try {
            m_admin.dropDatabase(staging);
        } catch (const DbError&) {
            // Dropped at the next start.
        }
    };
    try {
        {
            auto db = m_admin.openDatabase(staging);
            Transaction t(*db);
            runScript(*db, loadScript(QStringLiteral(":/schema/account.sql")));
            t.commit();
        }
        loadArchiveRows(m_admin, payloadFile, staging);
        auto db = m_admin.openDatabase(staging);
        // The rows may come from an older release: they get what its upgrades
        // would have given them, in the current schema they now sit in.
        {
            Transaction t(*db);
            const int fromVersion = storedSchemaVersion(*db);
            if (fromVersion > currentSchemaVersion(SchemaKind::Account)) {
                throw Refusal(QStringLiteral("这个备份是较新版本的程序做的，请先升级程序！"));
            }
            upgradeLoadedRows(*db, SchemaKind::Account, fromVersion);
            t.commit();
        }
        if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM 用户表")).toInt() < 1 ||
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM 企业信息表")).toInt() < 1) {
            throw Refusal(QStringLiteral("这个备份不是帐套的数据，不能恢复！"));
        }
    } catch (...) {
        dropStaging();
        throw;
    }
    if (const int err = faultPoint("restore-swap")) {
        dropStaging();
        throw DbError(QStringLiteral("不能替换数据库 %1：%2").arg(database, ioErrorText(err)));
    }
    const QString old = ServerAdmin::workDatabaseName(QStringLiteral("old"), m_admin.physicalName(database));
    const bool hadTarget = m_admin.databaseExists(database);
    if (hadTarget) {
        for (int attempt = 1;; ++attempt) {
            m_admin.killConnections(database);
            try {
                m_admin.renameDatabase(database, old);
                break;
            } catch (const DbError&) {
                if (attempt < 3) continue;
                dropStaging();
                throw;
            }
        }
    }
    // Killed here, the next start renames the old set back.
    faultPoint("restore-half-swapped");
    try {
        m_admin.renameDatabase(staging, database);
    } catch (...) {
        if (hadTarget) m_admin.renameDatabase(old, database);
        dropStaging();
        throw;
    }
    faultPoint("restore-swapped");
    if (hadTarget) {
        try {
            m_admin.dropDatabase(old);
        } catch (const DbError&) {
            // The restore stands; the next start drops the old copy.
        }
    }
}

QString restoreFailureText(const QString& reason) {
    // The engines' and drivers' texts a restore meets, in the user's words;
    // the engine's own text follows, for whoever has to look further.
    static const struct {
        const char* engine;
        const char* words;
    } known[] = {
        {"database or disk is full", "磁盘空间不足"},
        {"No space left on device", "数据库服务器的磁盘空间不足"},
        {"could not extend file", "数据库服务器的磁盘空间不足"},
        {"file is not a database", "文件不是数据库或已损坏"},
        {"malformed", "数据库文件已损坏"},
        {"disk I/O error", "磁盘读写出错"},
        {"readonly database", "数据库文件是只读的"},
        {"unable to open database file", "不能打开数据库文件"},
        {"database is locked", "帐套正被其他程序使用"},
        {"permission denied", "没有权限"},
        {"being accessed by other users", "帐套正被其他用户使用"},
        {"out of memory", "内存不足"},
        {"Connection refused", "不能连接数据库服务器"},
        {"could not connect", "不能连接数据库服务器"},
        {"Unable to connect", "不能连接数据库服务器"},
        {"server closed the connection", "与数据库服务器的连接中断了"},
        {"terminating connection", "与数据库服务器的连接中断了"},
        {"timeout expired", "数据库服务器没有响应"},
    };
    QString text = reason.trimmed();
    while (text.endsWith(QStringLiteral("()"))) text = text.chopped(2).trimmed();  // the drivers' empty code
    static const QRegularExpression ours(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    if (text.contains(ours)) return QStringLiteral("数据恢复失败！") + text;
    for (const auto& k : known) {
        if (text.contains(QLatin1String(k.engine), Qt::CaseInsensitive)) {
            return QStringLiteral("数据恢复失败！%1（%2）").arg(QString::fromUtf8(k.words), text);
        }
    }
    return text.isEmpty() ? QStringLiteral("数据恢复失败！")
                          : QStringLiteral("数据恢复失败！数据库报告：") + text;
}

bool BackupService::remove(qint64 id) {
    const auto rec = record(id);
    if (!rec) return false;
    bool created = false;
    const int fd = lockBackupFile(rec->path, false, &created);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    QFile in;
    in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    const BackupFileScan s = scan(in);
    if (!s.ours) return false;  // not ours to change
    std::optional<BackupEntry> gone;
    for (const BackupEntry& e : s.entries) {
        if (rowNamesEntry(*rec, e)) gone = e;  // another catalog's entry stays
    }
    if (gone && s.entries.size() == 1) {
        if (::unlink(QFile::encodeName(rec->path).constData()) != 0) return false;
    } else if (gone) {
        // Everything else stays, damaged parts too: the file is written anew
        // without this entry and then put in place of the old one.
        const QString staging = rec->path + QStringLiteral(".tmp");
        const int out = ::open(QFile::encodeName(staging).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
        if (out < 0) return false;
        in.seek(0);
        int err = copyToFd(in, out, gone->offset);
        if (!err && in.seek(gone->end())) err = copyToFd(in, out, s.size - gone->end());
        if (!err && ::fsync(out) != 0) err = errno;
        ::close(out);
        if (err ||
            ::rename(QFile::encodeName(staging).constData(), QFile::encodeName(rec->path).constData()) != 0) {
            QFile::remove(staging);
            return false;
        }
        syncFolder(QFileInfo(rec->path).absolutePath());
    }
    m_catalog.exec(QStringLiteral("DELETE FROM 数据备份表 WHERE ID = ?"), {id});
    return true;
}

}  // namespace lanyi
