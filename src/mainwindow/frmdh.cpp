/*
 * Builds the navigation panel: a banner of buttons across the top, a scrolling column of section
 * buttons at the left, one page per section stacked in the same grid cell, and a bottom bar ending
 * in a lock button. Every button stores its action name in the lanyiAction property and, when
 * clicked, hands that name to the runner given to the constructor. ShowPage leaves only the chosen
 * page visible and checks its section. setTradeSectionsShown decides whether sections not offered
 * by default can appear. Both read m_tradeShown, m_current and the page and section maps that the
 * constructor fills.
 */
#include "mainwindow/frmdh.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/gfx_navpictures.h"
#include "mainwindow/gui_activebutton.h"
#include "mainwindow/navtable.h"

namespace lanyi {

namespace {

const QColor kColumn(0x7b, 0xa2, 0xce);  // the section column
const QColor kHover(0xe3, 0xee, 0xfa);
// Picture size in pixels of the page buttons, beside the central picture's 240 by 180.
constexpr int kPicture = 56;
constexpr int kCentralWidth = 240;
constexpr int kCentralHeight = 180;

// How many buttons stand in each row of a page.
QList<int> rowsOf(int tag, int count) {
    switch (tag) {
        case 2:
            return {2, 5, 5, 2};
        case 12:
            return {5, 4, 4};
        default:
            break;
    }
    QList<int> rows;
    for (int left = count; left > 0; left -= 4) rows << qMin(4, left);
    return rows;
}

// Takes the font by value and returns the changed copy; bold defaults to false, so it also clears
// bold on a bold base font.
QFont scaled(QFont f, qreal factor, bool bold = false) {
    f.setPointSizeF(f.pointSizeF() * factor);
    f.setBold(bold);
    return f;
}

}  // namespace

TfrmDH::TfrmDH(ActionRunner runAction, QWidget* parent) : QWidget(parent), m_run(std::move(runAction)) {
    setObjectName(QStringLiteral("TfrmDH"));
    setWindowTitle(kNavCaption);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildBanner());
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // With purchasing, sales and finance shown the column is taller than many
    // screens: it scrolls rather than stretching the window.
    auto* column = m_column = new QScrollArea(this);
    column->setObjectName(QStringLiteral("sectionColumn"));
    column->setFrameShape(QFrame::NoFrame);
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->setWidgetResizable(true);
    column->setWidget(buildSectionColumn());
    // The width is the column's fixed 133 pixels plus the vertical scroll bar's width, leaving
    // room for the bar beside the buttons.
    column->setFixedWidth(column->widget()->width() + column->verticalScrollBar()->sizeHint().width());
    column->setBackgroundRole(QPalette::Window);
    column->setPalette(column->widget()->palette());
    column->setAutoFillBackground(true);
    body->addWidget(column);
    auto* pnl3 = new QWidget(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    auto* stack = new QGridLayout(pnl3);
    stack->setContentsMargins(24, 16, 24, 16);
    // Every page goes into cell (0,0) of the same grid, one on top of another; visibility alone
    // decides which one shows.
    for (const NavSection& s : navSections()) {
        QWidget* p = buildPage(s.tag);
        p->setParent(pnl3);
        stack->addWidget(p, 0, 0);
        m_pages.insert(s.tag, p);
    }
    body->addWidget(pnl3, 1);
    outer->addLayout(body, 1);
    outer->addWidget(buildBottomBar());
    // Until this call all pages are visible at once in that cell; section 1 is the starting page.
    ShowPage(1);
    // Checked here as well because ShowPage leaves the section unchecked when it refuses the page.
    // A section with tag 1 must exist.
    m_sections.value(1)->setChecked(true);
}

QWidget* TfrmDH::buildBanner() {
    auto* pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(65);
    // The banner's style sheet also styles the tool buttons of its child pnl5 by object name, so
    // pnl5 must keep that name.
    pnl1->setStyleSheet(QStringLiteral(
        "#pnl1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2a5faa, stop:1 #7ba2ce); }"
        "#pnl1 QLabel { color: white; }"
        "#pnl5 QToolButton { color: white; background: rgba(255,255,255,40); border: 1px solid "
        "rgba(255,255,255,90);"
        " border-radius: 3px; }"
        "#pnl5 QToolButton:hover { background: rgba(255,255,255,80); }"
        "#pnl5 QToolButton:focus { border: 1px solid white; }"));
    auto* row = new QHBoxLayout(pnl1);
    row->setContentsMargins(20, 0, 16, 8);
    auto* title = new QLabel(QStringLiteral("岚驿库管2009"), pnl1);
    title->setFont(scaled(font(), 1.7, true));
    row->addWidget(title, 0, Qt::AlignVCenter);
    auto* sub = new QLabel(kNavCaption, pnl1);
    sub->setFont(scaled(font(), 1.1));
    row->addSpacing(12);
    row->addWidget(sub, 0, Qt::AlignVCenter);
    row->addStretch();
    auto* pnl5 = new QWidget(pnl1);
    pnl5->setObjectName(QStringLiteral("pnl5"));
    auto* buttons = new QHBoxLayout(pnl5);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    for (const NavButton& b : navBannerButtons()) {
        auto* t = new QToolButton(pnl5);
        t->setText(b.label);
        t->setAutoRaise(true);
        t->setMinimumSize(74, 22);
        t->setProperty("lanyiAction", b.action);
        // The action name is copied into the lambda, so a click does not read the navigation table
        // again.
        connect(t, &QToolButton::clicked, this, [this, a = b.action] { m_run(a); });
        buttons->addWidget(t);
    }
    row->addWidget(pnl5, 0, Qt::AlignBottom);
    return pnl1;
}

QWidget* TfrmDH::buildSectionColumn() {
    auto* pnl2 = new QWidget(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    // This fixed width is the figure the scroll area's width is derived from.
    pnl2->setFixedWidth(133);
    pnl2->setAutoFillBackground(true);
    QPalette pal = pnl2->palette();
    pal.setColor(QPalette::Window, kColumn);
    pnl2->setPalette(pal);
    auto* col = new QVBoxLayout(pnl2);
    col->setContentsMargins(8, 16, 8, 16);
    col->setSpacing(8);
    for (const NavSection& s : navSections()) {
        auto* r = new TActiveRadioButton(pnl2);
        r->setText(s.caption);
        r->setGroupIndex(1);
        r->setCaptionBelow(true);
        r->setTextColour(Qt::white);
        r->setHoverColour(QColor(255, 255, 255, 60));
        r->setFont(scaled(font(), 1.05, true));
        const PictureSet pics = makePictureSet(navPicturePath(s.picture), QSize(34, 34), devicePixelRatioF());
        r->setUncheckedPictures(pics.normal, pics.hover, pics.down, pics.disabled);
        // The checked state uses the hover picture as its normal one, so the current section looks
        // highlighted without the mouse over it.
        r->setCheckedPictures(pics.hover, pics.hover, pics.down, pics.disabled);
        r->setProperty("lanyiTag", s.tag);
        connect(r, &QAbstractButton::clicked, this, [this, tag = s.tag] { ShowPage(tag); });
        col->addWidget(r);
        m_sections.insert(s.tag, r);
        // Sections not offered start hidden and appear only after setTradeSectionsShown(true).
        r->setVisible(s.offered);
    }
    col->addStretch();
    return pnl2;
}

// Builds one page button: label under the picture, the same label as tooltip, pictures of size by
// size pixels at the screen's pixel ratio, and a click that runs action.
TActiveButton* TfrmDH::pictureButton(const QString& label, const QString& action, const QString& picture,
                                     int size, QWidget* parent) {
    auto* b = new TActiveButton(parent);
    b->setText(label);
    b->setToolTip(label);
    b->setCaptionBelow(true);
    b->setHoverColour(kHover);
    const PictureSet pics = makePictureSet(navPicturePath(picture), QSize(size, size), devicePixelRatioF());
    b->setPicNormal(pics.normal);
    b->setPicOnMouseIn(pics.hover);
    b->setPicOnMouseDown(pics.down);
    b->setPicDisabled(pics.disabled);
    b->setMinimumWidth(118);
    b->setProperty("lanyiAction", action);
    connect(b, &QAbstractButton::clicked, this, [this, action] { m_run(action); });
    return b;
}

QWidget* TfrmDH::buildPage(int tag) {
    // The section is used without a null check, so tag must be one from navSections, as the
    // constructor passes.
    const NavSection* s = findNavSection(tag);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnldh%1").arg(tag));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(s->caption, page);
    heading->setFont(scaled(font(), 1.4, true));
    heading->setStyleSheet(
        QStringLiteral("QLabel { color: #2a5faa; border-bottom: 2px solid #7ba2ce; padding-bottom: 4px; }"));
    v->addWidget(heading);
    v->addSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    if (!s->central.action.isEmpty()) {
        // Buttons in two columns around the large central picture.
        auto* central = new TActiveButton(page);
        central->setText(QString());
        central->setToolTip(s->central.label);
        central->setAccessibleName(s->central.label);
        central->setHoverColour(kHover);
        central->setProperty("lanyiAction", s->central.action);
        central->setObjectName(QStringLiteral("centralPicture"));
        const PictureSet pics = makePictureSet(navPicturePath(s->central.picture),
                                               QSize(kCentralWidth, kCentralHeight), devicePixelRatioF());
        central->setPicNormal(pics.normal);
        central->setPicOnMouseIn(pics.hover);
        central->setPicOnMouseDown(pics.down);
        central->setAutoSize(true);
        central->setFixedSize(kCentralWidth, kCentralHeight);
        connect(central, &QAbstractButton::clicked, this, [this, a = s->central.action] { m_run(a); });
        // Buttons fill column 0 top to bottom, then column 2. With 7 buttons half is 4: buttons
        // 0–3 sit in rows 0–3 of column 0, buttons 4–6 in rows 0–2 of column 2, and the central
        // picture spans rows 0–3 of column 1.
        const int half = (s->buttons.size() + 1) / 2;
        for (int i = 0; i < s->buttons.size(); ++i) {
            const NavButton& b = s->buttons[i];
            grid->addWidget(pictureButton(b.label, b.action, b.picture, kPicture, page), i % half,
                            i < half ? 0 : 2);
        }
        grid->addWidget(central, 0, 1, half, 1, Qt::AlignCenter);
        grid->setColumnMinimumWidth(1, kCentralWidth + 40);
    } else {
        // Rows follow rowsOf; the i bound stops the loop when the buttons run out before the slots
        // do.
        const QList<int> rows = rowsOf(tag, int(s->buttons.size()));
        int i = 0;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r] && i < s->buttons.size(); ++c, ++i) {
                const NavButton& b = s->buttons[i];
                grid->addWidget(pictureButton(b.label, b.action, b.picture, kPicture, page), r, c);
            }
        }
    }
    auto* h = new QHBoxLayout;
    h->addLayout(grid);
    // The stretch keeps the grid at its own width at the left, and the stretch added to v keeps
    // the page at the top.
    h->addStretch();
    v->addLayout(h);
    v->addStretch();
    return page;
}

