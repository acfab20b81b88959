/*
 * Creates folders and files with owner-only modes through the POSIX calls directly, and narrows
 * the process umask for the lifetime of a scope.
 */
#include "data/privatefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace lanyi {

bool makePrivatePath(const QString& path) {
    if (path.isEmpty()) return false;
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(abs).isDir()) return true;
    // Down from the first folder that is missing, so that each one made is 0700.
    QString prefix;
    // For "/srv/a/b" the parts are "", "srv", "a" and "b": the empty first part only yields the
    // leading "/", and mkdir is tried on "/srv", "/srv/a" and "/srv/a/b" in turn. EEXIST passes
    // over folders already there and leaves their mode alone.
    const QStringList parts = abs.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        prefix += part;
        if (prefix.isEmpty() || part.isEmpty()) {
            prefix += QLatin1Char('/');
            continue;
        }
        const QByteArray name = QFile::encodeName(prefix);
        if (::mkdir(name.constData(), kPrivateDirMode) != 0 && errno != EEXIST) return false;
        prefix += QLatin1Char('/');
    }
    // Still false when the last part exists as a plain file, because mkdir then only reported
    // EEXIST.
    return QFileInfo(abs).isDir();
}

bool touchPrivateFile(const QString& path) {
    // Without O_TRUNC an existing file keeps its content and its mode; the mode applies only when
    // the file is made.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

PrivateUmask::PrivateUmask() : m_old(::umask(077)) {}
PrivateUmask::~PrivateUmask() {
    ::umask(mode_t(m_old));
}

}  // namespace lanyi
