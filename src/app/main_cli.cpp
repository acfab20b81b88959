#include <QCoreApplication>
#include <QTextStream>

#include "app/cli.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("lanyi"));
    QCoreApplication::setApplicationName(QStringLiteral("lanyi"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return lanyi::runCli(QCoreApplication::arguments(), out, err);
}
