#include "mainwindow/frmmain.h"

#include <QActionGroup>
#include <QApplication>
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

#include "data/database.h"
#include "data/datamodule.h"
#include "data/messages.h"
#include "data/session.h"
#include "mainwindow/actiontable.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmdh.h"
#include "mainwindow/frmhelp.h"
#include "mainwindow/helpindex.h"
#include "mainwindow/mainstate.h"
#include "mainwindow/navtable.h"
#include "mainwindow/procedures.h"

namespace lanyi {

namespace {

// Colours of the frame (the tab strip turns blue while the navigation panel is in front).
const QColor kFrame(0xea, 0xea, 0xea);
const QColor kStrip(0x7b, 0xa2, 0xce);
constexpr const char* kTabIdProperty = "lanyiTabId";

QString notAvailableMessage(const ActionDef& a) {
    return QStringLiteral("“%1”功能暂未开放。").arg(plainCaption(a.caption));
}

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
    m_tabs->setAutoFillBackground(true);
    v->addWidget(m_tabs);
    m_mdi = new QMdiArea(central);
    m_mdi->setBackground(kFrame);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->addWidget(m_mdi, 1);
    setCentralWidget(central);

    buildMenus();
    buildStatusBar();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TfrmMain::onSubWindowActivated);
    connect(m_tabs, &QTabBar::currentChanged, this, &TfrmMain::onTabChanged);

    m_terminate = [this] {
        close();
        QCoreApplication::exit(0);
    };

    setChildHost(this);
    setHelpHandler([this](const QString& topic) {
        TfrmHelp* h = helpWindow();
        h->showTopic(topic);
        h->show();
        h->raise();
        h->activateWindow();
    });

    // The navigation panel is the first child, so it always owns tab 0.
    m_nav = new TfrmDH([this](const QString& name) { runAction(name); });
    showChildWindow(m_nav, QStringLiteral("TfrmDH"));
    resize(1100, 760);
}

TfrmMain::~TfrmMain() {
    if (childHost() == this) setChildHost(nullptr);
    setHelpHandler({});
    // The children go before the registries they report to.
    for (Entry& e : m_entries) {
        if (e.window) disconnect(e.window, nullptr, this, nullptr);
    }
    disconnect(m_mdi, nullptr, this, nullptr);
    disconnect(m_tabs, nullptr, this, nullptr);
    delete m_help;
}

// ---- menu ----------------------------------------------------------------

QMenu* TfrmMain::ensureMenu(const QString& path) {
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
    if (hiddenMenus().contains(path)) m->menuAction()->setVisible(false);
    m_menus.insert(path, m);
    return m;
}

void TfrmMain::buildMenus() {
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
    m_windowGroup = new QActionGroup(this);
    m_windowGroup->setExclusive(true);
}

void TfrmMain::RefreshGoLiveMenu() {
    if (!DM) return;
    if (QAction* a = m_actions.value(mainitem::GoLive)) a->setText(goLiveCaption(*DM));
}

// ---- status bar ------------------------------------------------------------

void TfrmMain::buildStatusBar() {
    const int widths[] = {150, 200, 200, 100, 100, 50};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("panel%1").arg(i));
        l->setMinimumWidth(widths[i]);
        l->setContentsMargins(4, 0, 4, 0);
        statusBar()->addWidget(l, i == 5 ? 1 : 0);
        m_panels << l;
    }
    setPanel(2, systemDateText(m_info.systemDate));
}

void TfrmMain::setPanel(int index, const QString& text) { m_panels[index]->setText(text); }

QString TfrmMain::panelText(int index) const { return m_panels.value(index) ? m_panels[index]->text() : QString(); }

void TfrmMain::setStatusInfo(const StatusInfo& info) {
    m_info = info;
    setPanel(1, accountSetText(info.accountSetName));
    setPanel(2, systemDateText(info.systemDate));
}

void TfrmMain::ShowPeriodStatus() {
    if (!DM) return;
    const PeriodTexts t = periodTexts(*DM);
    setPanel(3, t.year);
    setPanel(4, t.period);
}

// ---- session ---------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (m_sessionStarted) return;
    m_sessionStarted = true;
    // After the window is on screen, so that the log-in dialog sits over it.
    QTimer::singleShot(0, this, [this] {
        if (!startSession()) close();
    });
}

bool TfrmMain::startSession() {
    m_sessionStarted = true;
    // From here on the run has a session: even a cancelled log-in ends with "退出".
    CurrentUser = TUser{};
    if (DM) DM->setLogExit(true);
    const bool ok = runLogin(this);
    if (ok && DM) {
        DM->WriteLog(QStringLiteral("系统"), QStringLiteral("进入"));
        setPanel(0, operatorText(CurrentUser.UserName, false));
        setPanel(1, accountSetText(m_info.accountSetName));
        setPanel(2, systemDateText(m_info.systemDate));
        ShowPeriodStatus();
        setPanel(5, systemStateText(*DM));
    }
    RefreshGoLiveMenu();
    return ok;
}

bool TfrmMain::changeOperator() {
    // Nothing opened under the user who leaves may stay open for the next one.
    if (!closeEntries(true)) return false;
    if (!runLogin(this)) return false;
    setPanel(0, operatorText(CurrentUser.UserName, true));
    return true;
}

// ---- actions ---------------------------------------------------------------

bool TfrmMain::gate(const QString& moduleName) {
    if (!DM) return false;
    return checkRight(*DM, moduleName);
}

void TfrmMain::runAction(const QString& actionName) {
    const ActionDef* def = findAction(actionName);
    if (!def) return;
    try {
        if (actionName == mainitem::GoLive) {
            if (DM) runAction(goLiveAction(*DM));
            return;
        }
        const QString module = def->moduleName();
        if (!module.isEmpty() && !gate(module)) return;
        dispatch(actionName);
    } catch (const std::exception& e) {
        // The program's general error box: nothing escapes into the event loop.
        ShowInfo(QStringLiteral("操作出现错误：") + errorText(e));
    }
}

