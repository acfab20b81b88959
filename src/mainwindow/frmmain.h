#pragma once
// The application frame "岚驿库管2009": the menu generated from the action
// table, the permission gate in front of every action, the tab strip and the
// "窗体切换" menu of the open windows, and the status bar.

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "framework/gui_host.h"

class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;

namespace lanyi {

class TDM;
class Session;
class TfrmDH;
class TfrmHelp;

class TfrmMain : public QMainWindow, public ChildHost {
    Q_OBJECT
public:
    // What the status bar shows besides the user and the book state.
    struct StatusInfo {
        QString accountSetName;
        QDate systemDate = QDate::currentDate();
    };

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    void setStatusInfo(const StatusInfo& info);
    // The data module of the open account set; the window's work runs on its session.
    void setDataModule(TDM* dm) { m_dm = dm; }
    Session* session() const;

    // ChildHost
    QWidget* findChildWindow(const QString& key) override;
    void showChildWindow(QWidget* window, const QString& key) override;
    void activateChildWindow(QWidget* window) override;
    bool gate(const QString& moduleName) override;

    // Runs an action of the table: the gate, the book-state refusals of its
    // behaviour, then its work (the window's own or the registered one).
    void runAction(const QString& actionName);
    // The actions whose work is this window's own.
    QStringList ownActionNames() const;

    // The log-in at first show; false when it was cancelled (the window then closes).
    bool startSession();
    void ShowPeriodStatus();
    // Status panel 5 from the book state as it is now.
    void ShowSystemState();
    void RefreshGoLiveMenu();
    // Shows or hides the purchase, sales and finance menus, the items shown
    // only with them, and their navigation sections (参数 启用采购销售财务).
    void applyTradeSwitch(bool on);
    // "全部关闭": every window but the navigation panel.
    void closeAllChildren();
    // "更换用户": closes the windows of the user who leaves, then logs in.
    bool changeOperator();
    // The year-end ends the program; tests put something else here.
    void setTerminateHandler(std::function<void()> handler) { m_terminate = std::move(handler); }

    // What the window shows, for its tests.
    QString panelText(int index) const;
    QAction* action(const QString& actionName) const { return m_actions.value(actionName); }
    QMenu* menu(const QString& path) const { return m_menus.value(path); }
    QMenu* windowMenu() const { return m_windowMenu; }
    QTabBar* tabBar() const { return m_tabs; }
    QMdiArea* mdiArea() const { return m_mdi; }
    TfrmDH* navigationPanel() const { return m_nav; }
    TfrmHelp* helpWindow();
    // The registered windows, in the order they were opened.
    QList<QWidget*> childWindows() const;
    QWidget* activeChildWindow() const override;

protected:
    void showEvent(QShowEvent* e) override;
    // The children close first (a list writes its widths and its "退出" entry);
    // one that refuses keeps the program running.
    void closeEvent(QCloseEvent* e) override;

private:
    struct Entry {
        const QObject* identity = nullptr;  // the window, also while it is being destroyed
        QPointer<QWidget> window;
        QPointer<QMdiSubWindow> sub;
        QAction* item = nullptr;
        int tabId = 0;
        QString key;
    };

    void buildMenus();
    QMenu* ensureMenu(const QString& path);
    void buildStatusBar();
    void setPanel(int index, const QString& text);
    void registerOwnActions();
    void openHomePage();
    void invokeHandler(const QString& actionName);
    // The stock-taking start and end of the "库房管理" menu.
    void startStocktaking();
    void endStocktaking();
    void showAbout();
    void startCalculator();
    void openWebsite();
    void unregister(QObject* window);
    Entry* entryOf(const QObject* window);
    int tabIndexOf(int tabId) const;
    void onSubWindowActivated(QMdiSubWindow* sub);
    void onTabChanged(int index);
    void colourTabStrip(int index);
    bool closeEntries(bool stopAtRefusal);

    QMdiArea* m_mdi = nullptr;
    QTabBar* m_tabs = nullptr;
    QMenu* m_windowMenu = nullptr;
    QActionGroup* m_windowGroup = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QList<QLabel*> m_panels;
    QList<Entry> m_entries;
    int m_nextTabId = 0;
    TfrmDH* m_nav = nullptr;
    TfrmHelp* m_help = nullptr;
    StatusInfo m_info;
    bool m_sessionStarted = false;
    bool m_syncing = false;
    std::function<void()> m_terminate;
    TDM* m_dm = nullptr;
    // The actions whose work is the main window's own.
    QHash<QString, std::function<void()>> m_own;
};

}  // namespace lanyi
