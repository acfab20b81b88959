// The clerk's screen is 1366×768: every window the action table opens lies
// within it, the chart window and the print preview included, and the
// navigation panel fits its frame with purchasing and sales shown. The state
// panel of the status bar says what holds as soon as an action changed it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/gui_registerall.h"
#include "data/database.h"
#include "fixture.h"
#include "framework/gui_baselist.h"
#include "mainwindow/frmdh.h"
#include "mainwindow/navtable.h"
#include "period/frmgolive.h"
#include "period/golive.h"
#include "printing/frmprintpreview.h"
#include "reports/gui_reportchart.h"
#include "support/modal.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

const QSize kClerkScreen(1366, 768);
// What a window manager's title bar takes above a window's frame.
constexpr int kTitleBar = 30;

bool onClerkScreen() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().size() == kClerkScreen;
}

// Runs the current test again in a child of this program whose offscreen
// screen is 1366×768 (the screen of a running program cannot change size).
void rerunOnClerkScreen() {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("screen.json");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QJsonObject screen{{"name", "clerk"},      {"x", 0},        {"y", 0},
                             {"width", 1366},        {"height", 768}, {"logicalDpi", 96},
                             {"logicalBaseDpi", 96}, {"dpr", 1.0}};
    f.write(QJsonDocument(QJsonObject{{"synchronousWindowSystemEvents", false},
                                      {"windowFrameMargins", true},
                                      {"screens", QJsonArray{screen}}})
                .toJson());
    f.close();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    ASSERT_TRUE(child.waitForFinished(280000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
}

// Answers 是 only to the question that lets a window close; no to any other
// (nothing is run, deleted or ended).
struct ClosingMessages : ScriptedMessages {
    bool askYesNo(const QString& text) override {
        questions << text;
        return text == QStringLiteral("确定要取消编辑吗？");
    }
};

class FitScreen : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!onClerkScreen()) return;
        // The backup lists on the books' own server.
        registerAllActions(ProgramContext{server->admin().config(), BackupHooks{}});
        db().exec("UPDATE 参数表 SET 启用采购销售财务 = 1");
        db().exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1)");
        ASSERT_TRUE(GoLive(session()).complete(2026, 6, QDate(2026, 6, 1)).ok);
        nextUser = TUser{1, QStringLiteral("管理员"), 1};
        main->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ASSERT_TRUE(main->startSession());
    }

    // Lies within the screen, its title bar included (a maximised window
    // has the screen to itself).
    static void expectOnScreen(QWidget* w, const QString& what) {
        const QRect screen = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        const int title = w->isMaximized() || w->isFullScreen() ? 0 : kTitleBar;
        EXPECT_TRUE(screen.contains(frame.adjusted(0, -title, 0, 0)) ||
                    (title && frame.top() < title && screen.contains(frame)))
            << what.toStdString() << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "×"
            << frame.height() << " on " << screen.width() << "×" << screen.height();
        EXPECT_LE(frame.height() + title, screen.height()) << what.toStdString();
        EXPECT_LE(frame.width(), screen.width()) << what.toStdString();
    }
    // A window in the main window's frame: it fits the frame, down to its minimum.
    void expectInFrame(QWidget* w, const QString& what) {
        const QSize room = main->mdiArea()->viewport()->size();
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(least.height(), room.height()) << what.toStdString();
        EXPECT_LE(least.width(), room.width()) << what.toStdString();
    }
};

TEST_P(FitScreen, EveryWindowTheActionTableOpensLiesWithinTheScreen) {
    if (!onClerkScreen()) return rerunOnClerkScreen();
    ClosingMessages answers;
    // Windows that are not ours to open here: another program, the web, the
    // lock (its own full screen) and the change of user (the log-in).
    const QSet<QString> skipped{"N66", "N61", "actSysLock", "ActChangeOperator"};
    QStringList seen;
    // Every modal window that comes up is measured, then closed.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("measured").toBool()) return;
        d->setProperty("measured", true);
        const QString what = d->metaObject()->className() + QStringLiteral(" ") + d->windowTitle();
        seen << what;
        expectOnScreen(d, what);
        d->reject();
    });
    watch.start();
    for (const ActionDef& a : actionTable()) {
        if (a.isSeparator() || skipped.contains(a.name)) continue;
        SCOPED_TRACE(a.name.toStdString());
        const QList<QWidget*> before = main->childWindows();
        main->runAction(a.name);
        for (QWidget* w : main->childWindows()) {
            if (before.contains(w)) continue;
            const QString what = w->metaObject()->className() + QStringLiteral(" ") + w->windowTitle();
            seen << what;
            expectInFrame(w, what);
            // A list's record dialog is one step further.
            if (auto* list = qobject_cast<TfrmBaseList*>(w);
                list && child<QPushButton>(list, "btnAddNew") &&
                child<QPushButton>(list, "btnAddNew")->isVisible() &&
                child<QPushButton>(list, "btnAddNew")->isEnabled()) {
                child<QPushButton>(list, "btnAddNew")->click();
            }
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == main.get() || !w->isVisible() || w->property("measured").toBool()) continue;
            w->setProperty("measured", true);
            const QString what = w->metaObject()->className() + QStringLiteral(" ") + w->windowTitle();
            seen << what;
            expectOnScreen(w, what);
        }
        main->closeAllChildren();
    }
    watch.stop();
    // Dialogs, document windows, lists and reports were all among them.
    EXPECT_GT(seen.size(), 60) << seen.join('\n').toStdString();
    for (const char* kind : {"TfrmBaseBill 入库单", "TfrmBillVoucher 收款单", "TfrmReport", "TfrmBillPOS",
                             "TfrmQCOver", "TfrmEditProduct", "TfrmEditAccount"}) {
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                [&](const QString& s) { return s.contains(QString::fromUtf8(kind)); }))
            << kind << "\n"
            << seen.join('\n').toStdString();
    }
}

