/*
 * Checks that every action name from registerAllActions, and every name the main window owns, is
 * known to the action-name table. It also checks that registering the misspelt name "actDeaprt"
 * makes misspeltActionNames report exactly that name.
 */
#include <gtest/gtest.h>

#include "app/gui_registerall.h"
#include "framework/gui_host.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/frmmain.h"
#include "support/scopedactions.h"

using namespace lanyi;
using namespace lanyi::test;

TEST(ActionNames, EveryRegisteredAndNavigationNameIsInTheTableAndAMisspeltOneIsCaught) {
    ScopedActions scope;
    registerAllActions(ProgramContext{});
    EXPECT_FALSE(registeredActionNames().isEmpty());
    EXPECT_TRUE(misspeltActionNames().isEmpty()) << misspeltActionNames().join(", ").toStdString();

    registerAction(QStringLiteral("actDeaprt"), [](Session&) {});
    EXPECT_EQ(misspeltActionNames(), QStringList{"actDeaprt"});

    // The main window's own actions are named in the table too.
    TfrmMain main;
    EXPECT_TRUE(unknownActionNames(main.ownActionNames()).isEmpty());
}
