/*
 * Exercises the navigation panel TfrmDH and its picture buttons: which page shows for each section
 * button, how the trade switch reveals the withheld sections, that each button hands its action
 * name to the callback given to the panel, and how TActiveButton, TActiveCheckBox and
 * TActiveRadioButton pick their pictures and checked states. The panel is built with a lambda that
 * records the action names, so the tests read what would run without any main window.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>
#include <QToolButton>

#include "mainwindow/frmdh.h"
#include "mainwindow/gfx_navpictures.h"
#include "mainwindow/gui_activebutton.h"
#include "mainwindow/navtable.h"

using namespace lanyi;

TEST(NavigationPanel, ASectionShowsItsPageAloneAndWithheldSectionsOnlyWithTheSwitch) {
    QStringList ran;
    // The panel calls this with the action name of each button that is pressed; ran keeps them in
    // the order they arrive.
    TfrmDH nav([&](const QString& a) { ran << a; });
    nav.resize(1000, 700);
    nav.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    EXPECT_EQ(nav.windowTitle(), kNavCaption);
    EXPECT_EQ(nav.currentPage(), 1) << "stock work on top at start";
    EXPECT_TRUE(nav.sectionButton(1)->isChecked());
    // After each click only that section's page is visible and only its button is checked; the
    // last tag, 1, leaves the stock page in front again.
    for (int tag : {4, 2, 5, 12, 1}) {
        QTest::mouseClick(nav.sectionButton(tag), Qt::LeftButton);
        EXPECT_EQ(nav.currentPage(), tag);
        for (int other : {1, 2, 4, 5, 12}) {
            EXPECT_EQ(nav.page(other)->isVisible(), other == tag) << tag << " " << other;
            EXPECT_EQ(nav.sectionButton(other)->isChecked(), other == tag) << tag << " " << other;
        }
    }
    EXPECT_EQ(nav.page(3), nullptr);
    // While withheld, the section buttons are hidden and ShowPage on such a tag leaves page 1 in
    // front.
    for (int tag : {6, 7, 8, 9, 10, 11}) {
        EXPECT_FALSE(nav.sectionButton(tag)->isVisible()) << tag;
        nav.ShowPage(tag);
        EXPECT_EQ(nav.currentPage(), 1) << "no way to a withheld page";
    }
    nav.setTradeSectionsShown(true);
    for (int tag : {6, 7, 8, 9, 10, 11}) {
        ASSERT_TRUE(nav.sectionButton(tag)->isVisible()) << tag;
        QTest::mouseClick(nav.sectionButton(tag), Qt::LeftButton);
        EXPECT_EQ(nav.currentPage(), tag);
        EXPECT_TRUE(nav.page(tag)->isVisible()) << tag;
        // Each revealed page has one button per entry of its section in the navigation table.
        EXPECT_EQ(nav.pageButtons(tag).size(), findNavSection(tag)->buttons.size()) << tag;
    }
    // Switched off while one of them is shown: back to the stock page.
    nav.setTradeSectionsShown(false);
    EXPECT_EQ(nav.currentPage(), 1);
    EXPECT_FALSE(nav.sectionButton(11)->isVisible());
    // Every button of a page runs its action, in the order of the table.
    nav.ShowPage(2);
    QStringList expected;
    for (const NavButton& b : findNavSection(2)->buttons) expected << b.action;
    // Clicking the buttons in page order must produce the actions in table order.
    for (TActiveButton* b : nav.pageButtons(2)) b->click();
    EXPECT_EQ(ran, expected);
    // Without a mouse: Tab to a button, Enter runs it.
    ran.clear();
    TActiveButton* first = nav.pageButtons(2).first();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    // The test waits up to 1000 ms for the name to arrive rather than expecting it right after the
    // key press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }, 1000));
    EXPECT_EQ(ran, QStringList{expected.first()});
    // Tab moves the focus from the first page button to the second.
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), nav.pageButtons(2)[1]);
    // The flat buttons too.
    ran.clear();
    for (QToolButton* t : nav.findChildren<QToolButton*>()) t->click();
    // Every tool button is clicked once: the bottom and banner buttons plus one more, the lock
    // button, whose action is actSysLock.
    EXPECT_EQ(ran.size(), navBottomButtons().size() + navBannerButtons().size() + 1);
    EXPECT_TRUE(ran.contains(QStringLiteral("actSysLock")));
}

TEST(NavigationPanel, PicturesChangeWithTheMouseAndTheEnabledState) {
    // The set comes from the stockin picture scaled to 48x48; the hover and disabled pictures must
    // differ from the normal one, or the comparisons below could not tell them apart.
    const PictureSet pics = makePictureSet(navPicturePath(QStringLiteral("stockin")), QSize(48, 48));
    ASSERT_FALSE(pics.normal.isNull());
    ASSERT_NE(pics.normal.toImage(), pics.hover.toImage());
    ASSERT_NE(pics.normal.toImage(), pics.disabled.toImage());
    TActiveButton b;
    b.setText(QStringLiteral("入库单"));
    b.setPicNormal(pics.normal);
    b.setPicOnMouseIn(pics.hover);
    b.setPicOnMouseDown(pics.down);
    b.setPicDisabled(pics.disabled);
    b.resize(100, 90);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    // Pictures are compared by cacheKey, so the button must hand back the very pixmap it was
    // given, not only one that looks the same.
    const auto same = [](const QPixmap& a, const QPixmap& c) { return a.cacheKey() == c.cacheKey(); };
    QEvent leave(QEvent::Leave);
    // A Leave sent first makes the starting picture independent of where the cursor happens to be.
    QApplication::sendEvent(&b, &leave);  // wherever the platform put the cursor
    EXPECT_TRUE(same(b.currentPicture(), pics.normal));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&b, &enter);
    EXPECT_TRUE(b.MouseInside());
    EXPECT_TRUE(same(b.currentPicture(), pics.hover));
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(same(b.currentPicture(), pics.down));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // After the release the cursor is still inside, so the hover picture comes back, not the
    // normal one.
    EXPECT_TRUE(same(b.currentPicture(), pics.hover));
    QApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.MouseInside());
    EXPECT_TRUE(same(b.currentPicture(), pics.normal));
    b.setEnabled(false);
    // Disabling wins over the mouse: even after an Enter event the disabled picture stays.
    EXPECT_TRUE(same(b.currentPicture(), pics.disabled));
    QApplication::sendEvent(&b, &enter);
    EXPECT_TRUE(same(b.currentPicture(), pics.disabled)) << "no hover while disabled";
    b.setEnabled(true);
    // Enabling again shows the normal picture, as the last event was an Enter sent while disabled.
    EXPECT_TRUE(same(b.currentPicture(), pics.normal));
}

TEST(NavigationPanel, CheckBoxSwapsPictureSetsAndRadioButtonsStayCheckedInTheirGroup) {
    QPixmap off(8, 8), on(8, 8);
    off.fill(Qt::gray);
    on.fill(Qt::blue);
    QWidget parent;
    TActiveCheckBox box(&parent);
    // Each state takes four pictures; here all four are the same pixmap, so the checked state
    // alone decides what is shown.
    box.setUncheckedPictures(off, off, off, off);
    box.setCheckedPictures(on, on, on, on);
    EXPECT_EQ(box.currentPicture().cacheKey(), off.cacheKey());
    box.click();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(box.currentPicture().cacheKey(), on.cacheKey());
    box.click();
    EXPECT_FALSE(box.isChecked());

    // Radio buttons with the same group index uncheck each other; other has index 2 and is checked
    // first so its state can be checked last.
    TActiveRadioButton a(&parent), b(&parent), other(&parent);
    a.setGroupIndex(1);
    b.setGroupIndex(1);
    other.setGroupIndex(2);
    other.setChecked(true);
    a.click();
    EXPECT_TRUE(a.isChecked());
    a.click();
    // Clicking a checked radio button does not toggle it off, unlike the check box above.
    EXPECT_TRUE(a.isChecked()) << "a click leaves a radio button checked";
    b.click();
    EXPECT_TRUE(b.isChecked());
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(other.isChecked()) << "another group is left alone";
}