TEST_P(FitScreen, TheChartThePreviewAndTheNavigationPanelFit) {
    if (!onClerkScreen()) return rerunOnClerkScreen();
    // Two panels: the top ten and the amount over time.
    ChartPanel bars{ChartPanel::Bars, QStringLiteral("销售金额前 10 名"), {}, {}, QStringLiteral("元")};
    ChartPanel line{ChartPanel::Line, QStringLiteral("销售金额"), {}, {}, QStringLiteral("元")};
    ChartSeries s{QStringLiteral("销售金额"), {}};
    for (int i = 1; i <= 10; ++i) {
        bars.categories << QStringLiteral("客户%1").arg(i);
        line.categories << QStringLiteral("2026-06-%1").arg(i, 2, 10, QChar('0'));
        s.values << 100.0 * i;
    }
    bars.series << s;
    line.series << s;
    QPointer<TfrmReportChart> chart = showReportChart(
        {QStringLiteral("客户销售汇总表"), QStringLiteral("2026-06-01 至 2026-06-30"), {bars, line}},
        main.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    shot(chart, "fit-chart");
    expectOnScreen(chart, "chart");
    // Its buttons are in sight, under the charts.
    for (QWidget* b : {static_cast<QWidget*>(child<QPushButton>(chart, "btnPrint")),
                       static_cast<QWidget*>(child<QPushButton>(chart, "btnexit"))}) {
        const QRect r(b->mapTo(chart, QPoint(0, 0)), b->size());
        EXPECT_TRUE(chart->rect().contains(r));
    }
    chart->close();

    TfrmPrintPreview preview(PrintDocument{}, QStringLiteral("入库单"), main.get());
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    shot(&preview, "fit-preview");
    expectOnScreen(&preview, "preview");
    preview.close();

    // Every page of the navigation panel, purchasing and sales shown: each
    // button can be brought into sight (scrolled to where the page is taller).
    main->applyTradeSwitch(true);
    TfrmDH* nav = main->navigationPanel();
    main->activateChildWindow(nav);
    expectInFrame(nav, "navigation");
    for (const NavSection& section : navSections()) {
        SCOPED_TRACE(section.caption.toStdString());
        nav->ShowPage(section.tag);
        QTest::qWait(0);
        shot(main.get(), QStringLiteral("fit-navigation-%1").arg(section.tag));
        const auto buttons = nav->page(section.tag)->findChildren<QAbstractButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        for (QAbstractButton* b : buttons) {
            QWidget* clip = nav;
            for (QWidget* p = b->parentWidget(); p && p != nav; p = p->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                    scroll->ensureWidgetVisible(b, 0, 0);
                    clip = scroll->viewport();
                    break;
                }
            }
            const QRect visible(clip->mapTo(nav, QPoint(0, 0)), clip->size());
            const QRect r(b->mapTo(nav, QPoint(0, 0)), b->size());
            EXPECT_TRUE(visible.intersected(nav->rect()).contains(r))
                << b->text().toStdString() << " at " << r.y() << "+" << r.height() << " in " << visible.y() << "+"
                << visible.height() << " of " << nav->height();
        }
    }
}

class StatePanel : public MainWindowTest {};

TEST_P(StatePanel, FollowsTheBooksAtOnce) {
    registerPeriodActions();
    nextUser = TUser{1, QStringLiteral("管理员"), 1};
    ASSERT_TRUE(main->startSession());
    EXPECT_EQ(main->panelText(5), QStringLiteral("系统状态：上线准备中"));
    // The step dialogs run with their 确定.
    auto confirmNext = [] {
        whenModal([](QDialog* d) {
            auto* step = qobject_cast<TfrmStepDialog*>(d);
            ASSERT_TRUE(step);
            if (auto* q = qobject_cast<TfrmQCOver*>(d)) {
                child<QSpinBox>(q, "edtYear")->setValue(2026);
                child<QSpinBox>(q, "edtMonth")->setValue(6);
                child<QDateEdit>(q, "Pdate")->setDate(QDate(2026, 6, 1));
            }
            child<QPushButton>(step, "Button1")->click();
        });
    };
    confirmNext();
    main->runAction(kGoLiveAction);
    ASSERT_EQ(flag("期初"), 1) << msgs.infos.join('|').toStdString();
    EXPECT_EQ(main->panelText(5), QStringLiteral("系统状态：正常"));

    // 启动盘点 (yes, no sheet), 结束盘点 (yes).
    msgs.answerWith({true, false});
    main->runAction("actStartPD");
    EXPECT_EQ(main->panelText(5), QStringLiteral("系统状态：盘点"));
    msgs.answerWith({true});
    main->runAction("actEndPD");
    EXPECT_EQ(main->panelText(5), QStringLiteral("系统状态：正常"));

    confirmNext();
    main->runAction(kCancelGoLiveAction);
    ASSERT_EQ(flag("期初"), 0) << msgs.infos.join('|').toStdString();
    EXPECT_EQ(main->panelText(5), QStringLiteral("系统状态：上线准备中"));

    ASSERT_TRUE(GoLive(session()).complete(2026, 6, QDate(2026, 6, 1)).ok);
    confirmNext();
    main->runAction("ActSysInit");
    ASSERT_EQ(flag("期初"), 0);
    EXPECT_EQ(main->panelText(5), QStringLiteral("系统状态：上线准备中"));
}

LANYI_INSTANTIATE_ENGINES(StatePanel);
LANYI_INSTANTIATE_ENGINES(FitScreen);

}  // namespace
