#pragma once
// The navigation panel's sections and buttons. Every button names an action
// of the main window's action table, so it passes the same gate.

#include <QList>
#include <QString>
#include <QStringList>

namespace lanyi {

struct NavButton {
    QString label;    // printed under the picture
    QString action;   // action name in the action table
    QString picture;  // file stem under :/images/nav/
};

struct NavSection {
    int tag = 0;      // the page it shows
    QString caption;  // drawn on the section button
    QString picture;
    // False for the sections of purchasing, sales and finance: shown only
    // while the switch 启用采购、销售与财务功能 shows their menus too.
    bool offered = true;
    QList<NavButton> buttons;
    // The large central picture of a page; empty action when there is none.
    NavButton central;
};

// Offered sections in column order from the top, then the withheld ones.
const QList<NavSection>& navSections();
const NavSection* findNavSection(int tag);
// The flat buttons of the bottom bar (the visible row) and of the banner.
const QList<NavButton>& navBottomButtons();
const NavButton& navLockButton();
const QList<NavButton>& navBannerButtons();

// Every action name the panel uses (buttons, central pictures, bars).
QStringList navigationActionNames();

inline const QString kNavCaption = QStringLiteral("系统导航");

}  // namespace lanyi
