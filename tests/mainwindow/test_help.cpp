/*
 * Tests the help system end to end. The built-in HelpIndex maps the backslash topic paths that
 * windows name onto resource pages, and every link between those pages must land inside the
 * contents. The main window shows requested topics and notes any unknown one, and F1 presses the
 * btnHelp of the active child window or modal dialog, falling back to the contents. A help handler
 * also serves a modal dialog shown before any main window exists. The about box, the calculator
 * action and the website action are exercised with PATH, QSettings and QDesktopServices handlers
 * swapped in, and each of these is restored afterwards.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "admin/backupfixture.h"
#include "admin/frmlistbfhf.h"
#include "framework/gui_host.h"
#include "mainwindow/frmhelp.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/helpindex.h"
#include "mainwindow/mainstate.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

TEST(Help, EveryTopicTheWindowsNameHasARealPage) {
    const HelpIndex& index = HelpIndex::builtIn();
    const char* topics[] = {
        "基础资料\\基本操作.html",
        "库房管理\\单据操作.html",
        "库房管理\\组装拆卸.html",
        "库房管理\\盘点单.html",
        "期初设置\\期初库存设置.html",
        "报表\\报表与帐簿.html",
        "系统管理\\用户角色.html",
        "系统管理\\备份与恢复.html",
        "采购销售\\采购与销售单据.html",
        "财务管理\\付款单与收款单.html",
        "销售管理\\前台零售.html",
        "期末处理\\月终结存与年终结转.html",
        "",
    };
    for (const char* t : topics) {
        const auto page = index.find(QString::fromUtf8(t));
        ASSERT_TRUE(page.has_value()) << t;
        QFile f(index.url(*page).toString().mid(3));  // "qrc:/…" -> ":/…"
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << t << " " << page->file.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(page->title)) << t;
        // The page must contain its own title and run to more than 400 characters, so a stub or
        // mismatched page fails.
        EXPECT_GT(html.size(), 400) << t;
    }
    // A topic written with forward slashes resolves to the same file as its backslash form. An
    // unknown file yields no page at all.
    EXPECT_EQ(index.find(QStringLiteral("库房管理/单据操作.html"))->file, "stock/bills.html");
    EXPECT_FALSE(index.find(QStringLiteral("库房管理\\不存在.html")).has_value());
}

// A link from one page to another must land on a page of the contents: a
// renamed or moved page would otherwise leave the reader on an empty window.
TEST(Help, EveryLinkBetweenPagesLeadsToAPageOfTheContents) {
    const HelpIndex& index = HelpIndex::builtIn();
    // The checked set is the home page plus the pages of every section. `known` holds their URLs
    // as strings, in the same form resolved links take.
    QList<HelpPage> pages{index.home()};
    for (const HelpSection& s : index.sections()) pages << s.pages;
    QSet<QString> known;
    for (const HelpPage& p : pages) known.insert(index.url(p).toString());
    // Only double-quoted href values are captured, so single-quoted or unquoted links go
    // unchecked.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
    int links = 0;
    for (const HelpPage& p : pages) {
        const QUrl from = index.url(p);
        QFile f(from.toString().mid(3));  // "qrc:/…" -> ":/…"
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << p.file.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // In-page anchors and http or https links are skipped. Every other target is resolved
            // against its page's own URL, and its fragment is dropped before the lookup.
            if (target.startsWith('#') || QUrl(target).scheme().startsWith(QStringLiteral("http"))) continue;
            ++links;
            QUrl to = from.resolved(QUrl(target));
            to.setFragment(QString());
            EXPECT_TRUE(known.contains(to.toString()))
                << p.file.toStdString() << " links to " << target.toStdString();
        }
    }
    // Requiring at least one checked link keeps the test from passing on a pattern that matches
    // nothing.
    EXPECT_GT(links, 0);
}

TEST(Help, TheMainWindowShowsTopicsAskedForByOtherWindows) {
    test::ScriptedMessages msgs;
    TfrmMain m;
    // showHelpTopic, a free function, reaches the help window of the main window m and returns
    // true for a known topic.
    ASSERT_TRUE(showHelpTopic(QStringLiteral("库房管理\\盘点单.html")));
    TfrmHelp* help = m.helpWindow();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source().toString(), "qrc:/help/stock/stocktaking.html");
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("启动盘点")));
    EXPECT_TRUE(help->note().isEmpty());
    // For an unknown topic, showTopic returns false, falls back to the contents page, and sets a
    // note naming the missing file.
    EXPECT_FALSE(help->showTopic(QStringLiteral("库房管理\\不存在.html")));
    EXPECT_EQ(help->browser()->source().toString(), "qrc:/help/index.html");
    EXPECT_TRUE(help->note().contains(QStringLiteral("不存在.html")));
    // "操作手册" opens the contents' first page.
    help->showTopic(QStringLiteral("系统管理\\用户角色.html"));
    m.action(QStringLiteral("N58"))->trigger();
    EXPECT_EQ(help->browser()->source().toString(), "qrc:/help/index.html");
}

namespace {
// A child of the main window with a help button that counts its presses.
QWidget* helpfulWindow(const QString& title, int* presses) {
    auto* w = new QWidget;
    w->setWindowTitle(title);
    auto* edit = new QLineEdit(w);
    edit->setObjectName(QStringLiteral("edit"));
    auto* b = new QPushButton(QStringLiteral("帮助&H"), w);
    b->setObjectName(QStringLiteral("btnHelp"));
    b->move(0, 30);
    // The counter pointer is captured by the lambda, so it must outlive the widget. Here it points
    // at locals of the test.
    QObject::connect(b, &QPushButton::clicked, [presses] { ++*presses; });
    return w;
}
}  // namespace

TEST(Help, F1OpensTheHelpOfTheWindowInUse) {
    ScriptedMessages msgs;
    setLoginHandler([](QWidget*) { return true; });  // stays open without an account set
    TfrmMain m;
    m.show();
    int depart = 0, store = 0, dialog = 0;
    QWidget* first = helpfulWindow(QStringLiteral("部门"), &depart);
    QWidget* second = helpfulWindow(QStringLiteral("仓库"), &store);
    // The second window shown becomes the active child. F1 pressed in its edit field must press
    // that window's btnHelp and no other.
    m.showChildWindow(first, QStringLiteral("A"));
    m.showChildWindow(second, QStringLiteral("B"));
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    ASSERT_EQ(m.activeChildWindow(), second);
    QWidget* edit = second->findChild<QLineEdit*>(QStringLiteral("edit"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(std::pair(depart, store), std::pair(0, 1));
    m.activateChildWindow(first);
    QTest::keyClick(first->findChild<QLineEdit*>(QStringLiteral("edit")), Qt::Key_F1);
    EXPECT_EQ(std::pair(depart, store), std::pair(1, 1));

    // A modal dialog over the main window answers for itself.
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("edit")), Qt::Key_F1);
        static_cast<QDialog*>(d)->accept();
    });
    QDialog modal(&m);
    auto* body = helpfulWindow(QStringLiteral("对话框"), &dialog);
    // Reparenting the body into the dialog makes its btnHelp the dialog's help button.
    body->setParent(&modal);
    modal.exec();
    EXPECT_EQ(std::tuple(depart, store, dialog), std::tuple(1, 1, 1));

    // The navigation panel has no help button: the contents open.
    m.tabBar()->setCurrentIndex(0);
    QTest::keyClick(m.activeChildWindow(), Qt::Key_F1);
    EXPECT_TRUE(m.helpWindow()->isVisible());
    EXPECT_EQ(m.helpWindow()->browser()->source().toString(), "qrc:/help/index.html");
    EXPECT_EQ(std::tuple(depart, store, dialog), std::tuple(1, 1, 1));
    EXPECT_TRUE(msgs.infos.isEmpty());
    // Resetting the login handler keeps this test's handler out of later tests.
    setLoginHandler({});
}

class HelpBeforeTheMainWindow : public BackupFixture {};

// The account-set manager's backup list is a modal dialog before any main
// window exists; its help button and F1 still open its page, over it.
TEST_P(HelpBeforeTheMainWindow, TheBackupListOpensItsPage) {
    ScriptedMessages msgs;
    // No main window exists here, so topics go to showOwnHelpWindow, and the help window is then
    // found as a child of the backup list.
    setHelpHandler([](const QString& topic) { showOwnHelpWindow(topic); });
    QStringList pages;
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<TfrmListBFHF*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(child<QPushButton>(list, "btnHelp"), Qt::LeftButton);
        auto* help = list->findChild<TfrmHelp*>();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        shot(help, "help-over-backup-list");
        pages << help->browser()->source().toString();
        help->showTopic(QString());
        list->activateWindow();
        child<QTableView>(list, "dbgrd1")->setFocus();
        QTest::keyClick(child<QTableView>(list, "dbgrd1"), Qt::Key_F1);
        pages << help->browser()->source().toString();
        child<QPushButton>(list, "btnexit")->click();
    });
    // installHelpKey is given a local owner object, so F1 handling is in place before
    // ShowBackupList enters its modal loop.
    QObject keyOwner;
    installHelpKey(&keyOwner);
    // ShowBackupList blocks in the modal list until the timer's lambda presses btnexit. Only then
    // are the collected pages checked, one from the help button and one from F1 on the grid.
    ShowBackupList(database, server->admin(), *catalog, ListMode::Select, BackupListKind::Backup,
                   BackupHooks{nullptr, {}, {}, [] {}});
    setHelpHandler({});
    EXPECT_EQ(pages, QStringList({"qrc:/help/system/backup.html", "qrc:/help/system/backup.html"}));
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}

LANYI_INSTANTIATE_ENGINES(HelpBeforeTheMainWindow);

// The timer lambda runs inside the about box's exec loop. `seen` collects the window title and
// then each non-empty label text in findChildren order, and btnOK closes the box so that trigger
// returns.
TEST(Help, AboutBoxShowsTheTitleAndClosesWithItsButton) {
    TfrmMain m;
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        seen << dlg->windowTitle();
        for (QLabel* l : dlg->findChildren<QLabel*>()) {
            if (!l->text().isEmpty()) seen << l->text();
        }
        dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    m.action(QStringLiteral("ActAbout"))->trigger();
    EXPECT_EQ(seen, QStringList({"关于", "关于本系统", "岚驿库管2009  V1.0"}));
}

namespace {
// QDesktopServices::setUrlHandler invokes its receiver's slot by name, so this class needs
// Q_OBJECT and the moc include at the end of the file.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};
}  // namespace

TEST(Help, CalculatorAndWebsite) {
    test::ScriptedMessages msgs;
    QTemporaryDir dir;
    const QByteArray path = qgetenv("PATH");
    TfrmMain m;
    // No calculator on PATH: say so.
    qputenv("PATH", dir.path().toUtf8());
    EXPECT_TRUE(findCalculator().isEmpty());
    m.action(QStringLiteral("N66"))->trigger();
    EXPECT_EQ(msgs.infos, QStringList{kNoCalculatorMessage});
    // One installed: it is started.
    const QString marker = dir.filePath(QStringLiteral("started"));
    QFile script(dir.filePath(QStringLiteral("galculator")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // An owner-executable script on the new PATH is found by findCalculator. Starting it writes
    // the marker file, which is waited for for up to five seconds.
    script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(findCalculator(), script.fileName());
    msgs.infos.clear();
    m.action(QStringLiteral("N66"))->trigger();
    EXPECT_TRUE(msgs.infos.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000));
    qputenv("PATH", path);

    // The website comes from the setting; only web addresses are opened.
    UrlCatcher catcher;
    // Catching both the https and the file scheme proves that a web address is opened once, while
    // a file address is never handed on.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QSettings().setValue(kWebsiteSetting, QStringLiteral("https://lanyi.example.org/download"));
    m.action(QStringLiteral("N61"))->trigger();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "https://lanyi.example.org/download");
    QSettings().setValue(kWebsiteSetting, QStringLiteral("file:///etc/passwd"));
    msgs.infos.clear();
    m.action(QStringLiteral("N61"))->trigger();
    // The file-scheme setting leaves the count at one and produces a single info message naming
    // the refused value.
    EXPECT_EQ(catcher.urls.size(), 1);
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].contains(QStringLiteral("file:///etc/passwd")));
    // The setting and both URL handlers are removed so later tests see the defaults.
    QSettings().remove(kWebsiteSetting);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "test_help.moc"
