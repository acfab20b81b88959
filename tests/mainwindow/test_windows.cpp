#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "data/datamodule.h"
#include "data/session.h"
#include "framework/gui_host.h"
#include "mainwindow/frmmain.h"
#include "support/scriptedmessages.h"

using namespace lanyi;

namespace {

QWidget* window(const QString& caption) {
    auto* w = new QWidget;
    w->setWindowTitle(caption);
    return w;
}

QStringList tabs(TfrmMain& m) {
    QStringList t;
    for (int i = 0; i < m.tabBar()->count(); ++i) t << m.tabBar()->tabText(i);
    return t;
}

// The window items of "窗体切换" (after "全部关闭" and the separator).
QStringList windowItems(TfrmMain& m, QString* checked = nullptr) {
    QStringList items;
    const QList<QAction*> actions = m.windowMenu()->actions();
    for (int i = 2; i < actions.size(); ++i) {
        items << actions[i]->text();
        if (checked && actions[i]->isChecked()) *checked = actions[i]->text();
    }
    return items;
}

class Stubborn : public QWidget {
public:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

}  // namespace

TEST(WindowRegistry, TabsAndTheWindowMenuFollowWindowsByIdentityNotByCaption) {
    TfrmMain m;
    m.show();
    ASSERT_EQ(childHost(), &m);
    QWidget* depart = window(QStringLiteral("部门"));
    QWidget* summary = window(QStringLiteral("部门汇总表"));
    QWidget* purchase = window(QStringLiteral("部门采购汇总表"));
    m.showChildWindow(depart, QStringLiteral("TfrmListDepart"));
    m.showChildWindow(summary, QStringLiteral("TfrmListBMHZ"));
    m.showChildWindow(purchase, QStringLiteral("TfrmListBMCGHZB"));
    const QStringList all = {"系统导航", "部门", "部门汇总表", "部门采购汇总表"};
    EXPECT_EQ(tabs(m), all);
    QString checked;
    EXPECT_EQ(windowItems(m, &checked), all);
    EXPECT_EQ(checked, "部门采购汇总表");
    EXPECT_EQ(m.activeChildWindow(), purchase);
    EXPECT_EQ(m.findChildWindow(QStringLiteral("TfrmListDepart")), depart);

    // Picking a tab brings its window forward and checks its menu item.
    m.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(m.activeChildWindow(), depart);
    windowItems(m, &checked);
    EXPECT_EQ(checked, "部门");
    // Picking a menu item selects its tab.
    m.windowMenu()->actions()[4]->trigger();
    EXPECT_EQ(m.activeChildWindow(), summary);
    EXPECT_EQ(m.tabBar()->currentIndex(), 2);
    // Showing an open window again only brings it forward.
    m.showChildWindow(purchase, QStringLiteral("TfrmListBMCGHZB"));
    EXPECT_EQ(tabs(m).size(), 4);
    EXPECT_EQ(m.tabBar()->currentIndex(), 3);

    // Closing "部门" leaves "部门汇总表" and "部门采购汇总表" alone.
    QPointer<QWidget> gone = depart;
    depart->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(tabs(m), QStringList({"系统导航", "部门汇总表", "部门采购汇总表"}));
    EXPECT_EQ(windowItems(m), QStringList({"系统导航", "部门汇总表", "部门采购汇总表"}));
    EXPECT_EQ(m.findChildWindow(QStringLiteral("TfrmListDepart")), nullptr);

    // A caption that changes is followed in both places.
    summary->setWindowTitle(QStringLiteral("部门汇总表（2009年3月）"));
    EXPECT_EQ(tabs(m)[1], "部门汇总表（2009年3月）");
    EXPECT_EQ(windowItems(m)[1], "部门汇总表（2009年3月）");
}

TEST(WindowRegistry, TheStripTurnsBlueForTheNavigationPanel) {
    TfrmMain m;
    m.show();
    m.showChildWindow(window(QStringLiteral("仓库")), QStringLiteral("TfrmListCK"));
    EXPECT_EQ(m.tabBar()->palette().color(QPalette::Window), QColor(0xea, 0xea, 0xea));
    m.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(m.tabBar()->palette().color(QPalette::Window), QColor(0x7b, 0xa2, 0xce));
    EXPECT_EQ(m.activeChildWindow(), reinterpret_cast<QWidget*>(m.navigationPanel()));
}

TEST(WindowRegistry, CloseAllKeepsTheNavigationPanelAndAWindowThatRefuses) {
    TfrmMain m;
    m.show();
    m.showChildWindow(window(QStringLiteral("部门")), QStringLiteral("a"));
    auto* stubborn = new Stubborn;
    stubborn->setWindowTitle(QStringLiteral("入库单"));
    m.showChildWindow(stubborn, QStringLiteral("b"));
    m.showChildWindow(window(QStringLiteral("员工")), QStringLiteral("c"));
    m.action(QStringLiteral("actCloseAll"))->trigger();
    EXPECT_EQ(tabs(m), QStringList({"系统导航", "入库单"}));
    EXPECT_EQ(windowItems(m), QStringList({"系统导航", "入库单"}));
}

TEST(WindowRegistry, ClosingTheProgramClosesTheChildrenFirstUnlessOneRefuses) {
    int closed = 0;
    class Counting : public QWidget {
    public:
        explicit Counting(int& n) : m_n(n) {}
        void closeEvent(QCloseEvent* e) override {
            ++m_n;
            QWidget::closeEvent(e);
        }
        int& m_n;
    };
    {
        TfrmMain m;
        m.show();
        m.showChildWindow(new Counting(closed), QStringLiteral("A"));
        auto* stubborn = new Stubborn;
        m.showChildWindow(stubborn, QStringLiteral("B"));
        EXPECT_FALSE(m.close());  // the stubborn one keeps the program open
        EXPECT_TRUE(m.isVisible());
        m.showChildWindow(new Counting(closed), QStringLiteral("C"));
        EXPECT_EQ(closed, 0);  // the refusal stopped the round before A
    }
    // Destroyed at the end of the program: every child was closed, not just deleted.
    EXPECT_EQ(closed, 2);
}

TEST(WindowRegistry, ChildWindowsStayMaximisedWhateverIsClosedOrChosen) {
    TfrmMain m;
    m.resize(1366, 800);
    m.show();
    QList<QWidget*> lists;
    for (const QString& c : {QStringLiteral("部门"), QStringLiteral("员工"), QStringLiteral("仓库")}) {
        lists << window(c);
        m.showChildWindow(lists.last(), c);
    }
    // The window in front is maximised, whichever way it came to the front.
    const auto allMaximised = [&m] {
        QMdiSubWindow* front = m.mdiArea()->activeSubWindow();
        return front && front->isMaximized();
    };
    EXPECT_TRUE(allMaximised());
    m.activateChildWindow(lists[1]);
    EXPECT_TRUE(allMaximised());
    lists[1]->parentWidget()->close();  // 退出 on the middle one, in front
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(allMaximised());
    // Under a window system the area itself brings the next window forward,
    // in the size it had behind the maximised one.
    auto* first = qobject_cast<QMdiSubWindow*>(lists[0]->parentWidget());
    ASSERT_NE(first, nullptr);
    first->showNormal();
    m.mdiArea()->setActiveSubWindow(first);
    EXPECT_TRUE(allMaximised());
    m.tabBar()->setCurrentIndex(0);  // the navigation panel by its tab
    EXPECT_TRUE(allMaximised());
    m.tabBar()->setCurrentIndex(m.tabBar()->count() - 1);
    EXPECT_TRUE(allMaximised());
    m.closeAllChildren();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(allMaximised());
    EXPECT_EQ(m.mdiArea()->subWindowList().size(), 1);
}

TEST(WindowRegistry, ChangeOfUserClosesThePreviousUsersWindowsFirst) {
    test::ScriptedMessages msgs;
    ConnectionParams memory;
    memory.database = QStringLiteral(":memory:");
    TDM books(std::make_unique<Database>(memory));
    const auto loginAs = [&books](const TUser& u) { books.session().setUser(u); };
    const auto session = [&books]() -> Session& { return books.session(); };
    TfrmMain m;
    m.setDataModule(&books);
    m.show();
    loginAs(TUser{1, QStringLiteral("管理员"), 1});
    m.showChildWindow(window(QStringLiteral("用户设置")), QStringLiteral("TfrmListUser"));
    m.showChildWindow(window(QStringLiteral("系统日志")), QStringLiteral("TfrmListSysLog"));
    int openAtLogin = -1;
    bool accept = false;
    setLoginHandler([&](QWidget*) {
        openAtLogin = int(m.childWindows().size());
        if (accept) loginAs(TUser{2, QStringLiteral("张三"), 5});
        return accept;
    });
    // Cancelled: the user and every window stay.
    m.action(QStringLiteral("ActChangeOperator"))->trigger();
    EXPECT_EQ(openAtLogin, 3);
    EXPECT_EQ(session().user().UserName, "管理员");
    EXPECT_EQ(m.childWindows().size(), 3);
    EXPECT_EQ(m.panelText(0), "");

    // Logged in: the previous user's windows go.
    m.showChildWindow(window(QStringLiteral("角色权限")), QStringLiteral("TfrmListActor"));
    accept = true;
    m.action(QStringLiteral("ActChangeOperator"))->trigger();
    EXPECT_EQ(session().user().UserName, "张三");
    EXPECT_EQ(m.panelText(0), "当前操作员：张三");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabs(m), QStringList{"系统导航"});
    EXPECT_TRUE(msgs.infos.isEmpty());

    // A window that will not close (unsaved work) stays, and the user is told.
    auto* stubborn = new Stubborn;
    stubborn->setWindowTitle(QStringLiteral("入库单"));
    m.showChildWindow(stubborn, QStringLiteral("bill"));
    m.action(QStringLiteral("ActChangeOperator"))->trigger();
    EXPECT_EQ(tabs(m), QStringList({"系统导航", "入库单"}));
    EXPECT_EQ(msgs.infos, QStringList{"有窗口没有关闭，请保存或关闭后再继续操作。"});
    setLoginHandler({});
}
