#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <memory>

#include "app/cli.h"
#include "app/gfx_clipdf.h"

int main(int argc, char** argv) {
    // Only a PDF needs fonts and a painter; it needs no screen either.
    bool pdf = false;
    for (int i = 1; i < argc; ++i) pdf = pdf || QByteArray(argv[i]) == "--pdf";
    if (pdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        pdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    if (pdf) lanyi::installCliPdfOutput();
    QCoreApplication::setOrganizationName(QStringLiteral("lanyi"));
    QCoreApplication::setApplicationName(QStringLiteral("lanyi"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return lanyi::runCli(QCoreApplication::arguments(), out, err);
}
