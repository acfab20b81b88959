/*
 * The program's main window, with its menus built from the action table, a six-panel status bar,
 * and a tab strip and window menu kept in step with the windows of the MDI area. Every menu item
 * goes through runAction. It checks the module right and the book-state refusals, runs the
 * window's own work from m_own or the registered handler, then updates the status panels and the
 * home page. Each child window is recorded in m_entries under a stable tab id. While the frame
 * itself moves the current tab, m_syncing is set so that onTabChanged does not activate a window
 * in return. The log-in runs once, queued after the first show.
 */
#include "mainwindow/frmmain.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmdh.h"
#include "mainwindow/frmhelp.h"
#include "mainwindow/frmhome.h"
#include "mainwindow/helpindex.h"
#include "mainwindow/mainstate.h"
#include "mainwindow/navtable.h"
#include "reports/homepage.h"

namespace lanyi {

namespace {

// Colours of the frame (the tab strip turns blue while the navigation panel is in front).
const QColor kFrame(0xea, 0xea, 0xea);
// Used only while tab index 0 is current, which is the navigation panel's tab as long as it is the
// first child opened.
const QColor kStrip(0x7b, 0xa2, 0xce);
// The dynamic property under which showChildWindow stores each window's tab id on the window
// itself.
constexpr const char* kTabIdProperty = "lanyiTabId";

// invokeHandler shows this when an action has no registration, no handler or procedure, or no
// session.
QString notAvailableMessage(const ActionDef& a) {
    return QStringLiteral("“%1”功能暂未开放。").arg(plainCaption(a.caption));
}

// A DbError gives its own message text; any other exception gives what(), read as UTF-8.
QString errorText(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("岚驿库管2009"));
    setObjectName(QStringLiteral("frmMain"));
    // The program's icon, as in the desktop menu; the child windows take it too
    // (instead of the toolkit's logo in the corner).
    setWindowIcon(QIcon(QStringLiteral(":/images/lanyi.svg")));
    // The frame's background gets the same colour as the MDI area's background.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFrame);
    setPalette(pal);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_tabs = new QTabBar(central);
    m_tabs->setObjectName(QStringLiteral("rtab"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(true);
    // Without auto-fill the tab bar would not paint the Window colour that colourTabStrip sets in
    // its palette.
    m_tabs->setAutoFillBackground(true);
    v->addWidget(m_tabs);
    m_mdi = new QMdiArea(central);
    m_mdi->setBackground(kFrame);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Stretch 1 gives the MDI area all the height the tab strip leaves.
    v->addWidget(m_mdi, 1);
    setCentralWidget(central);

    // This must run before the first showChildWindow, because that call adds to m_windowMenu and
    // m_windowGroup, which buildMenus sets up.
    buildMenus();
    buildStatusBar();
    registerOwnActions();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TfrmMain::onSubWindowActivated);
    connect(m_tabs, &QTabBar::currentChanged, this, &TfrmMain::onTabChanged);

    // This is the default end of the program used by invokeHandler for an action whose behaviour
    // ends the program. setTerminateHandler replaces it.
    m_terminate = [this] {
        close();
        QCoreApplication::exit(0);
    };

    // The destructor clears this registration only if this window still holds it.
    setChildHost(this);
    setHelpHandler([this](const QString& topic) {
        // A modal dialog would block the main window's help window.
        if (QApplication::activeModalWidget()) {
            showOwnHelpWindow(topic);
            return;
        }
        TfrmHelp* h = helpWindow();
        h->showTopic(topic);
        h->show();
        h->raise();
        h->activateWindow();
    });
    installHelpKey(this);
    // Panel 0 is rewritten with the new user's name whenever the handler is called and a session
    // exists.
    setUserChangedHandler([this] {
        if (session()) setPanel(0, operatorText(session()->user().UserName, true));
    });

    // The navigation panel is the first child, so it always owns tab 0.
    m_nav = new TfrmDH([this](const QString& name) { runAction(name); });
    // Tab ids count from 0, so the navigation panel gets id 0 and the first tab index.
    showChildWindow(m_nav, QStringLiteral("TfrmDH"));
    resize(1100, 760);
}

TfrmMain::~TfrmMain() {
    // Children still open when the program ends close as if closed by hand.
    closeEntries(false);
    if (childHost() == this) setChildHost(nullptr);
    setHelpHandler({});
    setUserChangedHandler({});
    // The children go before the registries they report to.
    for (Entry& e : m_entries) {
        // Windows destroyed after this point can no longer call unregister on a frame that is
        // being torn down.
        if (e.window) disconnect(e.window, nullptr, this, nullptr);
    }
    disconnect(m_mdi, nullptr, this, nullptr);
    disconnect(m_tabs, nullptr, this, nullptr);
    // The help window is created without a parent in helpWindow, so it is deleted here by hand.
    delete m_help;
}

// ---- menu ----------------------------------------------------------------

QMenu* TfrmMain::ensureMenu(const QString& path) {
    // Menus are cached by full path and built from the root down. For "A/B/C", the call ensures
    // "A/B" (and through it "A"), then adds "C" under it with the object name "A/B/C".
    if (QMenu* m = m_menus.value(path)) return m;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString title = path.mid(slash + 1);
    QMenu* m = nullptr;
    if (slash < 0) {
        m = menuBar()->addMenu(title);
    } else {
        m = ensureMenu(path.left(slash))->addMenu(title);
    }
    m->setObjectName(path);
    // Hidden menus start invisible; applyTradeSwitch shows them later.
    if (hiddenMenus().contains(path)) m->menuAction()->setVisible(false);
    m_menus.insert(path, m);
    return m;
}

void TfrmMain::buildMenus() {
    // An action with an empty menuPath is still created and registered, so runAction and action()
    // reach it, but no menu shows it.
    for (const ActionDef& a : actionTable()) {
        if (a.isSeparator()) {
            ensureMenu(a.menuPath)->addSeparator();
            continue;
        }
        auto* act = new QAction(a.caption, this);
        act->setObjectName(a.name);
        act->setVisible(a.visible);
        connect(act, &QAction::triggered, this, [this, name = a.name] { runAction(name); });
        m_actions.insert(a.name, act);
        if (!a.menuPath.isEmpty()) ensureMenu(a.menuPath)->addAction(act);
    }
    m_windowMenu = m_menus.value(kWindowMenu);
    // The group is exclusive, so only one open window's item is checked at a time.
    m_windowGroup = new QActionGroup(this);
    m_windowGroup->setExclusive(true);
}

Session* TfrmMain::session() const {
    // This is null without a data module or while it is not connected, and every caller checks for
    // that.
    return m_dm && m_dm->connected() ? &m_dm->session() : nullptr;
}

void TfrmMain::applyTradeSwitch(bool on) {
    // Only the menus in hiddenMenus and the actions the table marks as not visible follow the
    // switch; actions the table shows stay visible either way.
    for (const QString& path : hiddenMenus()) {
        if (QMenu* m = m_menus.value(path)) m->menuAction()->setVisible(on);
    }
    for (const ActionDef& a : actionTable()) {
        if (a.isSeparator() || a.visible) continue;
        if (QAction* act = m_actions.value(a.name)) act->setVisible(on);
    }
    if (m_nav) m_nav->setTradeSectionsShown(on);
}

void TfrmMain::RefreshGoLiveMenu() {
    if (!session()) return;
    if (QAction* a = m_actions.value(mainitem::GoLive)) a->setText(goLiveCaption(session()->db()));
}

// ---- status bar ------------------------------------------------------------

void TfrmMain::buildStatusBar() {
    // Panels 0 to 5 hold the user, account set, system date, year, period and book state. Only the
    // last one stretches over the remaining width.
    const int widths[] = {150, 200, 200, 100, 100, 50};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("panel%1").arg(i));
        l->setMinimumWidth(widths[i]);
        l->setContentsMargins(4, 0, 4, 0);
        statusBar()->addWidget(l, i == 5 ? 1 : 0);
        m_panels << l;
    }
    // Empty until somebody logged in.
}

