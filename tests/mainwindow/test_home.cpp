// The home page in the main window: it opens as the tab after the navigation
// panel when a user who may see it logs in, shows only the blocks of the
// user's rights, reads its figures again when its tab comes to the front and
// on F5, and a waiting document type opens its list with those documents.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineSeries>
#include <QMdiArea>
#include <QTabBar>
#include <QTest>

#include "fixture.h"
#include "mainwindow/frmhome.h"
#include "mainwindow/helpindex.h"
#include "mainwindow/navtable.h"
#include "reports/frmdocumentlist.h"
#include "reports/homepage.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class Home : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerHomeAction();
        registerAction(QStringLiteral("actDepart"), [this](Session&) {
            auto* w = new QWidget;
            w->setWindowTitle(QStringLiteral("部门"));
            main->showChildWindow(w, QStringLiteral("TfrmListDepart"));
        });
    }
    TfrmHome* home() { return qobject_cast<TfrmHome*>(main->findChildWindow(QStringLiteral("TfrmHome"))); }
    QStringList tabs() {
        QStringList t;
        for (int i = 0; i < main->tabBar()->count(); ++i) t << main->tabBar()->tabText(i);
        return t;
    }
    int clerkWith(const QStringList& rights) {
        const int role = addRole(QStringLiteral("角色%1").arg(++roles));
        for (const QString& r : rights) grant(role, r);
        return role;
    }
    void sale(const QDate& day, double takings) {
        db().exec(
            "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 单号, 日期, 仓库ID, 货品ID, 销售金额, 出库金额) "
            "VALUES (2026, 1, 7, ?, ?, 1, 1, ?, 0)",
            {QStringLiteral("XC%1").arg(++sales), sqlDate(day), takings});
    }
    // Which of the blocks a user sees.
    QStringList shownBlocks() {
        QStringList out;
        TfrmHome* h = home();
        if (!h) return {QStringLiteral("no home page")};
        for (QGroupBox* g : {child<QGroupBox>(h, "grpSales"), child<QGroupBox>(h, "grpShortage"),
                             child<QGroupBox>(h, "grpReceivables"), child<QGroupBox>(h, "grpPayables"),
                             child<QGroupBox>(h, "grpWaiting"), child<QGroupBox>(h, "grpChart")}) {
            if (g->isVisibleTo(h)) out << g->objectName();
        }
        return out;
    }
    int roles = 0, sales = 0;
};

TEST_P(Home, ItOpensAfterTheLogInWithTheBlocksOfTheUsersRights) {
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    ASSERT_TRUE(home());
    EXPECT_EQ(tabs(), QStringList({kNavCaption, "首页"}));
    EXPECT_EQ(main->tabBar()->currentIndex(), 1);
    EXPECT_EQ(main->activeChildWindow(), home());
    EXPECT_EQ(shownBlocks(), QStringList({"grpSales", "grpShortage", "grpReceivables", "grpPayables",
                                          "grpWaiting", "grpChart"}));
    EXPECT_TRUE(child<QLabel>(home(), "lblTodayProfit")->isVisibleTo(home()));

    // The next user sees what the role allows; without 毛利查看 no profit.
    const struct {
        QStringList rights;
        QStringList blocks;
    } cases[] = {
        {{"首页", "短缺物资表"}, {"grpShortage"}},
        {{"首页", "商品销售汇总表", "应收应付款"}, {"grpSales", "grpReceivables", "grpPayables", "grpChart"}},
        {{"首页", "入库单"}, {"grpWaiting"}},
    };
    for (const auto& c : cases) {
        nextUser = TUser{2, QStringLiteral("张三"), clerkWith(c.rights)};
        ASSERT_TRUE(main->changeOperator());
        EXPECT_EQ(shownBlocks(), c.blocks) << c.rights.join(',').toStdString();
        if (c.blocks.contains("grpSales")) {
            EXPECT_FALSE(child<QLabel>(home(), "lblTodayProfit")->isVisibleTo(home()));
        }
    }
    nextUser = TUser{2, QStringLiteral("张三"), clerkWith({"短缺物资表", "入库单"})};
    ASSERT_TRUE(main->changeOperator());
    EXPECT_FALSE(home()) << "no 首页 right: no home page";
    EXPECT_EQ(tabs(), QStringList({kNavCaption}));
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}

