#pragma once
// Locks between processes on files of the data folder, and private folders
// for large temporary files.

#include <QString>
#include <memory>

namespace lanyi {

// The reason of an operating-system error, in the user's words ("磁盘空间不足").
QString ioErrorText(int err);

// SQLite: every process that works in an account set holds a shared lock on
// "<file>.lock" while it has a connection open; a restore takes the lock to
// itself, so that no session has the file open when it is replaced.
class SetLock {
public:
    // This process's hold on the set, shared by all its connections and
    // released with the last handle. Throws DbError while a restore holds the
    // set. A folder where no lock file can be made (read-only) is worked in
    // without one: nothing can be restored there either.
    static std::shared_ptr<void> holdShared(const QString& databaseFile);
};

// The set to this process alone. Its own shared hold is set aside while this
// lives and taken up again afterwards.
class ExclusiveSetLock {
public:
    // Throws Refusal (in use by another session) or DbError (no lock file can be made).
    ExclusiveSetLock(const QString& databaseFile, const QString& database);
    ~ExclusiveSetLock();
    ExclusiveSetLock(const ExclusiveSetLock&) = delete;
    ExclusiveSetLock& operator=(const ExclusiveSetLock&) = delete;

private:
    QString m_file;
    int m_fd = -1;
};

// SQLite: whether any connection (of any program, this one included) has the
// database file open under SQLite's own locks. Reads nothing of the file.
bool sqliteFileLocked(const QString& databaseFile);

// SQLite: puts newFile (on the same file system) in the place of the set's
// database file in steps an interruption cannot leave half done. The old file
// and its companions ("-wal", "-shm", "-journal") are moved into
// "<file>.restoring" first, so that nothing of the old file stays beside the
// new one, and dropped once the new file has the name. Throws DbError with the
// reason, the old set put back. The caller holds the set (ExclusiveSetLock)
// and has made sure no connection has it open.
void swapSetFile(const QString& databaseFile, const QString& database, const QString& newFile);
// Finishes what an interrupted swap left in the data folder: the old set goes
// back while the new file had not taken its name, else it is dropped. Sets a
// running swap holds are left. A line per set put back.
QStringList repairSetSwaps(const QString& dataDir);

// A private folder under "<dataDir>/tmp" for payloads and staging files,
// removed with this object. A folder left by a killed process is removed by
// the next sweep (of any process): a live owner holds a lock on it.
class WorkDir {
public:
    explicit WorkDir(const QString& dataDir);  // throws DbError with the reason
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

    // Removes the folders no live process holds; returns how many.
    static int sweep(const QString& dataDir);

private:
    QString m_path;
    int m_fd = -1;
};

// Flushes a folder's entries (a rename or a new file in it) to the disk.
void syncFolder(const QString& folder);

}  // namespace lanyi