void TfrmMain::setPanel(int index, const QString& text) {
    // The index must be 0 to 5.
    m_panels[index]->setText(text);
}

QString TfrmMain::panelText(int index) const {
    // value() gives null for an index out of range, so the result is then an empty string.
    return m_panels.value(index) ? m_panels[index]->text() : QString();
}

void TfrmMain::setStatusInfo(const StatusInfo& info) {
    // The info is kept even before log-in, so startSession can show it once somebody has logged
    // in.
    m_info = info;
    if (!session() || !session()->loggedIn()) return;  // shown at the log-in
    setPanel(1, accountSetText(info.accountSetName));
    setPanel(2, systemDateText(info.systemDate));
}

void TfrmMain::ShowPeriodStatus() {
    if (!session()) return;
    const PeriodTexts t = periodTexts(session()->db());
    setPanel(3, t.year);
    setPanel(4, t.period);
}

void TfrmMain::ShowSystemState() {
    if (!session() || !session()->loggedIn()) return;
    // A book that cannot be read now (closed for a restore) keeps what is shown.
    try {
        // On DbError the panel keeps its previous text.
        setPanel(5, systemStateText(session()->db(), panelText(5)));
    } catch (const DbError&) {
    }
}

// ---- session ---------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first show starts a session.
    if (m_sessionStarted) return;
    m_sessionStarted = true;
    // After the window is on screen, so that the log-in dialog sits over it.
    QTimer::singleShot(0, this, [this] {
        if (!startSession()) close();
    });
}

