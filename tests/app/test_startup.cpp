#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include "app/frmdbserverinfo.h"
#include "app/frmlogin.h"
#include "app/frmselectaccount.h"
#include "app/gui_startup.h"
#include "app/startupvalues.h"
#include "data/session.h"
#include "mainwindow/frmmain.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"
#include "temphome.h"

using namespace lanyi;
using namespace lanyi::test;

// The newcomer's first run, from no settings file to the main window, with
// every dialog answered the way a person would.
class FirstRun : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override { LANYI_REQUIRE_ENGINE(GetParam()); }
};

TEST_P(FirstRun, FromNoSettingsToTheMainWindowAndOut) {
    TempHome home;
    TestServer server(GetParam());
    const ServerConfig c = server.config();
    if (GetParam() == Dialect::PostgreSQL) {
        // The administrator saved the server once; the password sits in ~/.pgpass.
        QSettings ini(home.settingsFile(), QSettings::IniFormat);
        ini.setValue("SQLServer/Engine", "postgres");
        ini.setValue("SQLServer/Name", c.host);
        ini.setValue("SQLServer/Port", c.port);
        ini.setValue("SQLServer/UserID", c.user);
        ini.setValue("SQLServer/Flag", 1);
        ini.setValue("SQLServer/Catalog", c.catalogName);
        ini.sync();
        ASSERT_TRUE(storePgpass(c.host, c.port, c.user, c.password));
    }
    const QString books = server.uniqueName("books");
    qputenv("LANYI_SPLASH_MS", "0");
    ScriptedMessages msgs;
    QList<QPointer<QWidget>> handled;
    // Making the set runs a progress window whose events may show the empty
    // manager to the poll again: the set is asked for once.
    bool setAsked = false;
    QString mainTitle;
    QString mainClass;
    QStringList seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            // No dialog: the main window after the log-in.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* m = qobject_cast<TfrmMain*>(top);
                if (m && m->isVisible() && m->session() && m->session()->loggedIn()) {
                    mainTitle = m->windowTitle();
                    mainClass = m->metaObject()->className();
                    // Closing it deletes other top-level windows: the list is stale now.
                    m->close();
                    return;
                }
            }
            return;
        }
        if (handled.contains(w)) return;
        handled << w;
        seen << w->metaObject()->className();
        if (auto* d = qobject_cast<TfrmDBServerInfo*>(w)) {
            QMetaObject::invokeMethod(child<QPushButton>(d, "Button1"), "click", Qt::QueuedConnection);
        } else if (auto* d = qobject_cast<TfrmSelectAccount*>(w)) {
            // An empty list: make the set; once it is there the manager is
            // active again and the set is chosen.
            if (child<QTableWidget>(d, "DBGrid1")->rowCount() == 0) {
                handled.removeAll(w);
                if (!setAsked) {
                    setAsked = true;
                    QMetaObject::invokeMethod(child<QPushButton>(d, "btnNew"), "click", Qt::QueuedConnection);
                }
            } else {
                QMetaObject::invokeMethod(child<QPushButton>(d, "Button4"), "click", Qt::QueuedConnection);
            }
        } else if (auto* d = qobject_cast<TfrmAccountDetail*>(w)) {
            child<QLineEdit>(d, "edtNo")->setText("01");
            child<QLineEdit>(d, "edtName")->setText("岚驿公司");
            child<QLineEdit>(d, "edtDbName")->setText(books);
            QMetaObject::invokeMethod(child<QPushButton>(d, "btnOK"), "click", Qt::QueuedConnection);
        } else if (auto* d = qobject_cast<TfrmLogin*>(w)) {
            child<QComboBox>(d, "cboUserList")
                ->setCurrentIndex(child<QComboBox>(d, "cboUserList")->findText("管理员"));
            QMetaObject::invokeMethod(child<QPushButton>(d, "btnOK"), "click", Qt::QueuedConnection);
        } else {
            handled.removeAll(w);  // a progress window: wait for it
        }
    });
    poll.start();
    const int rc = runProgram(*qApp);
    poll.stop();
    qunsetenv("LANYI_SPLASH_MS");

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(msgs.infos, QStringList{books + "保存成功!"});
    EXPECT_EQ(mainClass, "lanyi::TfrmMain");
    EXPECT_TRUE(mainTitle.startsWith("岚驿库管2009")) << mainTitle;
    EXPECT_EQ(Startup.DatabaseName, books);
    EXPECT_EQ(Startup.AccountSetName, "岚驿公司");
    EXPECT_TRUE(Startup.LoginPassword.isEmpty() || GetParam() == Dialect::PostgreSQL);
    if (GetParam() == Dialect::SQLite) {
        EXPECT_EQ(Startup.Server.dataDir, home.dataDir());  // the embedded default
    }
    ServerAdmin used(Startup.Server);
    auto db = used.openDatabase(books);
    QStringList log;
    for (const QSqlRecord& r : db->rows("SELECT 操作, 用户 FROM 系统日志 ORDER BY ID")) {
        log << r.value(0).toString() + "/" + r.value(1).toString();
    }
    EXPECT_EQ(log, (QStringList{"进入/管理员", "退出/管理员"})) << seen.join(' ').toStdString();
}

LANYI_INSTANTIATE_ENGINES(FirstRun);
