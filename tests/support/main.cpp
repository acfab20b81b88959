#include <gtest/gtest.h>

#include <QApplication>

#include "app/booktypes.h"
#include "support/testdb.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("lanyi-test"));
    QApplication::setApplicationName(QStringLiteral("lanyi-test"));
    ::testing::InitGoogleTest(&argc, argv);
    lanyi::test::checkEnginesConfigured();
    lanyi::registerBookTypes();
    return RUN_ALL_TESTS();
}