bool TfrmMain::startSession() {
    // This is set here too, so a direct call stops a later first show from starting a second
    // log-in.
    m_sessionStarted = true;
    // From here on the run has a session: even a cancelled log-in ends with "退出".
    if (session()) session()->setUser(TUser{});
    if (m_dm) m_dm->setLogExit(true);
    const bool ok = runLogin(this);
    // The panels are filled only after a successful log-in. RefreshGoLiveMenu below runs either
    // way and returns at once without a session.
    if (ok && session()) {
        session()->log(QStringLiteral("系统"), QStringLiteral("进入"));
        setPanel(0, operatorText(session()->user().UserName, false));
        setPanel(1, accountSetText(m_info.accountSetName));
        setPanel(2, systemDateText(m_info.systemDate));
        ShowPeriodStatus();
        setPanel(5, systemStateText(session()->db()));
        applyTradeSwitch(session()->parameters().tradeEnabled);
    }
    RefreshGoLiveMenu();
    if (ok) openHomePage();
    return ok;
}

bool TfrmMain::changeOperator() {
    // A cancelled log-in keeps the user and every window as they were.
    if (!runLogin(this)) return false;
    if (session()) setPanel(0, operatorText(session()->user().UserName, true));
    // Nothing opened under the user who left stays open for the next one,
    // unless it refuses (unsaved work): then the user is told.
    if (!closeEntries(false)) ShowInfo(QStringLiteral("有窗口没有关闭，请保存或关闭后再继续操作。"));
    openHomePage();
    return true;
}

void TfrmMain::openHomePage() {
    // The home page comes first, for a user who may see it.
    if (actionRegistration(kHomeAction) && session() && session()->hasRight(kHomeRight))
        runAction(kHomeAction);
}

// ---- actions ---------------------------------------------------------------

bool TfrmMain::gate(const QString& moduleName) {
    // Without a session every gated action is refused.
    if (!session()) return false;
    return checkRight(*session(), moduleName);
}

void TfrmMain::registerOwnActions() {
    // runAction looks here before the registered handlers, so an own entry wins over a
    // registration of the same name.
    m_own = {
        {QStringLiteral("ActChangeOperator"), [this] { changeOperator(); }},
        {QStringLiteral("actStartPD"), [this] { startStocktaking(); }},
        {QStringLiteral("actEndPD"), [this] { endStocktaking(); }},
        {QStringLiteral("ActAbout"), [this] { showAbout(); }},
        {mainitem::Manual, [] { showHelpTopic(QString()); }},
        {mainitem::Calculator, [this] { startCalculator(); }},
        {mainitem::Website, [this] { openWebsite(); }},
        {mainitem::CloseAll, [this] { closeAllChildren(); }},
        // One menu item for go-live and its cancellation, whichever fits the books.
        {mainitem::GoLive,
         [this] {
             // This goes through runAction again, so the chosen action's own gate and refusals
             // apply.
             if (session()) runAction(goLiveAction(session()->db()));
         }},
    };
}