void TfrmMain::dispatch(const QString& name) {
    const auto showState = [this](const QString& text) { setPanel(5, text); };
    if (name == QLatin1String("ActChangeOperator")) {
        changeOperator();
    } else if (name == QLatin1String("actStartPD")) {
        StocktakingSwitch(*DM).start(showState, [this] { invokeHandler(QStringLiteral("actBillPDD")); });
    } else if (name == QLatin1String("actEndPD")) {
        StocktakingSwitch(*DM).end(showState);
    } else if (name == QLatin1String("actMonthEndproc")) {
        if (!monthEndAllowed(*DM, false)) return;
        runProcedure(name, QStringLiteral("月终结存成功！"), QStringLiteral("月终结存未完成！"), false);
    } else if (name == QLatin1String("ActCancelMonthEndProc")) {
        if (!monthEndAllowed(*DM, true)) return;
        runProcedure(name, QStringLiteral("取消月终结存已完成！"), QStringLiteral("取消月终结存未完成！"), false);
    } else if (name == QLatin1String("actYearEndProc")) {
        runProcedure(name, QStringLiteral("年终结存完成！请重新启动系统进入新帐套！"), QStringLiteral("年终结存失败！"),
                     true);
    } else if (name == QLatin1String("actPOS")) {
        if (pointOfSaleAllowed(*DM)) invokeHandler(name);
    } else if (name == QLatin1String("actBF") || name == QLatin1String("actHF")) {
        try {
            invokeHandler(name);
        } catch (const std::exception&) {
            ShowInfo(QStringLiteral("连接服务器出现错误!"));
        }
    } else if (name == QLatin1String("ActAbout")) {
        showAbout();
    } else if (name == mainitem::Manual) {
        showHelpTopic(QString());
    } else if (name == mainitem::Calculator) {
        startCalculator();
    } else if (name == mainitem::Website) {
        openWebsite();
    } else if (name == mainitem::CloseAll) {
        closeAllChildren();
    } else if (name == kGoLiveAction || name == kCancelGoLiveAction) {
        invokeHandler(name);
        ShowPeriodStatus();
        RefreshGoLiveMenu();
    } else {
        invokeHandler(name);
    }
}

void TfrmMain::invokeHandler(const QString& name) {
    if (ActionHandler h = actionHandler(name)) {
        h();
        return;
    }
    if (const ActionDef* def = findAction(name)) ShowInfo(notAvailableMessage(*def));
}

void TfrmMain::runProcedure(const QString& name, const QString& success, const QString& failure, bool endsProgram) {
    if (Procedure p = procedure(name)) {
        if (!p()) {
            ShowInfo(failure);
            return;
        }
        ShowInfo(success);
        if (endsProgram) {
            if (m_terminate) m_terminate();
            return;
        }
        ShowPeriodStatus();
        return;
    }
    invokeHandler(name);
    ShowPeriodStatus();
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
    if (!QProcess::startDetached(path, {})) ShowInfo(QStringLiteral("计算器启动失败：") + path);
}

void TfrmMain::openWebsite() {
    QString problem;
    const QUrl url = authorWebsite(&problem);
    if (!url.isValid()) {
        ShowInfo(problem);
        return;
    }
    if (!QDesktopServices::openUrl(url)) ShowInfo(QStringLiteral("无法打开网址：") + url.toString());
}

TfrmHelp* TfrmMain::helpWindow() {
    if (!m_help) m_help = new TfrmHelp(HelpIndex::builtIn());
    return m_help;
}

// ---- child windows -----------------------------------------------------------

TfrmMain::Entry* TfrmMain::entryOf(const QObject* window) {
    for (Entry& e : m_entries) {
        if (e.identity == window || (e.sub && e.sub.data() == window)) return &e;
    }
    return nullptr;
}

int TfrmMain::tabIndexOf(int tabId) const {
    for (int i = 0; i < m_tabs->count(); ++i) {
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
        if (e.key == key && e.window) return e.window;
    }
    return nullptr;
}

void TfrmMain::showChildWindow(QWidget* window, const QString& key) {
    if (!window) return;
    if (entryOf(window)) {
        activateChildWindow(window);
        return;
    }
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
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
        m_syncing = true;
        const int index = m_tabs->addTab(caption);
        m_tabs->setTabData(index, e.tabId);
        m_syncing = false;
    }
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
    e->item->setChecked(true);
    const int index = tabIndexOf(e->tabId);
    if (index >= 0 && index != m_tabs->currentIndex()) {
        m_syncing = true;
        m_tabs->setCurrentIndex(index);
        m_syncing = false;
    }
    colourTabStrip(index);
}

void TfrmMain::onTabChanged(int index) {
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
        if (window == m_nav) m_nav = nullptr;
        // A window that deleted itself leaves an empty frame behind.
        if (e.sub) e.sub->deleteLater();
        onSubWindowActivated(m_mdi->activeSubWindow());
        colourTabStrip(m_tabs->currentIndex());
        return;
    }
}

bool TfrmMain::closeEntries(bool stopAtRefusal) {
    bool all = true;
    const QList<Entry> entries = m_entries;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->identity == m_nav || !it->sub) continue;
        QPointer<QMdiSubWindow> sub = it->sub;
        if (sub->close()) {
            delete sub.data();  // at once, so the window is gone before anything goes on
        } else {
            all = false;
            if (stopAtRefusal) return false;
        }
    }
    return all;
}

void TfrmMain::closeAllChildren() { closeEntries(false); }

}  // namespace lanyi
