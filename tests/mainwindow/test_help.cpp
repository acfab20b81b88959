#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "framework/gui_host.h"
#include "mainwindow/frmhelp.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/helpindex.h"
#include "mainwindow/mainstate.h"
#include "support/scriptedmessages.h"

using namespace lanyi;

TEST(Help, EveryTopicTheWindowsNameHasARealPage) {
    const HelpIndex& index = HelpIndex::builtIn();
    const char* topics[] = {
        "基础资料\\基本操作.html", "库房管理\\单据操作.html",     "库房管理\\组装拆卸.html",
        "库房管理\\盘点单.html",   "期初设置\\期初库存设置.html", "报表\\报表与帐簿.html",
        "系统管理\\用户角色.html", "系统管理\\备份与恢复.html",   "",
    };
    for (const char* t : topics) {
        const auto page = index.find(QString::fromUtf8(t));
        ASSERT_TRUE(page.has_value()) << t;
        QFile f(index.url(*page).toString().mid(3));  // "qrc:/…" -> ":/…"
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << t << " " << page->file.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(page->title)) << t;
        EXPECT_GT(html.size(), 400) << t;
    }
    EXPECT_EQ(index.find(QStringLiteral("库房管理/单据操作.html"))->file, "stock/bills.html");
    EXPECT_FALSE(index.find(QStringLiteral("库房管理\\不存在.html")).has_value());
}

TEST(Help, TheMainWindowShowsTopicsAskedForByOtherWindows) {
    test::ScriptedMessages msgs;
    TfrmMain m;
    ASSERT_TRUE(showHelpTopic(QStringLiteral("库房管理\\盘点单.html")));
    TfrmHelp* help = m.helpWindow();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source().toString(), "qrc:/help/stock/stocktaking.html");
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("启动盘点")));
    EXPECT_TRUE(help->note().isEmpty());
    EXPECT_FALSE(help->showTopic(QStringLiteral("库房管理\\不存在.html")));
    EXPECT_EQ(help->browser()->source().toString(), "qrc:/help/index.html");
    EXPECT_TRUE(help->note().contains(QStringLiteral("不存在.html")));
    // "操作手册" opens the contents' first page.
    help->showTopic(QStringLiteral("系统管理\\用户角色.html"));
    m.action(QStringLiteral("N58"))->trigger();
    EXPECT_EQ(help->browser()->source().toString(), "qrc:/help/index.html");
}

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
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QSettings().setValue(kWebsiteSetting, QStringLiteral("https://lanyi.example.org/download"));
    m.action(QStringLiteral("N61"))->trigger();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), "https://lanyi.example.org/download");
    QSettings().setValue(kWebsiteSetting, QStringLiteral("file:///etc/passwd"));
    msgs.infos.clear();
    m.action(QStringLiteral("N61"))->trigger();
    EXPECT_EQ(catcher.urls.size(), 1);
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].contains(QStringLiteral("file:///etc/passwd")));
    QSettings().remove(kWebsiteSetting);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "test_help.moc"