QStringList TfrmMain::ownActionNames() const {
    return m_own.keys();
}

void TfrmMain::runAction(const QString& actionName) {
    const ActionDef* def = findAction(actionName);
    // An unknown name is ignored, and nothing is refreshed.
    if (!def) return;
    const ActionBehaviour& b = def->behaviour;
    try {
        const QString module = def->moduleName();
        // An empty module name means no right is checked.
        if (!module.isEmpty() && !gate(module)) return;
        if (!b.needsGoLive.isEmpty() || !b.refusedWhileStocktaking.isEmpty()) {
            if (!session()) return;
            // BookState is only built when one of the refusals needs it. The go-live check comes
            // first, so a book that is not live shows the needsGoLive text even during
            // stocktaking.
            BookState book(session()->db());
            if (!b.needsGoLive.isEmpty() && !book.IsQcOver()) {
                ShowInfo(b.needsGoLive);
                return;
            }
            if (!b.refusedWhileStocktaking.isEmpty() && book.IsStocktaking()) {
                ShowInfo(b.refusedWhileStocktaking);
                return;
            }
        }
        // The gate and the refusals return from the function before the refreshes below. An
        // exception is caught instead, so the refreshes still run after it.
        if (auto own = m_own.constFind(actionName); own != m_own.constEnd()) {
            own.value()();
        } else {
            invokeHandler(actionName);
        }
    } catch (const std::exception& e) {
        // The program's general error box: nothing escapes into the event loop.
        ShowInfo(b.errorText.isEmpty() ? QStringLiteral("操作出现错误：") + errorText(e) : b.errorText);
    }
    if (b.refreshesPeriodStatus) {
        ShowPeriodStatus();
        RefreshGoLiveMenu();
    }
    // Whatever the action did to the books (go-live, its cancellation, the
    // initialisation, stocktaking), the state panel says what holds now.
    ShowSystemState();
    // The home page shows what the books hold now, whichever tab is in front.
    if (b.refreshesHome) {
        // The home page is refreshed only if it is open; a closed one is not created.
        if (auto* home = qobject_cast<TfrmHome*>(findChildWindow(QStringLiteral("TfrmHome"))))
            home->Refresh();
    }
    if (b.refreshesTradeSwitch && session()) {
        // The menus follow the parameter as the dialog left it.
        bool on = false;
        // The menus change only when runGuarded reports that reading the parameter succeeded.
        if (runGuarded([&] { on = session()->parameters().tradeEnabled; })) applyTradeSwitch(on);
    }
}

void TfrmMain::invokeHandler(const QString& name) {
    const ActionDef* def = findAction(name);
    const ActionRegistration* r = actionRegistration(name);
    if (!def) return;
    // A handler takes precedence over a procedure. Only a procedure's bool result leads to the
    // failure or success text and to the end of the program.
    if (!r || (!r->handler && !r->procedure) || !session()) {
        ShowInfo(notAvailableMessage(*def));
        return;
    }
    if (r->handler) {
        r->handler(*session());
        return;
    }
    const ActionBehaviour& b = def->behaviour;
    if (!r->procedure(*session())) {
        if (!b.failureText.isEmpty()) ShowInfo(b.failureText);
        return;
    }
    if (!b.successText.isEmpty()) ShowInfo(b.successText);
    if (b.endsProgram && m_terminate) m_terminate();
}

void TfrmMain::startStocktaking() {
    if (!session()) return;
    // The callbacks set status panel 5 and open the stocktaking list straight through
    // invokeHandler. That path runs none of runAction's checks or refreshes.
    StocktakingSwitch(*session())
        .start([this](const QString& text) { setPanel(5, text); },
               [this] { invokeHandler(QStringLiteral("actBillPDD")); });
}

