#pragma once
// Files that hold the books or a secret (account-set files, the catalog,
// backups, the counter's crash files, saved passwords) are readable by their
// owner alone, whatever umask the caller runs with: they are made 0600, and
// the folders made for them 0700. Folders that exist already keep their mode.

#include <QString>

namespace lanyi {

inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateDirMode = 0700;

// Like QDir::mkpath, but every folder it makes is 0700. False when the path
// cannot be made (errno tells why).
bool makePrivatePath(const QString& path);

// Makes an empty file of mode 0600 when none is there, so that an engine or a
// tool that then writes it (SQLite, VACUUM INTO, pg_dump) keeps that mode.
// False when it cannot be made.
bool touchPrivateFile(const QString& path);

// The process's umask made 077 for as long as this lives: for files a library
// creates behind our back (SQLite's journals, QSaveFile's temporary file).
class PrivateUmask {
public:
    PrivateUmask();
    ~PrivateUmask();
    PrivateUmask(const PrivateUmask&) = delete;
    PrivateUmask& operator=(const PrivateUmask&) = delete;

private:
    unsigned m_old;
};

}  // namespace lanyi
