#pragma once
// What the fuzz targets share: the Qt application object made once, the
// check that turns a broken property into a crash libFuzzer reports, and
// a scratch file for the readers that read only from a path.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property of the reader does not hold: report it and stop, so that
// libFuzzer keeps the input as a finding.
[[noreturn]] inline void broken(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "\n*** property broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void require(bool ok, const char* what, const QString& detail = {}) {
    if (!ok) broken(what, detail);
}

// LANYI_FUZZ_VERBOSE=1: what a target's reader answered, to see what a seed reaches.
inline void say(const QString& text) {
    static const bool verbose = qEnvironmentVariableIsSet("LANYI_FUZZ_VERBOSE");
    if (verbose) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

// Readers that go through QSettings, the SQL drivers or the text codecs want
// the application object; made once for the whole run.
inline void initQt() {
    static int argc = 1;
    static char name[] = "lanyi-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = nullptr;
    if (!app) {
        // Qt's warnings about what an input holds are noise in a run of millions.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        QCoreApplication::setOrganizationName(QStringLiteral("lanyi-fuzz"));
        app = new QCoreApplication(argc, argv);
    }
}

// One file per process, rewritten for every input: on /dev/shm when there
// is one, so that the readers that take a path cost no disk.
inline QString scratchFile(const char* suffix) {
    const QString dir =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/lanyi-fuzz-%2%3").arg(dir).arg(QCoreApplication::applicationPid()).arg(suffix);
}

inline QString writeScratch(const char* suffix, const uint8_t* data, size_t size) {
    const QString path = scratchFile(suffix);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) broken("scratch file", path);
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    return path;
}

}  // namespace fuzz