void TfrmMain::endStocktaking() {
    if (!session()) return;
    StocktakingSwitch(*session()).end([this](const QString& text) { setPanel(5, text); });
}

void TfrmMain::showAbout() {
    TfrmAbout about(this);
    about.exec();
}

void TfrmMain::startCalculator() {
    const QString path = findCalculator();
    if (path.isEmpty()) {
        ShowInfo(kNoCalculatorMessage);
        return;
    }
    // The calculator is started detached, so it keeps running after this program ends.
    if (!QProcess::startDetached(path, {})) ShowInfo(QStringLiteral("计算器启动失败：") + path);
}

void TfrmMain::openWebsite() {
    QString problem;
    // authorWebsite explains in problem why the URL it returns is not valid.
    const QUrl url = authorWebsite(&problem);
    if (!url.isValid()) {
        ShowInfo(problem);
        return;
    }
    if (!QDesktopServices::openUrl(url)) ShowInfo(QStringLiteral("无法打开网址：") + url.toString());
}

TfrmHelp* TfrmMain::helpWindow() {
    // The help window is created on first use and kept; the destructor deletes it.
    if (!m_help) m_help = new TfrmHelp(HelpIndex::builtIn());
    return m_help;
}

// ---- child windows -----------------------------------------------------------

TfrmMain::Entry* TfrmMain::entryOf(const QObject* window) {
    for (Entry& e : m_entries) {
        // The raw identity still matches while the window is being destroyed and its QPointer is
        // already null. The sub match lets subwindow signals find the entry too.
        if (e.identity == window || (e.sub && e.sub.data() == window)) return &e;
    }
    return nullptr;
}

int TfrmMain::tabIndexOf(int tabId) const {
    for (int i = 0; i < m_tabs->count(); ++i) {
        // Tab ids stay fixed while indexes shift. With ids 0, 1 and 2, removing index 1 leaves id
        // 2 at index 1.
        if (m_tabs->tabData(i).toInt() == tabId) return i;
    }
    return -1;
}

QList<QWidget*> TfrmMain::childWindows() const {
    QList<QWidget*> list;
    for (const Entry& e : m_entries) {
        if (e.window) list << e.window;
    }
    return list;
}