TEST_P(Home, TheFiguresAreReadAgainWhenItsTabIsShownAndOnF5) {
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    TfrmHome* h = home();
    ASSERT_TRUE(h);
    EXPECT_EQ(child<QLabel>(h, "lblTodaySales")->text(), "0.00");

    main->runAction(QStringLiteral("actDepart"));
    ASSERT_EQ(tabs(), QStringList({kNavCaption, "首页", "部门"}));
    ASSERT_EQ(main->tabBar()->currentIndex(), 2);
    sale(QDate::currentDate(), 12.5);
    EXPECT_EQ(child<QLabel>(h, "lblTodaySales")->text(), "0.00") << "read only when shown";
    main->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(main->activeChildWindow(), h);
    EXPECT_EQ(child<QLabel>(h, "lblTodaySales")->text(), "12.50");
    EXPECT_EQ(child<QLabel>(h, "lblTodayTickets")->text(), "1");

    sale(QDate::currentDate(), 7.5);
    QTest::keyClick(h, Qt::Key_F5);
    EXPECT_EQ(child<QLabel>(h, "lblTodaySales")->text(), "20.00");
    EXPECT_EQ(child<QLabel>(h, "lblTodayTickets")->text(), "2");
    EXPECT_EQ(child<QLabel>(h, "lblMonthTickets")->text(), "2");
    // The chart's last point is today.
    ASSERT_EQ(h->chartPoints().size(), 30);
    EXPECT_DOUBLE_EQ(h->chartPoints().at(29).y(), 20);

    // As the user sees it on a small screen, with a few weeks of sales.
    for (int d = 1; d < 30; ++d) sale(QDate::currentDate().addDays(-d), 40 + (d * 37) % 90);
    for (int i = 1; i <= 7; ++i) {
        const int p = int(db().insert(
            "INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES (?, ?, 1, 1, 1)",
            {QStringLiteral("W%1").arg(i), QStringLiteral("往来单位%1").arg(i)}));
        db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, ?, ?)",
                  {p, 1000.0 * i, 300.0 * (8 - i)});
        const int g = int(db().insert(
            "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 库存下限, 排序) VALUES (?, ?, '个', 50, 1)",
            {QStringLiteral("G%1").arg(i), QStringLiteral("货品%1").arg(i)}));
        db().exec("INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) VALUES (1, ?, ?, 0)", {g, 5.0 * i});
    }
    db().exec("INSERT INTO 仓库表 (ID, 仓库名称, 排序) VALUES (1, '总仓', 1)");
    db().exec("INSERT INTO 入库单 (单号, 日期, 审核) VALUES ('YK1', ?, 0)", {sqlDate(QDate::currentDate())});
    main->resize(1366, 768);
    main->show();
    main->tabBar()->setCurrentIndex(2);
    main->tabBar()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(child<QTableWidget>(h, "gridShortage")->rowCount(), 7);
    EXPECT_EQ(child<QTableWidget>(h, "gridReceivables")->rowCount(), 5);
    EXPECT_EQ(h->waitingButtons().size(), 1);
    shot(main.get(), "home_1366x768");
}