QWidget* TfrmDH::buildBottomBar() {
    auto* pnl4 = new QWidget(this);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    pnl4->setFixedHeight(65);
    pnl4->setStyleSheet(
        QStringLiteral("#pnl4 { background: #eef3f8; border-top: 1px solid #c9d6e3; }"
                       "#pnl4 QToolButton { background: white; border: 1px solid #b7c7d8; border-radius: "
                       "3px; color: #2a5faa; }"
                       "#pnl4 QToolButton:hover { background: #e3eefa; }"
                       "#pnl4 QToolButton:focus { border: 1px solid #2a5faa; }"));
    auto* row = new QHBoxLayout(pnl4);
    row->setContentsMargins(145, 0, 16, 0);
    row->setSpacing(8);
    for (const NavButton& b : navBottomButtons()) {
        auto* t = new QToolButton(pnl4);
        t->setText(b.label);
        t->setFixedSize(105, 25);
        t->setProperty("lanyiAction", b.action);
        connect(t, &QToolButton::clicked, this, [this, a = b.action] { m_run(a); });
        row->addWidget(t);
    }
    row->addStretch();
    // Added after the stretch, the lock button sits at the right end and shows only the normal
    // state of its picture beside its text.
    const NavButton& lock = navLockButton();
    auto* l = new QToolButton(pnl4);
    l->setObjectName(QStringLiteral("btnLock"));
    l->setText(lock.label);
    l->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const PictureSet pics = makePictureSet(navPicturePath(lock.picture), QSize(28, 28), devicePixelRatioF());
    l->setIcon(QIcon(pics.normal));
    l->setIconSize(QSize(28, 28));
    l->setFixedSize(120, 40);
    l->setProperty("lanyiAction", lock.action);
    connect(l, &QToolButton::clicked, this, [this, a = lock.action] { m_run(a); });
    row->addWidget(l);
    return pnl4;
}