QWidget* TfrmMain::activeChildWindow() const {
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QWidget* TfrmMain::findChildWindow(const QString& key) {
    for (const Entry& e : m_entries) {
        // The first open window with the key wins; entries whose window is gone are skipped.
        if (e.key == key && e.window) return e.window;
    }
    return nullptr;
}

void TfrmMain::showChildWindow(QWidget* window, const QString& key) {
    if (!window) return;
    // A window that is already registered is only brought to the front.
    if (entryOf(window)) {
        activateChildWindow(window);
        return;
    }
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // Closing the frame deletes it, and the window inside goes with it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    Entry e;
    e.identity = window;
    e.window = window;
    e.sub = sub;
    e.key = key;
    e.tabId = m_nextTabId++;
    window->setProperty(kTabIdProperty, e.tabId);
    const QString caption = window->windowTitle();
    e.item = new QAction(caption, this);
    e.item->setCheckable(true);
    m_windowGroup->addAction(e.item);
    m_windowMenu->addAction(e.item);
    connect(e.item, &QAction::triggered, this, [this, w = QPointer<QWidget>(window)] {
        if (w) activateChildWindow(w);
    });
    m_entries << e;
    {
        // Adding the first tab makes it current and emits currentChanged; m_syncing keeps
        // onTabChanged from acting on that.
        m_syncing = true;
        const int index = m_tabs->addTab(caption);
        m_tabs->setTabData(index, e.tabId);
        m_syncing = false;
    }
    // When the window is destroyed, unregister removes its entry, tab and menu item.
    connect(window, &QObject::destroyed, this, &TfrmMain::unregister);
    connect(window, &QWidget::windowTitleChanged, this, [this, window](const QString& title) {
        if (Entry* en = entryOf(window)) {
            en->item->setText(title);
            const int i = tabIndexOf(en->tabId);
            if (i >= 0) m_tabs->setTabText(i, title);
        }
    });
    sub->showMaximized();
    activateChildWindow(window);
}

void TfrmMain::activateChildWindow(QWidget* window) {
    Entry* e = entryOf(window);
    if (!e || !e->sub) return;
    if (e->sub->isMinimized()) e->sub->showMaximized();
    m_mdi->setActiveSubWindow(e->sub);
    // The activation signal does not come again for the window already active.
    onSubWindowActivated(e->sub);
}

void TfrmMain::onSubWindowActivated(QMdiSubWindow* sub) {
    if (!sub) return;
    Entry* e = entryOf(sub);
    if (!e) return;
    // The area shows the next window in its normal size after one closes;
    // the lists and the panel are maximised children, always.
    if (!sub->isMaximized()) sub->showMaximized();
    e->item->setChecked(true);
    const int index = tabIndexOf(e->tabId);
    if (index >= 0 && index != m_tabs->currentIndex()) {
        // The guard stops onTabChanged from activating the window a second time.
        m_syncing = true;
        m_tabs->setCurrentIndex(index);
        m_syncing = false;
    }
    colourTabStrip(index);
}

void TfrmMain::onTabChanged(int index) {
    // The strip is recoloured even for changes the frame makes itself. Only a change made by the
    // user activates a window.
    colourTabStrip(index);
    if (m_syncing || index < 0) return;
    const int id = m_tabs->tabData(index).toInt();
    for (Entry& e : m_entries) {
        if (e.tabId == id && e.window) activateChildWindow(e.window);
    }
}

void TfrmMain::colourTabStrip(int index) {
    const QColor strip = index == 0 ? kStrip : kFrame;
    QPalette pal = m_tabs->palette();
    pal.setColor(QPalette::Window, strip);
    m_tabs->setPalette(pal);
}

void TfrmMain::unregister(QObject* window) {
    for (int i = 0; i < m_entries.size(); ++i) {
        // The entry is copied because removeAt would invalidate a reference to it.
        const Entry e = m_entries[i];
        if (e.identity != window) continue;
        m_entries.removeAt(i);
        const int index = tabIndexOf(e.tabId);
        if (index >= 0) {
            m_syncing = true;
            m_tabs->removeTab(index);
            m_syncing = false;
        }
        delete e.item;
        // m_nav is cleared so that later calls do not use the destroyed panel.
        if (window == m_nav) m_nav = nullptr;
        // A window that deleted itself leaves an empty frame behind.
        if (e.sub) e.sub->deleteLater();
        QMdiSubWindow* front = m_mdi->activeSubWindow();
        // The frame being removed can still be reported as active, so in that case the current
        // tab's window is brought forward instead.
        if (front && front != e.sub) {
            onSubWindowActivated(front);
        } else if (const int current = m_tabs->currentIndex(); current >= 0) {
            // Nothing in front any more: the window of the tab that is now
            // current comes forward, maximised like every child.
            const int id = m_tabs->tabData(current).toInt();
            for (const Entry& other : m_entries) {
                if (other.tabId == id && other.window) {
                    activateChildWindow(other.window);
                    break;
                }
            }
        }
        colourTabStrip(m_tabs->currentIndex());
        return;
    }
}

bool TfrmMain::closeEntries(bool stopAtRefusal) {
    bool all = true;
    // The entries are copied because each close runs unregister, which changes m_entries. They are
    // walked newest first.
    const QList<Entry> entries = m_entries;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->identity == m_nav || !it->sub) continue;
        QPointer<QMdiSubWindow> sub = it->sub;
        // close() returns false when the child refuses. The QPointer makes the delete do nothing
        // if the frame is already gone.
        if (sub->close()) {
            delete sub.data();  // at once, so the window is gone before anything goes on
        } else {
            all = false;
            // When stopping at a refusal, the older windows stay open.
            if (stopAtRefusal) return false;
        }
    }
    return all;
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    if (!closeEntries(true)) {
        // A refusal ignores the close event, so the program keeps running.
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

void TfrmMain::closeAllChildren() {
    closeEntries(false);
}

}  // namespace lanyi
