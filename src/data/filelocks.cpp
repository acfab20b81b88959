#include "data/filelocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "data/database.h"
#include "data/faultpoint.h"
#include "data/privatefiles.h"
#include "data/refusal.h"

namespace lanyi {

QString ioErrorText(int err) {
    switch (err) {
        case ENOSPC:
            return QStringLiteral("磁盘空间不足");
        case EDQUOT:
            return QStringLiteral("超出磁盘配额");
        case EACCES:
        case EPERM:
            return QStringLiteral("没有写入权限");
        case EROFS:
            return QStringLiteral("磁盘是只读的");
        case ENOENT:
            return QStringLiteral("文件夹不存在");
        case ENOTDIR:
            return QStringLiteral("路径中有一部分不是文件夹");
        case EISDIR:
            return QStringLiteral("这是一个文件夹");
        default:
            return QString::fromLocal8Bit(std::strerror(err));
    }
}

namespace {

QByteArray lockPath(const QString& databaseFile) {
    return QFile::encodeName(databaseFile + QStringLiteral(".lock"));
}

// The lock file, made if missing; -1 with errno when it cannot be opened at all.
int openLockFile(const QString& databaseFile) {
    const QByteArray p = lockPath(databaseFile);
    int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

struct Hold {
    QString file;
    int fd = -1;
    ~Hold();
};

// Never destroyed: connections held by other statics may close after it would be.
QHash<QString, std::weak_ptr<Hold>>& holds() {
    static auto* h = new QHash<QString, std::weak_ptr<Hold>>;
    return *h;
}

Hold::~Hold() {
    if (fd >= 0) ::close(fd);
    holds().remove(file);
}

// A shared lock on a fresh descriptor, or -1.
int takeShared(const QString& databaseFile) {
    const int fd = openLockFile(databaseFile);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

}  // namespace

std::shared_ptr<void> SetLock::holdShared(const QString& databaseFile) {
    if (auto h = holds().value(databaseFile).lock()) return h;
    const int fd = takeShared(databaseFile);
    if (fd == -2) {
        throw DbError(
            QStringLiteral("帐套%1正在恢复，请稍后再试！").arg(QFileInfo(databaseFile).completeBaseName()));
    }
    auto h = std::make_shared<Hold>();
    h->file = databaseFile;
    h->fd = fd;  // -1: a folder without a lock file
    holds().insert(databaseFile, h);
    return h;
}

ExclusiveSetLock::ExclusiveSetLock(const QString& databaseFile, const QString& database)
    : m_file(databaseFile) {
    // The process's own hold would stand in the way of its own restore.
    auto own = holds().value(databaseFile).lock();
    if (own && own->fd >= 0) {
        ::close(own->fd);
        own->fd = -1;
    }
    const int fd = openLockFile(databaseFile);
    const int err = errno;
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return;
    }
    if (fd >= 0) ::close(fd);
    if (own) own->fd = takeShared(databaseFile);
    if (fd < 0) {
        throw DbError(
            QStringLiteral("不能写入“%1”：%2").arg(QFileInfo(databaseFile).absolutePath(), ioErrorText(err)));
    }
    throw Refusal(QStringLiteral("帐套%1正被其他用户使用，不能恢复！请其他用户退出后再试。").arg(database));
}

ExclusiveSetLock::~ExclusiveSetLock() {
    ::close(m_fd);
    if (auto own = holds().value(m_file).lock(); own && own->fd < 0) own->fd = takeShared(m_file);
}

bool sqliteFileLocked(const QString& databaseFile) {
    const int fd = ::open(QFile::encodeName(databaseFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The bytes SQLite locks (pending, reserved, shared) in every database
    // file; a connection in WAL mode holds its shared lock while it is open.
    // An open-file-description probe sees the locks of this process too.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000;
    probe.l_len = 512;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    if (locked) {
        // Closing a descriptor frees every lock the process holds on the file,
        // another connection's of this process included: this one stays open.
        static QList<int> kept;
        kept.append(fd);
        return true;
    }
    ::close(fd);
    return false;
}

namespace {

const QStringList& setCompanions() {
    static const QStringList s{QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                               QStringLiteral("-journal")};
    return s;
}

QString asideFolder(const QString& databaseFile) {
    return databaseFile + QStringLiteral(".restoring");
}

int renameFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

DbError swapError(const QString& database, int err) {
    return DbError(QStringLiteral("不能替换帐套%1的数据库文件：%2").arg(database, ioErrorText(err)));
}

// What a swap moved aside: while the new file has not taken the name, the old
// set goes back; afterwards it is dropped. True when the old set went back.
bool settleSwap(const QString& databaseFile, const QString& database) {
    const QDir aside(asideFolder(databaseFile));
    if (!aside.exists()) return false;
    const QString folder = QFileInfo(databaseFile).absolutePath();
    bool putBack = false;
    if (QFile::exists(aside.filePath(QStringLiteral("new.db")))) {
        for (const QString& suffix : setCompanions()) {
            const QString moved = aside.filePath(QStringLiteral("old.db") + suffix);
            if (!QFile::exists(moved)) continue;
            if (QFile::exists(databaseFile + suffix)) throw swapError(database, EEXIST);
            if (const int err = renameFile(moved, databaseFile + suffix)) throw swapError(database, err);
            putBack = true;
        }
        syncFolder(folder);
    }
    QDir(aside.path()).removeRecursively();
    syncFolder(folder);
    return putBack;
}

}  // namespace

void swapSetFile(const QString& databaseFile, const QString& database, const QString& newFile) {
    settleSwap(databaseFile, database);  // what an interrupted swap left comes first
    const QString folder = QFileInfo(databaseFile).absolutePath();
    const QDir aside(asideFolder(databaseFile));
    if (::mkdir(QFile::encodeName(aside.path()).constData(), 0700) != 0) throw swapError(database, errno);
    try {
        // The new file waits inside the folder: its presence there says the
        // old set must come back when the work stops before the last step.
        if (const int err = renameFile(newFile, aside.filePath(QStringLiteral("new.db"))))
            throw swapError(database, err);
        syncFolder(aside.path());
        for (const QString& suffix : setCompanions()) {
            if (!QFile::exists(databaseFile + suffix)) continue;
            if (const int err =
                    renameFile(databaseFile + suffix, aside.filePath(QStringLiteral("old.db") + suffix)))
                throw swapError(database, err);
        }
        syncFolder(folder);
        if (const int err = faultPoint("restore-set-aside")) throw swapError(database, err);
        if (const int err = renameFile(aside.filePath(QStringLiteral("new.db")), databaseFile))
            throw swapError(database, err);
        syncFolder(folder);
    } catch (...) {
        try {
            settleSwap(databaseFile, database);
        } catch (const DbError&) {
            // Put back at the next start.
        }
        throw;
    }
    faultPoint("restore-swapped");
    try {
        settleSwap(databaseFile, database);
    } catch (const DbError&) {
        // The restore stands; the old files go at the next start.
    }
}

QStringList repairSetSwaps(const QString& dataDir) {
    QStringList done;
    const QDir dir(dataDir);
    for (const QString& name : dir.entryList({QStringLiteral("*.db.restoring")},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString file = dir.filePath(name.chopped(int(QStringLiteral(".restoring").size())));
        const QString database = QFileInfo(file).completeBaseName();
        try {
            // A swap that is still running holds the set.
            ExclusiveSetLock lock(file, database);
            if (settleSwap(file, database)) {
                done << QStringLiteral("帐套数据库 %1 已恢复为中断的数据恢复之前的状态").arg(database);
            }
        } catch (const std::exception&) {
            // Tried again at the next start.
        }
    }
    return done;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

QString workRoot(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("tmp"));
}

bool sameInode(int fd, const QString& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

WorkDir::WorkDir(const QString& dataDir) {
    const QString root = workRoot(dataDir);
    sweep(dataDir);
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!makePrivatePath(root)) {
            const int err = errno;
            throw DbError(
                QStringLiteral("不能创建临时文件夹“%1”：%2").arg(root, ioErrorText(err ? err : EACCES)));
        }
        const QString path = QStringLiteral("%1/w%2-%3")
                                 .arg(root)
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->bounded(100000000u));
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
            const int err = errno;
            if (err == EEXIST) continue;
            throw DbError(QStringLiteral("不能创建临时文件夹“%1”：%2").arg(root, ioErrorText(err)));
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A sweep of another process may take a folder between its making and its locking.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameInode(fd, path)) {
            m_path = path;
            m_fd = fd;
            return;
        }
        if (fd >= 0) ::close(fd);
    }
    throw DbError(QStringLiteral("不能创建临时文件夹“%1”").arg(root));
}

WorkDir::~WorkDir() {
    QDir(m_path).removeRecursively();
    if (m_fd >= 0) ::close(m_fd);
}

int WorkDir::sweep(const QString& dataDir) {
    const QDir root(workRoot(dataDir));
    int removed = 0;
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = root.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody alive holds it: what a killed process left behind.
            if (QDir(path).removeRecursively()) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace lanyi
