// Chinese whatever the system's locale: a server install runs under
// C.UTF-8, where Qt's calendar would show "December" and Mon…Sun; and the
// calendar of a date box opens from the keyboard without touching the date.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/gui_appsetup.h"
#include "framework/gui_datepopup.h"

using namespace lanyi;

TEST(Locale, TheCalendarIsChineseUnderTheCLocale) {
    QLocale::setDefault(QLocale::c());  // what LANG=C.UTF-8 gives
    useChineseLocale();
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 14));
    calendar.show();
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("十二月"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    // Figures stay as our own formatting writes them: no group separator.
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), QStringLiteral("1234567.50"));
}

TEST(Locale, F4AndAltDownOpenTheCalendarAndLeaveTheDate) {
    installDatePopupKeys(*static_cast<QApplication*>(QCoreApplication::instance()));
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c :
         {Case{"F4", Qt::Key_F4, Qt::NoModifier}, Case{"Alt+Down", Qt::Key_Down, Qt::AltModifier}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* box = new QDateEdit(QDate(2026, 12, 14), &window);
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (new QVBoxLayout(&window))->addWidget(box);
        window.show();
        window.activateWindow();
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(box, c.key, c.modifiers);
        ASSERT_NE(box->calendarWidget(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->calendarWidget()->isVisible(); }, 2000));
        EXPECT_EQ(box->date(), QDate(2026, 12, 14));
        // Enter in the calendar takes the day it shows.
        QTest::keyClick(box->calendarWidget()->focusWidget() ? box->calendarWidget()->focusWidget()
                                                             : box->calendarWidget(),
                        Qt::Key_Right);
        QTest::keyClick(box->calendarWidget()->focusWidget() ? box->calendarWidget()->focusWidget()
                                                             : box->calendarWidget(),
                        Qt::Key_Return);
        EXPECT_EQ(box->date(), QDate(2026, 12, 15));
    }
}