void TfrmDH::ShowPage(int k) {
    // Ignored for a tag with no page. A section not offered is also ignored while trade sections
    // are hidden, so its page cannot be brought up by tag.
    if (!m_pages.contains(k)) return;
    const NavSection* s = findNavSection(k);
    if (!s->offered && !m_tradeShown) return;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) it.value()->setVisible(it.key() == k);
    m_current = k;
    if (auto* r = m_sections.value(k)) {
        r->setChecked(true);
        // Scrolls the column so the checked section is in view when the column is taller than the
        // window.
        if (m_column) m_column->ensureWidgetVisible(r);
    }
}

void TfrmDH::setTradeSectionsShown(bool on) {
    // Set before the ShowPage(1) below, so that call is judged with the new setting; if the
    // current page's section is not offered, the panel falls back to section 1.
    m_tradeShown = on;
    for (const NavSection& s : navSections()) {
        if (auto* r = m_sections.value(s.tag)) r->setVisible(s.offered || on);
    }
    if (!on && !findNavSection(m_current)->offered) ShowPage(1);
}

// Returns the picture buttons on section k's page without the central picture; findChildren
// searches every descendant of the page, and an unknown k gives an empty list.
QList<TActiveButton*> TfrmDH::pageButtons(int k) const {
    QList<TActiveButton*> result;
    if (QWidget* p = m_pages.value(k)) {
        for (TActiveButton* b : p->findChildren<TActiveButton*>()) {
            if (b->objectName() != QLatin1String("centralPicture")) result << b;
        }
    }
    return result;
}

}  // namespace lanyi
