#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <optional>

#include "app/cli.h"
#include "app/gfx_clipdf.h"

int main(int argc, char** argv) {
    // Only a PDF needs fonts and a painter; it needs no screen either.
    bool pdf = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        pdf = pdf || a == "--pdf" || a.startsWith("--pdf=");
    }
    if (pdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under cron there is no session and no XDG_RUNTIME_DIR: Qt's GUI side
    // would say so on stderr (into the administrator's mail) and fall back to
    // a shared /tmp/runtime-USER. A folder of this run's own (mkdtemp: 0700,
    // an unguessable name, removed on exit) keeps both the output and /tmp clean.
    std::optional<QTemporaryDir> runtimeDir;
    if (pdf && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir.emplace();
        if (runtimeDir->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
    std::unique_ptr<QCoreApplication> app =
        pdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    if (pdf) lanyi::installCliPdfOutput();
    QCoreApplication::setOrganizationName(QStringLiteral("lanyi"));
    QCoreApplication::setApplicationName(QStringLiteral("lanyi"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = lanyi::runCli(QCoreApplication::arguments(), out, err);
    out.flush();
    err.flush();
    app.reset();  // before its runtime folder goes
    return code;
}