// Go-live, its cancellation, the initialisation, a restore, month-end and its
// reversal change what the page shows: it is read again after each, with no
// tab change; and F5 reads it wherever the focus is while its tab is in front.
TEST_P(Home, ItFollowsTheBooksAfterTheirActionsAndOnF5OutsideThePage) {
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    TfrmHome* h = home();
    ASSERT_TRUE(h);
    main->resize(1366, 768);
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto* sales = child<QLabel>(h, "lblTodaySales");
    ASSERT_EQ(sales->text(), "0.00");
    const char* changers[] = {"actQCOver", "actCancelQcOver", "ActSysInit",
                              "actHF",     "actMonthEndproc", "ActCancelMonthEndProc"};
    int n = 0;
    for (const char* name : changers) {
        // Each stands for what the real one does to the books: the figures change.
        registerAction(QString::fromUtf8(name), [this](Session&) { sale(QDate::currentDate(), 1); });
        ASSERT_EQ(main->activeChildWindow(), h);
        main->runAction(QString::fromUtf8(name));
        EXPECT_EQ(sales->text(), QStringLiteral("%1.00").arg(++n)) << name;
    }

    // F5 with the focus outside the page while its tab is in front.
    main->runAction(QStringLiteral("actDepart"));
    main->tabBar()->setCurrentIndex(1);
    ASSERT_EQ(main->activeChildWindow(), h);
    const struct {
        const char* where;
        std::function<QWidget*()> focus;
    } places[] = {
        {"tab strip",
         [&]() -> QWidget* {
             main->tabBar()->setFocus();
             return main->tabBar();
         }},
        {"no focus",
         [&]() -> QWidget* {
             if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
             return main.get();
         }},
    };
    for (const auto& p : places) {
        sale(QDate::currentDate(), 1);
        QWidget* target = p.focus();
        EXPECT_FALSE(h->isAncestorOf(QApplication::focusWidget())) << p.where;
        QTest::keyClick(target, Qt::Key_F5);
        EXPECT_EQ(sales->text(), QStringLiteral("%1.00").arg(++n)) << p.where;
    }
    // Another tab in front: F5 is that tab's.
    main->tabBar()->setCurrentIndex(2);
    sale(QDate::currentDate(), 1);
    QTest::keyClick(main.get(), Qt::Key_F5);
    EXPECT_EQ(sales->text(), QStringLiteral("%1.00").arg(n));
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}

TEST_P(Home, AWaitingTypeOpensItsListWithTheWaitingDocuments) {
    const QDate today = QDate::currentDate();
    for (const auto& [no, day, approved] : {std::tuple{"YK1", today.addDays(-40), 0},
                                            std::tuple{"YK2", today, 0}, std::tuple{"YK3", today, 1}}) {
        db().exec("INSERT INTO 入库单 (单号, 日期, 审核) VALUES (?, ?, ?)",
                  {QString::fromUtf8(no), sqlDate(day), approved});
    }
    db().exec("INSERT INTO 出库单 (单号, 日期, 审核) VALUES ('CK1', ?, 0)", {sqlDate(today)});
    nextUser = TUser{2, QStringLiteral("张三"), clerkWith({"首页", "入库单"})};
    ASSERT_TRUE(main->startSession());
    ASSERT_TRUE(home());
    const QList<QPushButton*> buttons = home()->waitingButtons();
    ASSERT_EQ(buttons.size(), 1) << "出库单 is not the clerk's";
    EXPECT_EQ(buttons[0]->text(), "入库单：2 张");

    buttons[0]->click();
    auto* list =
        qobject_cast<TfrmDocumentList*>(main->findChildWindow(QStringLiteral("frmList_actInvokeList")));
    ASSERT_TRUE(list);
    EXPECT_EQ(main->activeChildWindow(), list);
    EXPECT_EQ(child<QDateEdit>(list, "pdate1")->date(), today.addDays(-40));
    EXPECT_EQ(child<QDateEdit>(list, "pdate2")->date(), today);
    EXPECT_FALSE(child<QCheckBox>(list, "chkSH")->isChecked());
    ASSERT_EQ(list->model().rowCount(), 2);
    QStringList numbers;
    for (int r = 0; r < 2; ++r) numbers << list->model().value(r, QStringLiteral("单号")).toString();
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"YK1", "YK2"}));
}

TEST_P(Home, ItsHelpButtonAndTheShortageReportsPageHaveTheirHelpPages) {
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    QString asked;
    setHelpHandler([&](const QString& topic) { asked = topic; });
    child<QPushButton>(home(), "btnHelp")->click();
    setHelpHandler({});
    EXPECT_EQ(asked, kHomeHelpTopic);
    for (const QString& topic : {kHomeHelpTopic, QStringLiteral("报表\\生成采购单.html")}) {
        const auto page = HelpIndex::builtIn().find(topic);
        ASSERT_TRUE(page) << topic.toStdString();
        QFile f(HelpIndex::builtIn().url(*page).toString().mid(3));  // "qrc:/…" -> ":/…"
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << topic.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(page->title));
        EXPECT_TRUE(html.contains(topic.contains(QStringLiteral("首页")) ? "F5" : "生成采购单"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Home, ::testing::ValuesIn(engines()), engineName);

}  // namespace
