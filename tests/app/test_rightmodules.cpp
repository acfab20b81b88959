/*
 * Checks that the modules offered in the rights dialog match, one for one, the names
 * rightModuleNames reports: each carries a category, none is listed twice, and at least two
 * categories exist.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "admin/usersroles.h"
#include "mainwindow/actiontable.h"

using namespace lanyi;

TEST(RightModules, TheRightsDialogOffersExactlyTheModulesTheGateAsksAbout) {
    QStringList offered;
    for (const RightModule& m : rightModules()) {
        offered << m.module;
        EXPECT_FALSE(m.category.isEmpty()) << m.module.toStdString();
    }
    const QSet<QString> list(offered.begin(), offered.end());
    EXPECT_EQ(list.size(), offered.size()) << "a module is listed twice";
    const QStringList asked = rightModuleNames();
    const QSet<QString> gate(asked.begin(), asked.end());
    // Set differences in both directions name any module found on one side only.
    EXPECT_EQ(QStringList((gate - list).values()), QStringList()) << "asked by the gate but never grantable";
    EXPECT_EQ(QStringList((list - gate).values()), QStringList()) << "offered but never asked about";
    EXPECT_GE(rightCategories().size(), 2);
}
