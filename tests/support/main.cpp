/*
 * Sets up the test program: a Qt application offscreen unless a platform is named, gtest, the
 * engine check and the book types, then runs every test and drops any dialog handlers left after
 * each one.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/booktypes.h"
#include "support/modal.h"
#include "support/testdb.h"

namespace {
// Whatever a test left waiting for a dialog goes with it.
class DropLeftovers : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { lanyi::test::cancelPendingModalHandlers(); }
};
}  // namespace

int main(int argc, char** argv) {
    // Set only when unset, so a run can still choose a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("lanyi-test"));
    QApplication::setApplicationName(QStringLiteral("lanyi-test"));
    ::testing::InitGoogleTest(&argc, argv);
    lanyi::test::checkEnginesConfigured();
    lanyi::registerBookTypes();
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropLeftovers);
    return RUN_ALL_TESTS();
}
