/*
 * Checks keyboard navigation on a TfrmBase dialog whose widgets are laid out in the order a, b,
 * memo, ok, tool. Return or keypad Enter in a line edit moves focus to the next control and is
 * swallowed. The plain-text editor keeps Enter as a newline, and Enter presses a focused push
 * button. A tool button is pressed by Enter only after KeyNavigator::pressedByEnter has marked it.
 * Escape closes the dialog as rejected. Each focus check depends on that layout order.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/gui_keynav.h"

using namespace lanyi;

TEST(KeyNavigator, EnterMovesToTheNextControlAndEscCloses) {
    TfrmBase dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* a = new QLineEdit(&dlg);
    auto* b = new QLineEdit(&dlg);
    auto* memo = new QPlainTextEdit(&dlg);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), &dlg);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(memo);
    layout->addWidget(ok);
    bool clicked = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { clicked = true; });
    bool returnPressed = false;
    QObject::connect(a, &QLineEdit::returnPressed, [&] { returnPressed = true; });
    auto* tool = new QToolButton(&dlg);
    tool->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(tool);
    bool toolClicked = false;
    QObject::connect(tool, &QToolButton::clicked, [&] { toolClicked = true; });
    dlg.show();
    // Focus changes and key clicks only take effect once the window is really shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    // The line edit's own returnPressed never fires, so a handler on it would not run.
    EXPECT_FALSE(returnPressed);  // swallowed, not passed on
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(memo->hasFocus());
    // A multi-line editor keeps its Enter.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), "\n");
    // No auto-default button: Enter in a box only moves on ...
    EXPECT_FALSE(ok->autoDefault());
    // Focus goes back to b so that this Return would reach ok only through a default button.
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_FALSE(clicked);
    // ... Enter on a focused push button presses it, whatever it does ...
    ok->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dlg.testAttribute(Qt::WA_KeyboardFocusChange)) << "the focus frame shows";
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_TRUE(clicked);
    // ... a tool button only when it says so.
    tool->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_FALSE(toolClicked);
    // Marks this one tool button as pressable by Enter; the unmarked press above must stay
    // ignored.
    KeyNavigator::pressedByEnter(tool);
    tool->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tool, Qt::Key_Return);
    EXPECT_TRUE(toolClicked);
    // Escape is sent to the dialog itself, not to a child.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
